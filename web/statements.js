// Cuts a C++ source into the pieces that the page shows differently: its
// output statements, its comments and the code between them.
//
// An output statement begins with the words std::cout << and ends at its
// semicolon. Comments and string and character literals are stepped over
// whole, so that "std::cout <<" or a semicolon inside one of them counts
// for nothing: truthdemo.cpp has such a comment at its top.

const OUTPUT_STATEMENT = /std::cout\s*<</y;
const NAME_CHARACTER = /[\w:]/;

// The index just past the comment or literal that starts at `at`, or `at`
// when none starts there.
function skipped(source, at) {
    if (source.startsWith('//', at)) {
        const end = source.indexOf('\n', at);
        return end < 0 ? source.length : end;
    }
    if (source.startsWith('/*', at)) {
        const end = source.indexOf('*/', at + 2);
        return end < 0 ? source.length : end + 2;
    }
    const quote = source[at];
    if (quote === '"' || quote === "'") {
        let end = at + 1;
        while (end < source.length && source[end] !== quote && source[end] !== '\n') {
            end += source[end] === '\\' ? 2 : 1;
        }
        return end + 1;
    }
    return at;
}

// Returns the pieces of `source` in order, each { kind, text } with kind
// 'statement', 'comment' or 'code'; their texts put together are `source`.
export function splitSource(source) {
    const pieces = [];
    let from = 0; // where the code not yet in a piece begins
    const piece = (kind, start, end) => {
        if (start > from) {
            pieces.push({ kind: 'code', text: source.slice(from, start) });
        }
        pieces.push({ kind, text: source.slice(start, end) });
        from = end;
    };
    let at = 0;
    while (at < source.length) {
        OUTPUT_STATEMENT.lastIndex = at;
        if (source.startsWith('//', at) || source.startsWith('/*', at)) {
            piece('comment', at, skipped(source, at));
        } else if (OUTPUT_STATEMENT.test(source) && !NAME_CHARACTER.test(source[at - 1] ?? '')) {
            let end = at;
            while (end < source.length && source[end] !== ';') {
                end = Math.max(skipped(source, end), end + 1);
            }
            piece('statement', at, end + 1);
        } else {
            at = Math.max(skipped(source, at), at + 1);
            continue;
        }
        at = from;
    }
    if (from < source.length) {
        pieces.push({ kind: 'code', text: source.slice(from) });
    }
    return pieces;
}
