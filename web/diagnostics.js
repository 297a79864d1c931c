// The compiler's messages about a source, read from its text: each
// { line, column, kind, text } for a message about the file itself, and
// the line that a program stopped for undefined behaviour writes
// (undefined.cpp) in the same form, so that the editor marks both alike.

const MESSAGE = /^(.*?):(\d+):(\d+): (error|warning|fatal error|runtime error): (.*)$/gm;

export function diagnosticsOf(text, file) {
    const found = [];
    for (const [whole, where, line, column, kind] of text.matchAll(MESSAGE)) {
        if (where === file || where.endsWith(`/${file}`)) {
            found.push({ line: Number(line), column: Number(column), kind, text: whole });
        }
    }
    return found;
}

// The messages of `found` that the editor lists, at most `most`: the
// errors first, each kind in the compiler's order, so that the error that
// failed a compile is listed however many warnings came before it.
export function listed(found, most) {
    const errors = found.filter(({ kind }) => kind !== 'warning');
    const warnings = found.filter(({ kind }) => kind === 'warning');
    return [...errors, ...warnings].slice(0, most);
}
