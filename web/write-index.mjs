// Writes the lesson page, index.html, from its template: in place of each
// "<!-- panes: NAME -->" the editor's buttons, the program's source pane,
// with the source listed in it, and its output pane, with room held for as
// many lines as the source has output statements. The page's script then
// puts the output in room that is already there, and nothing on the page
// moves as it loads.
//
//   node write-index.mjs [--no-compiler] TEMPLATE PAGE NAME=SOURCE...
//
// With --no-compiler, for a site laid out without the editor's compiler,
// the footer's paragraph on the compiler and its licences, which would
// link to files that are not there, is left out (see COMPILER_LICENCES).
//
// The listing is cut up as the page shows it, by listing.js, which the
// editor uses too: every source line in an element of its own, whose
// indentation a phone keeps when it wraps the line; the output statements
// and comments marked; and after the line that ends each output
// statement, room for its output line, which a phone shows there.

import { readFileSync, writeFileSync } from 'node:fs';
import { listingTree, treeHtml } from './listing.js';
import { words } from './messages.js';

// An output whose last line has no line end is shown with a longer note
// under it, which takes room of its own: "unended" keeps that room.
function panes(name, file) {
    const { tree, statements, lineEnd } = listingTree(readFileSync(file, 'utf8'));
    // Blank lines, as many as the output will have, for the room it takes.
    const room = Array(statements).fill('\u00a0').join('\n');
    const cpp = `${name}.cpp`;
    // The editor's buttons (editor.js), there from the start so that
    // nothing moves when the script makes them work, and a status line
    // for what it says.
    // Run says its key too.
    const button = (action, [text, label, key], hidden) => `<button type="button" data-action="${action}"`
        + ` aria-label="${words(label, { file: cpp, name })}" disabled${hidden ? ' hidden' : ''}>${words(text)}`
        + `${key ? ` <kbd>${words(key)}</kbd>` : ''}</button>`;
    return `<div class="editor-bar">${button('edit', ['buttonEdit', 'labelEdit'], false)}`
        + `${button('run', ['buttonRun', 'labelRun', 'runKey'], true)}${button('stop', ['buttonStop', 'labelStop'], true)}`
        + `${button('reset', ['buttonReset', 'labelReset'], true)}${button('link', ['buttonLink', 'labelLink'], true)}</div>
<div class="editor-status" role="status"></div>
<div class="panes">
<div class="pane source">
<h3>${words('sourceHeading')} <a href="${name}.cpp" tabindex="0">${name}.cpp</a></h3>
${treeHtml(tree)}
</div>
<div class="pane output${lineEnd ? '' : ' unended'}">
<h3>${words('outputHeading')}</h3>
<pre class="room" aria-hidden="true">${room}</pre>
<p class="placeholder problem">${words('notRunYet')}</p>
</div>
</div>`;
}

// The footer's paragraph on the compiler, with its line end; lesson-file.mjs
// leaves out the same.
const COMPILER_LICENCES = /<p id="compiler-licences">[^]*?<\/p>\n/;

const args = process.argv.slice(2);
const noCompiler = args[0] === '--no-compiler';
const [template, page, ...programs] = noCompiler ? args.slice(1) : args;
let html = readFileSync(template, 'utf8');
if (!COMPILER_LICENCES.test(html)) {
    throw new Error(`${template} has no <p id="compiler-licences">`);
}
if (noCompiler) {
    html = html.replace(COMPILER_LICENCES, '');
}
for (const program of programs) {
    const [name, file] = program.split('=');
    const marker = `<!-- panes: ${name} -->`;
    if (!html.includes(marker)) {
        throw new Error(`${template} has no ${marker}`);
    }
    html = html.replace(marker, () => panes(name, file));
}
writeFileSync(page, html);
