// Cuts a source into the lines that the page lists, as write-index.mjs
// writes them into the page when it is built and as the editor shows a
// changed source: every source line in an element of its own, whose
// indentation a phone keeps when it wraps the line; the output statements
// and comments marked; and after the line that ends each output
// statement, room for its output, which a phone shows there.
//
// The listing's elements are described once, by listingTree, as a small
// tree that write-index.mjs writes as HTML (treeHtml) and the page makes
// into elements (treeElement), so that the page as built and the page as
// the editor changes it list a source the same way.

import { CONTROL, controlMark, marked } from './controls.js';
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

// An element of a listing's tree: its tag, its attributes in the order
// that they are written, and its children, each a text or an element.
const node = (tag, attributes, children = []) => ({ tag, attributes, children });

// `text` as a tree's children, its control characters, if it has any, as
// marks, which reorder nothing around them (controls.js).
function shown(text) {
    const children = [];
    let at = 0;
    for (const { 0: char, index } of text.matchAll(CONTROL)) {
        children.push(text.slice(at, index), node('span', { class: 'control' }, [controlMark(char)]));
        at = index + char.length;
    }
    children.push(text.slice(at));
    return children.filter((child) => child !== '');
}

// The listing of `source` as a tree: the <pre> with a line of code for
// each of listingLines's lines, marked as it marks them, each statement a
// link named by its line and text, and room under each line that ends an
// output statement; with the number of output statements and whether the
// last of them ends its line, as listingLines tells them.
export function listingTree(source, lines) {
    const { lines: listed, statements, lineEnd } = listingLines(source, lines);
    const code = [];
    for (const { pieces, indent, ends } of listed) {
        const line = [];
        for (const { kind, text, name } of pieces) {
            if (kind === 'statement') {
                line.push(node('a', { class: 'statement', 'aria-label': name }, shown(text)));
            } else if (kind === 'comment') {
                line.push(node('span', { class: 'comment' }, shown(text)));
            } else {
                line.push(...shown(text));
            }
        }
        code.push(node('span', { class: 'code-line', 'data-indent': `${indent}` }, line));
        if (ends) {
            code.push(node('span', { class: 'under', 'data-indent': `${indent}`, 'aria-hidden': 'true' }));
        }
    }
    return { tree: node('pre', { class: 'listing' }, [node('code', {}, code)]), statements, lineEnd };
}

const escaped = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

// A tree (or a text) as HTML, each attribute in double quotes.
export function treeHtml(tree) {
    if (typeof tree === 'string') {
        return escaped(tree);
    }
    const { tag, attributes, children } = tree;
    const written = Object.entries(attributes)
        .map(([name, value]) => ` ${name}="${escaped(value).replace(/"/g, '&quot;')}"`).join('');
    return `<${tag}${written}>${children.map(treeHtml).join('')}</${tag}>`;
}

// A tree (or a text) as the page's nodes, in the browser.
export function treeElement(tree) {
    if (typeof tree === 'string') {
        return document.createTextNode(tree);
    }
    const element = document.createElement(tree.tag);
    for (const [name, value] of Object.entries(tree.attributes)) {
        element.setAttribute(name, value);
    }
    element.append(...tree.children.map(treeElement));
    return element;
}

// The listing of `source` as the page's elements, in the browser: the
// <pre> of listingTree and its statements' elements, in order.
export function listingElement(source, lines) {
    const pre = treeElement(listingTree(source, lines).tree);
    return { pre, statements: [...pre.querySelectorAll('a.statement')] };
}
