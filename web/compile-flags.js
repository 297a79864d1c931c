// The flags of one compile in the editor: the compiler's own (its
// manifest's, which web/compiler/prepare.mjs writes), the standard
// chosen, and the precompiled header where it changes nothing.
//
// A compile with the header has it included before the source's first
// line, as if the source began with its includes. That changes nothing
// for a source that includes each of them itself in the includes that it
// begins with: before them it has only blank lines, comments and other
// includes of headers, which come to the same whichever is first. Any
// other source is compiled without it, as clang compiles it on a PC: one
// that includes none of them fails for the names that they declare, and
// one with a #define, an #if or code before them may change what they
// declare. The header is made for one standard, and is of no use in
// another.

import { standardFlag } from './standards.js';

// What a source is read as before its includes are looked for: a line
// that ends with a backslash goes on in the next (blanks may follow the
// backslash, as clang allows), and a comment is a space.
function uncommented(source) {
    return source.replace(/\r\n/g, '\n').replace(/\\[ \t]*\n/g, '')
        .replace(/\/\*[\s\S]*?(\*\/|$)|\/\/[^\n]*/g, ' ');
}

const INCLUDE = /^\s*#\s*include\s*<([\w./+-]+)>\s*$/;

// The headers that `source` includes, as #include <NAME>, before its
// first line that is neither blank nor such an include.
export function leadingIncludes(source) {
    const names = [];
    for (const line of uncommented(source).split('\n')) {
        const include = INCLUDE.exec(line);
        if (include) {
            names.push(include[1]);
        } else if (/\S/.test(line)) {
            break;
        }
    }
    return names;
}

// Whether a compile of `source` in `standard` uses the precompiled
// header `header` (the manifest's: { includes, standard, flags }).
export function usesHeader(header, source, standard) {
    if (!header || header.standard !== standard) {
        return false;
    }
    const leading = leadingIncludes(source);
    return header.includes.every((name) => leading.includes(name));
}

// Whether a compile with the precompiled header failed for want of files:
// clang runs out of descriptors in the package's WASI layer when a source
// includes many headers beyond the precompiled ones, and says that it
// cannot open the next. Without the header it can.
export function outOfFiles(messages) {
    return /fatal error: cannot open file '[^']*': Out of memory/.test(messages);
}

// The flags of a compile of `source` in `standard` with the compiler's
// `manifest`; without the precompiled header when `header` is false.
export function compileFlags(manifest, { source, standard, header = true }) {
    const flags = manifest.flags.map((flag) => (flag.startsWith('-std=') ? standardFlag(standard) : flag));
    return header && usesHeader(manifest.header, source, standard) ? [...flags, ...manifest.header.flags] : flags;
}
