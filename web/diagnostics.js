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
