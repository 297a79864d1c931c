// Tells which statement wrote each piece of a program's output, by
// looking, in each write, at the program's frames on the stack: the
// innermost one in the program's own source gives the line that the
// write comes from, through the line table of the program (lines.js).
// Browsers name a WebAssembly frame with its function's number and its
// byte offset in the module, as "wasm-function[12]:0x1a3"; one that gives
// no offsets cannot tell, and the page says so rather than guess.

// The line of `ranges` (lines.js's lineRanges) that the module offset
// `offset` comes from, or undefined.
function lineAt(ranges, offset) {
    let low = 0;
    let high = ranges.length - 1;
    while (low <= high) {
        const middle = (low + high) >> 1;
        const [start, end, line] = ranges[middle];
        if (offset < start) {
            high = middle - 1;
        } else if (offset >= end) {
            low = middle + 1;
        } else {
            return line;
        }
    }
    return undefined;
}

const FRAME = /wasm-function\[\d+\]:0x([0-9a-f]+)/g;
// The C++ library's frames come first; the program's own are rarely
// further down than this.
const DEPTH = 50;

// The module offsets of the WebAssembly frames on the stack, innermost
// first, none when the browser gives no offsets. V8 hands the frames over
// as objects when asked to, which is quicker than formatting them; other
// engines give the stack as text.
export function wasmOffsets() {
    const limit = Error.stackTraceLimit;
    Error.stackTraceLimit = DEPTH;
    let offsets;
    if (typeof Error.captureStackTrace === 'function') {
        const prepare = Error.prepareStackTrace;
        Error.prepareStackTrace = (error, frames) => frames;
        const holder = {};
        Error.captureStackTrace(holder);
        const frames = holder.stack;
        Error.prepareStackTrace = prepare;
        if (Array.isArray(frames)) {
            offsets = frames.filter((frame) => String(frame.getFileName?.()).startsWith('wasm:'))
                .map((frame) => frame.getPosition());
        }
    }
    if (!offsets) {
        const stack = new Error().stack ?? '';
        offsets = [...stack.matchAll(FRAME)].map(([, offset]) => parseInt(offset, 16));
    }
    Error.stackTraceLimit = limit;
    return offsets;
}

// A function for onWrite's use: it returns the source line that the write
// it is called in comes from, null when none of the frames is in the
// program's source, and undefined when the browser gives no offsets.
export function writerFinder(ranges) {
    return () => {
        const offsets = wasmOffsets();
        for (const offset of offsets) {
            const line = lineAt(ranges, offset);
            if (line !== undefined) {
                return line;
            }
        }
        return offsets.length > 0 ? null : undefined;
    };
}

// Keeps the writes to standard output with the source lines they come
// from, each { text, line }, a write next to one from the same line
// joined to it.
export class Writes {
    constructor() {
        this.list = [];
        // Whether a write came with no offsets: the browser cannot tell.
        this.blind = false;
    }

    add(text, line) {
        if (line === undefined) {
            this.blind = true;
        }
        const last = this.list[this.list.length - 1];
        if (last && last.line === line) {
            last.text += text;
        } else if (text) {
            this.list.push({ text, line });
        }
    }
}

// For each output line of `writes` (a Writes list), in order, the
// numbers of the statements (indexes into `spans`) that wrote some of it,
// its line end included. An output line written from a source line that
// holds two statements goes to both.
export function writers(writes, spans) {
    const lines = [[]];
    // The statements of each source line, found once for each: a loop
    // that writes from two lines in turn makes a write of its own each time.
    const statementsOf = new Map();
    const spanning = (line) => spans.flatMap(([first, last], n) => (line >= first && line <= last ? [n] : []));
    for (const { text, line } of writes) {
        if (line != null && !statementsOf.has(line)) {
            statementsOf.set(line, spanning(line));
        }
        const from = line == null ? [] : statementsOf.get(line);
        const parts = text.split('\n');
        parts.forEach((part, n) => {
            const current = lines[lines.length - 1];
            if (part || n < parts.length - 1) {
                for (const statement of from) {
                    if (!current.includes(statement)) {
                        current.push(statement);
                    }
                }
            }
            if (n < parts.length - 1) {
                lines.push([]);
            }
        });
    }
    return lines;
}
