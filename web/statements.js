// Cuts a C++ source into the pieces that the page shows differently: its
// output statements, its comments and the code between them.
//
// An output statement begins with the words std::cout << and ends at its
// semicolon. Comments and string and character literals are stepped over
// whole, so that "std::cout <<" or a semicolon inside one of them counts
// for nothing: truthdemo.cpp has such a comment at its top. So is a
// preprocessor directive, which ends at its line's end: a #define that
// holds std::cout << is no statement.
//
// A program that ran, seen writing from some of its lines (observe.js),
// has the statements that span those lines marked too, whatever they
// begin with: printf, cout after "using namespace std;", a call of a
// function of the program's own, a macro. statementLines tells the lines
// that each statement spans, by which the page pairs output with them.

const OUTPUT_STATEMENT = /std::cout\s*<</y;
const NAME_CHARACTER = /[\w:]/;

// The index just past the comment or literal that starts at `at`, or `at`
// when none starts there.
export function skipped(source, at) {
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

// The index of the line end that ends the preprocessor directive whose #
// is at `at`, or `at` when no directive starts there: a # that only
// spaces come before on its line. A backslash at a line's end carries
// the directive on to the next line.
export function directiveEnd(source, at) {
    if (source[at] !== '#' || !/(?:^|\n)[ \t]*$/.test(source.slice(Math.max(0, at - 200), at))) {
        return at;
    }
    let end = source.indexOf('\n', at);
    while (end > 0 && source[end - 1] === '\\') {
        end = source.indexOf('\n', end + 1);
    }
    return end < 0 ? source.length : end;
}

// The output statements of `source`, each [start, end), in order.
function outputStatements(source) {
    const found = [];
    let directive = 0; // where the directive that `at` is in ends
    let at = 0;
    while (at < source.length) {
        OUTPUT_STATEMENT.lastIndex = at;
        directive = Math.max(directive, directiveEnd(source, at));
        if (at >= directive && OUTPUT_STATEMENT.test(source) && !NAME_CHARACTER.test(source[at - 1] ?? '')) {
            let end = at;
            while (end < source.length && source[end] !== ';') {
                end = Math.max(skipped(source, end), end + 1);
            }
            found.push([at, Math.min(end + 1, source.length)]);
            at = end + 1;
        } else {
            at = Math.max(skipped(source, at), at + 1);
        }
    }
    return found;
}

// Every statement of `source`, roughly as a reader sees one, each [start,
// end), in order: what runs from the code after a ; { or } (outside
// brackets) to the next ; with it, or to the source's end. What a { or }
// ends instead, such as a function's head or an if's, is none. A { after =
// opens a list of values, not a block. Comments and directives are in
// none.
function allStatements(source) {
    const found = [];
    let depth = 0;
    let start = null; // where the statement being read begins
    let last = 0; // the end of its last code character
    const end = (kept) => {
        if (start !== null && kept) {
            found.push([start, last]);
        }
        start = null;
    };
    let at = 0;
    while (at < source.length) {
        const char = source[at];
        if (source.startsWith('//', at) || source.startsWith('/*', at)) {
            at = skipped(source, at);
            continue;
        }
        const directive = directiveEnd(source, at);
        if (directive > at) {
            at = directive;
            continue;
        }
        const next = Math.max(skipped(source, at), at + 1);
        if (/\s/.test(char)) {
            at = next;
            continue;
        }
        if (char === ';' && depth === 0) {
            start ??= at;
            last = next;
            end(true);
        } else if ((char === '{' || char === '}') && depth === 0
            && !(char === '{' && start !== null && source[last - 1] === '=')) {
            end(false);
        } else {
            if ('([{'.includes(char)) {
                depth += 1;
            } else if (')]}'.includes(char)) {
                depth = Math.max(depth - 1, 0);
            }
            start ??= at;
            last = next;
        }
        at = next;
    }
    end(true);
    return found;
}

// The statements of `source` that span the lines `lines` (numbers from 1),
// each [start, end): a line in no statement, such as the } that ends a
// block whose objects write as they go, stands for one itself.
function statementsOn(source, lines) {
    const starts = [0];
    for (let at = source.indexOf('\n'); at >= 0; at = source.indexOf('\n', at + 1)) {
        starts.push(at + 1);
    }
    const lineOf = (offset) => {
        let low = 0;
        let high = starts.length - 1;
        while (low < high) {
            const middle = (low + high + 1) >> 1;
            if (starts[middle] <= offset) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        return low + 1;
    };
    // The statements that span each line.
    const spanning = new Map();
    for (const [start, end] of allStatements(source)) {
        for (let line = lineOf(start); line <= lineOf(end - 1); line++) {
            spanning.set(line, [...(spanning.get(line) ?? []), [start, end]]);
        }
    }
    const found = [];
    for (const line of lines) {
        if (spanning.has(line)) {
            found.push(...spanning.get(line));
        } else if (line >= 1 && line <= starts.length) {
            const text = source.slice(starts[line - 1], (starts[line] ?? source.length + 1) - 1);
            const indent = /^\s*/.exec(text)[0].length;
            const trimmed = text.trimEnd().length;
            if (trimmed > indent) {
                found.push([starts[line - 1] + indent, starts[line - 1] + trimmed]);
            }
        }
    }
    return found;
}

// Returns the pieces of `source` in order, each { kind, text } with kind
// 'statement', 'comment' or 'code'; their texts put together are `source`.
// The statements are its output statements and, when `lines` (source
// line numbers) is given, those that span these lines, two that overlap
// taken as one.
export function splitSource(source, lines) {
    const ranges = [...outputStatements(source), ...(lines ? statementsOn(source, lines) : [])]
        .sort((a, b) => a[0] - b[0]);
    const statements = [];
    for (const [start, end] of ranges) {
        const last = statements[statements.length - 1];
        if (last && start < last[1]) {
            last[1] = Math.max(last[1], end);
        } else {
            statements.push([start, end]);
        }
    }
    const pieces = [];
    let from = 0; // where the code not yet in a piece begins
    const piece = (kind, start, end) => {
        if (start > from) {
            pieces.push({ kind: 'code', text: source.slice(from, start) });
        }
        pieces.push({ kind, text: source.slice(start, end) });
        from = end;
    };
    let next = 0; // the next statement
    let at = 0;
    while (at < source.length) {
        if (next < statements.length && at >= statements[next][0]) {
            piece('statement', statements[next][0], statements[next][1]);
            at = from;
            next += 1;
        } else if (source.startsWith('//', at) || source.startsWith('/*', at)) {
            const end = skipped(source, at);
            // A statement that starts inside a comment cannot be one.
            while (next < statements.length && statements[next][0] < end) {
                next += 1;
            }
            piece('comment', at, end);
            at = from;
        } else {
            at = Math.max(skipped(source, at), at + 1);
            // A literal stepped over may not step over a statement's start.
            if (next < statements.length && at > statements[next][0]) {
                at = statements[next][0];
            }
        }
    }
    if (from < source.length) {
        pieces.push({ kind: 'code', text: source.slice(from) });
    }
    return pieces;
}

// The first and last line of each statement among `pieces` (the pieces of
// splitSource), in order.
export function statementLines(pieces) {
    const spans = [];
    let line = 1;
    for (const { kind, text } of pieces) {
        const end = line + (text.match(/\n/g)?.length ?? 0);
        if (kind === 'statement') {
            spans.push([line, end]);
        }
        line = end;
    }
    return spans;
}
