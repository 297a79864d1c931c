// The control characters of a text, shown as marks: in a program's output
// (lesson.js), in a listing of a source (listing.js) and in what the
// editor says of a source (editor.js), each the same way. A source that
// holds Unicode's bidirectional controls can read otherwise than it
// compiles, a line that seems guarded by an `if` in a comment being run
// whatever the condition; shown as marks, the controls reorder nothing.
//
// Ordinary text, without any of them, is left as it is.

import { words } from './messages.js';

// Characters that a terminal acts on, or that reorder the text around
// them, rather than show: the C0 controls but the tab and the line end,
// DEL, the C1 controls, and Unicode's bidirectional controls. Each is
// shown as a mark: a control picture (a carriage return as ␍, an escape
// as ␛) or its code point, as ⟨U+202E⟩.
export const CONTROL = /[\0-\x08\x0b-\x1f\x7f-\x9f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;
const BIDIRECTIONAL = /[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/;

export function controlMark(char) {
    const code = char.codePointAt(0);
    if (code < 0x20) {
        return String.fromCodePoint(0x2400 + code);
    }
    if (code === 0x7f) {
        return '\u2421';
    }
    return `\u27e8U+${code.toString(16).toUpperCase().padStart(4, '0')}\u27e9`;
}

export const hasControl = (text) => new RegExp(CONTROL.source).test(text);

// `text` with each control character in place of its mark.
export const marked = (text) => text.replace(CONTROL, controlMark);

// `text` with its control characters shown as marks, in the browser: the
// text as nodes to show, each mark a <span class="control">, and as a
// string to name it by.
export function visibly(text) {
    const nodes = [];
    let at = 0;
    for (const { 0: char, index } of text.matchAll(CONTROL)) {
        const mark = document.createElement('span');
        mark.className = 'control';
        mark.textContent = controlMark(char);
        nodes.push(text.slice(at, index), mark);
        at = index + char.length;
    }
    nodes.push(text.slice(at));
    return { nodes: nodes.filter((node) => node !== ''), name: marked(text) };
}

// The control characters of `text`: how many, how many of them are
// bidirectional, and the lines, numbered from 1, that hold any.
export function controlsIn(text) {
    let count = 0;
    let bidirectional = 0;
    const lines = [];
    if (!hasControl(text)) {
        return { count, bidirectional, lines };
    }
    text.split('\n').forEach((line, n) => {
        const found = line.match(CONTROL) ?? [];
        count += found.length;
        bidirectional += found.filter((char) => BIDIRECTIONAL.test(char)).length;
        if (found.length > 0) {
            lines.push(n + 1);
        }
    });
    return { count, bidirectional, lines };
}

// The most lines that a note names one by one.
const NAMED_LINES = 10;

// What to tell of the control characters of a source, a sentence without
// its end, which the caller finishes with where they are shown: "This
// source holds 3 bidirectional control characters (lines 4, 9), which can
// make the code read otherwise than it compiles"; or '' when it holds none.
// `key` words it of another text than a source (a program's input).
export function controlsNote(source, key = 'controlsInSource') {
    const { count, bidirectional, lines } = controlsIn(source);
    if (count === 0) {
        return '';
    }
    const named = lines.slice(0, NAMED_LINES);
    return words(key, {
        characters: words('controlsCounted', { number: count, bidirectional: bidirectional === count }),
        lines: lines.length > NAMED_LINES ? [...named, '…'] : named,
        some: bidirectional > 0 && bidirectional < count ? words('controlsSome', { number: bidirectional }) : '',
    });
}
