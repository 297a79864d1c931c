// The compiler's messages about a source, read from its text: each
// { line, column, kind, text, told } for a message about the file itself,
// `told` the page's own sentence for it when it is one of the common
// mistakes (mistakes.js), and the line that a program stopped for
// undefined behaviour writes (undefined.cpp) in the same form, so that the
// editor marks both alike. Then the page's own notes on the source, of
// what the compiler says nothing about, of the kind 'note'; and the lines
// of the messages as their box shows them, the notes from inside the C++
// library folded away.

import { words } from './messages.js';
import { mistakeOf, sourceNotes } from './mistakes.js';

const MESSAGE = /^(.*?):(\d+):(\d+): (error|warning|fatal error|runtime error): (.*)$/gm;
// Any line that begins a message, a note's too: its file and kind.
const HEADER = /^(.*?):\d+:\d+: (error|warning|note|remark|fatal error|runtime error): /;
// A line that shows the code a message is about: the line itself, after
// its number, and those under it that mark a place or suggest a change.
const CODE = /^ *\d* \|(?: |$)/;

const about = (where, file) => where === file || where.endsWith(`/${file}`);
// Whether a message is about a file of the C++ library, whose headers
// clang names by their whole path, or of the compiler's include/ (its
// <bits/stdc++.h>); the learner's file, the precompiled header and what a
// macro made (`<scratch space>`) it names otherwise.
const inLibrary = (where) => where.startsWith('/') || where.startsWith('include/');

// Line `line` of `source` from the byte `column` on (clang counts columns
// in the bytes of UTF-8), or '' when there is none.
function fromColumn(source, line, column) {
    const text = source.split('\n')[line - 1] ?? '';
    return new TextDecoder().decode(new TextEncoder().encode(text).slice(column - 1));
}

export function diagnosticsOf(text, file, source = '') {
    const found = [];
    for (const [whole, where, line, column, kind, message] of text.matchAll(MESSAGE)) {
        if (about(where, file)) {
            found.push({ line: Number(line), column: Number(column), kind, text: whole,
                told: mistakeOf(message, fromColumn(source, Number(line), Number(column))) });
        }
    }
    const notes = sourceNotes(source).map(({ line, column, key, values }) => ({ line, column, kind: 'note',
        text: words('ownNote', { file, line, column }), told: { key, values } }));
    return [...found, ...notes];
}

// Whether a message of `kind` is an error, which fails the compile or
// stopped the program, rather than a warning or a note.
export const isError = (kind) => kind !== 'warning' && kind !== 'note';

// The messages of `found` that the editor lists, at most `most`: the
// errors first, each kind in the compiler's order, so that the error that
// failed a compile is listed however many warnings came before it.
export function listed(found, most) {
    const errors = found.filter(({ kind }) => isError(kind));
    const others = found.filter(({ kind }) => !isError(kind));
    return [...errors, ...others].slice(0, most);
}

// `items`, each with its `told`, but for a sentence that an item before it
// at the same place has already told: clang often gives a warning and an
// error for one mistake, which the page tells once.
export function toldOnce(items) {
    const seen = new Set();
    return items.map((item) => {
        const place = item.told && `${item.line}:${item.column}:${item.told.key}`;
        if (!place || seen.has(place)) {
            return { ...item, told: null };
        }
        seen.add(place);
        return item;
    });
}

// The lines of the compiler's messages `text` about `file`, as their box
// shows them: each { text, code } (`code` for a line that shows the
// source), the page's sentence of a message of `found` (diagnosticsOf's)
// as { told } under the code of its first line, and, when `fold`, each run
// of notes from inside the C++ library (inLibrary) as
// { folded: N }, N the notes left out. A last line end begins no line.
export function messageLines(text, file, found = [], fold = true) {
    if (!text) {
        return [];
    }
    const told = toldOnce(found.filter(({ kind }) => kind !== 'note'));
    const lines = [];
    let pending = null; // the sentence that waits for its message's code
    let folding = false; // whether the lines are a library note's
    const settle = () => {
        if (pending) {
            lines.push({ told: pending });
        }
        pending = null;
    };
    for (const line of text.replace(/\n$/, '').split('\n')) {
        const header = HEADER.exec(line);
        const code = !header && CODE.test(line);
        if (!code) {
            settle();
            folding = fold && header?.[2] === 'note' && inLibrary(header[1]);
        }
        if (folding) {
            const last = lines[lines.length - 1];
            if (last?.folded) {
                last.folded += header ? 1 : 0;
            } else {
                lines.push({ folded: 1 });
            }
        } else {
            if (header && header[2] !== 'note' && header[2] !== 'remark' && about(header[1], file)) {
                pending = told.shift()?.told ?? null;
            }
            lines.push({ text: line, code });
        }
    }
    settle();
    return lines;
}
