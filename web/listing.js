// Cuts a source into the lines that the page lists, as page.mjs writes
// them into the page when it is built and as the editor shows a changed
// source: every source line in an element of its own, whose indentation a
// phone keeps when it wraps the line; the output statements and comments
// marked; and after the line that ends each output statement, room for
// its output, which a phone shows there.

import { marked, visibly } from './controls.js';
import { splitSource } from './statements.js';

// The listing of `source`: its lines, each { pieces, indent, ends }, the
// pieces those of splitSource, cut at line ends but for a statement, which
// stays whole even when it spans lines, and ends telling whether an output
// statement ends on the line. A statement's piece has a name too, its
// line number and its text, "line 12: std::cout << a << "\n";", since
// several statements of a program can read alike, its control characters
// as marks (controls.js); the number of output statements; and whether
// the last of them, as far as its text tells, ends its output line.
// `lines`, when given, are the source lines that a run saw writing, whose
// statements are marked too (see statements.js).
export function listingLines(source, lines) {
    const listed = [];
    let pieces = [];
    let ends = false;
    let statements = 0;
    let lineEnd = false;
    let lineNumber = 1; // the source line that the next piece begins on
    const endLine = () => {
        if (pieces.length === 0) {
            return;
        }
        const indent = /^ */.exec(pieces.map((piece) => piece.text).join(''))[0].length;
        listed.push({ pieces, indent, ends });
        pieces = [];
        ends = false;
    };
    for (const { kind, text } of splitSource(source, lines)) {
        if (kind === 'statement') {
            pieces.push({ kind, text, name: `line ${lineNumber}: ${marked(text).replace(/\s+/g, ' ')}` });
            lineNumber += text.split('\n').length - 1;
            ends = true;
            statements += 1;
            lineEnd = /(?:"\\n"|'\\n'|std::endl)\s*;$/.test(text);
            continue;
        }
        lineNumber += text.split('\n').length - 1;
        text.split(/(?<=\n)/).forEach((part) => {
            pieces.push({ kind, text: part });
            if (part.endsWith('\n')) {
                endLine();
            }
        });
    }
    endLine();
    return { lines: listed, statements, lineEnd };
}

// The listing of `source` as the page's elements, in the browser: the
// <pre> and its statements' elements, in order, marked as listingLines
// marks them. The text goes in as text, its control characters as marks,
// which reorder nothing around them (controls.js).
export function listingElement(source, lines) {
    const make = (tag, className, text) => {
        const node = document.createElement(tag);
        node.className = className;
        if (text !== undefined) {
            node.append(...visibly(text).nodes);
        }
        return node;
    };
    const code = document.createElement('code');
    const statements = [];
    for (const { pieces, indent, ends } of listingLines(source, lines).lines) {
        const line = make('span', 'code-line');
        line.dataset.indent = indent;
        for (const { kind, text, name } of pieces) {
            if (kind === 'code') {
                line.append(...visibly(text).nodes);
            } else {
                const piece = make(kind === 'statement' ? 'a' : 'span', kind, text);
                line.append(piece);
                if (kind === 'statement') {
                    piece.setAttribute('aria-label', name);
                    statements.push(piece);
                }
            }
        }
        code.append(line);
        if (ends) {
            const under = make('span', 'under');
            under.dataset.indent = indent;
            under.setAttribute('aria-hidden', 'true');
            code.append(under);
        }
    }
    const pre = make('pre', 'listing');
    pre.append(code);
    return { pre, statements };
}
