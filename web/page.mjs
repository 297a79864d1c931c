// Writes the lesson page, index.html, from its template: in place of each
// "<!-- panes: NAME -->" the program's source pane, with the source listed
// in it, and its output pane, with room held for as many lines as the
// source has output statements. The page's script then puts the output in
// room that is already there, and nothing on the page moves as it loads.
//
//   node page.mjs TEMPLATE PAGE NAME=SOURCE...
//
// The listing is cut up as the page shows it: every source line in an
// element of its own, whose indentation a phone keeps when it wraps the
// line; the output statements and comments marked; and after the line that
// ends each output statement, room for its output line, which a phone
// shows there.

import { readFileSync, writeFileSync } from 'node:fs';
import { splitSource } from './statements.js';

const escaped = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

// The listing's HTML, the number of output statements in it, and whether
// the last of them, as far as its text tells, ends its line.
function listing(source) {
    let html = '';
    let line = '';
    let ends = false; // whether the line being built ends an output statement
    let statements = 0;
    let lineEnd = false;
    let lineNumber = 1; // the source line that the next piece begins on
    const endLine = () => {
        if (line === '') {
            return;
        }
        const indent = /^ */.exec(line.replace(/<[^>]*>/g, ''))[0].length;
        html += `<span class="code-line" data-indent="${indent}">${line}</span>`;
        if (ends) {
            html += `<span class="under" data-indent="${indent}" aria-hidden="true"></span>`;
        }
        line = '';
        ends = false;
    };
    for (const { kind, text } of splitSource(source)) {
        if (kind === 'statement') {
            // A statement stays in one element, even one that spans lines.
            // It is named by its line number and its text, since several
            // statements of a program can read alike.
            const name = `line ${lineNumber}: ${text.replace(/\s+/g, ' ')}`;
            line += `<a class="statement" aria-label="${escaped(name).replace(/"/g, '&quot;')}">`
                + `${escaped(text)}</a>`;
            lineNumber += text.split('\n').length - 1;
            ends = true;
            statements += 1;
            lineEnd = /(?:"\\n"|'\\n'|std::endl)\s*;$/.test(text);
            continue;
        }
        const [open, close] = kind === 'comment' ? ['<span class="comment">', '</span>'] : ['', ''];
        lineNumber += text.split('\n').length - 1;
        text.split(/(?<=\n)/).forEach((part) => {
            line += `${open}${escaped(part)}${close}`;
            if (part.endsWith('\n')) {
                endLine();
            }
        });
    }
    endLine();
    return { html, statements, lineEnd };
}

// An output whose last line has no line end is shown with a longer note
// under it, which takes room of its own: "unended" keeps that room.
function panes(name, file) {
    const { html, statements, lineEnd } = listing(readFileSync(file, 'utf8'));
    // Blank lines, as many as the output will have, for the room it takes.
    const room = Array(statements).fill('\u00a0').join('\n');
    return `<div class="panes">
<div class="pane source">
<h3>Source: <a href="${name}.cpp" tabindex="0">${name}.cpp</a></h3>
<pre class="listing"><code>${html}</code></pre>
</div>
<div class="pane output${lineEnd ? '' : ' unended'}">
<h3>Output</h3>
<pre class="room" aria-hidden="true">${room}</pre>
<p class="placeholder problem">Not run: see above.</p>
</div>
</div>`;
}

const [template, page, ...programs] = process.argv.slice(2);
let html = readFileSync(template, 'utf8');
for (const program of programs) {
    const [name, file] = program.split('=');
    const marker = `<!-- panes: ${name} -->`;
    if (!html.includes(marker)) {
        throw new Error(`${template} has no ${marker}`);
    }
    html = html.replace(marker, () => panes(name, file));
}
writeFileSync(page, html);
