// The editor's keys (web/code-keys.js): which key does what, in the text
// of a program and in the box of its standard input, Escape then Tab
// leaving the text; and the text and its selection before and after each
// key, written with | for the caret and [ ] around a selection.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { indent, keyAction, newline, replacement, unindent } from '../../web/code-keys.js';

// '  a[b\nc]d' as { text, start, end }, and back.
function state(marked) {
    const caret = marked.indexOf('|');
    const text = marked.replace(/[|[\]]/g, '');
    if (caret >= 0) {
        return { text, start: caret, end: caret };
    }
    return { text, start: marked.indexOf('['), end: marked.indexOf(']') - 1 };
}
function marked({ text, start, end }) {
    if (start === end) {
        return `${text.slice(0, start)}|${text.slice(start)}`;
    }
    return `${text.slice(0, start)}[${text.slice(start, end)}]${text.slice(end)}`;
}

describe('keyAction', () => {
    const cases = [
        ['Tab', { key: 'Tab' }, {}, 'indent'],
        ['Shift+Tab', { key: 'Tab', shiftKey: true }, {}, 'unindent'],
        ['Tab after Escape', { key: 'Tab' }, { escaped: true }, null],
        ['Shift+Tab after Escape', { key: 'Tab', shiftKey: true }, { escaped: true }, null],
        ['Enter', { key: 'Enter' }, {}, 'newline'],
        ['Shift+Enter', { key: 'Enter', shiftKey: true }, {}, null],
        ['Ctrl+Enter', { key: 'Enter', ctrlKey: true }, {}, 'run'],
        ['Cmd+Enter', { key: 'Enter', metaKey: true }, {}, 'run'],
        ['Ctrl+Enter after Escape', { key: 'Enter', ctrlKey: true }, { escaped: true }, 'run'],
        ['Ctrl+Shift+Enter', { key: 'Enter', ctrlKey: true, shiftKey: true }, {}, null],
        ['Alt+Enter', { key: 'Enter', altKey: true }, {}, null],
        ['Ctrl+Tab', { key: 'Tab', ctrlKey: true }, {}, null],
        ['Enter while a character is composed', { key: 'Enter', isComposing: true }, {}, null],
        ['a letter', { key: 'a' }, {}, null],
        ['Tab in the box of standard input', { key: 'Tab' }, { code: false }, null],
        ['Enter in the box of standard input', { key: 'Enter' }, { code: false }, null],
        ['Ctrl+Enter in the box of standard input', { key: 'Enter', ctrlKey: true }, { code: false }, 'run'],
    ];
    for (const [what, key, where, action] of cases) {
        it(`takes ${what} for ${action ?? 'the browser\'s'}`, () => {
            assert.equal(keyAction(key, where), action);
        });
    }
});

describe('the keys\' edits', () => {
    const EDITS = { indent, unindent, newline };
    const cases = [
        // Tab, nothing selected: spaces to the next multiple of four.
        ['indent', 'int main() {\n|}', 'int main() {\n    |}'],
        ['indent', '  |x', '    |x'],
        ['indent', '    x|', '    x   |'],
        ['indent', '|', '    |'],
        ['indent', '|\nx', '    |\nx'],
        // Tab with a selection: every line that it touches, the empty ones
        // left alone, the line where it ends at the start not touched.
        ['indent', 'a[b]c', '    a[b]c'],
        ['indent', '[a\n\nb\n]c', '[    a\n\n    b\n]c'],
        ['indent', 'x\na[b\nc]d\n', 'x\n    a[b\n    c]d\n'],
        // Shift+Tab: up to four spaces, or a tab, from each line touched.
        ['unindent', '        x|', '    x|'],
        ['unindent', '  x|', 'x|'],
        ['unindent', '\t\tx|', '\tx|'],
        ['unindent', '  |  x', '|x'],
        ['unindent', 'x|', 'x|'],
        ['unindent', '[    a\nb\n      c]', '[a\nb\n  c]'],
        ['unindent', 'q\n    a[b\n    c]d', 'q\na[b\nc]d'],
        // Enter: the indent of the line, as far as the caret.
        ['newline', '    int a;|', '    int a;\n    |'],
        ['newline', '\t  x|y', '\t  x\n\t  |y'],
        ['newline', '  |  x', '  \n  |  x'],
        ['newline', 'x\n    a[bc]d', 'x\n    a\n    |d'],
        ['newline', '|', '\n|'],
    ];
    for (const [edit, before, after] of cases) {
        it(`${edit}: ${JSON.stringify(before)} becomes ${JSON.stringify(after)}`, () => {
            assert.equal(marked(EDITS[edit](state(before))), after);
        });
    }
});

describe('replacement', () => {
    const cases = [
        ['an indent typed', 'a\nb', 'a\n    b', { from: 2, to: 2, insert: '    ' }],
        ['an indent taken away', '    ab', '  ab', { from: 2, to: 4, insert: '' }],
        ['a block changed', 'x  a\n  b', 'x    a\n    b', { from: 3, to: 5, insert: '  a\n  ' }],
        ['nothing', 'same', 'same', { from: 4, to: 4, insert: '' }],
    ];
    for (const [what, before, after, change] of cases) {
        it(`is the least one for ${what}`, () => {
            const found = replacement(before, after);
            assert.deepEqual(found, change);
            assert.equal(before.slice(0, found.from) + found.insert + before.slice(found.to), after);
        });
    }
});
