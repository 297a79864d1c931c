// Runs a program compiled to WebAssembly and words how it ended, for both
// kinds of program on the page: the lesson's, which lesson.js runs on the
// page's own thread when the page opens, and the learner's, which
// run-worker.js runs in a worker of its own, within the limits below. What
// a run ended with, and what the page then says, is worked out here alone,
// so that the two say the same things in the same words.

import { writers } from './observe.js';
import { Raised } from './wasi-more.js';
import { Refused, run, StackOverflow } from './wasi.js';

// The limits of a learner's program: the editor ends its worker when the
// time is up, and run-worker.js stops it when it has written too much.
export const TIME_LIMIT_MS = 5000;
export const OUTPUT_LIMIT = 64 * 1024;

// Thrown by a run's onWrite when the program has written OUTPUT_LIMIT.
export class OutputLimit extends Error {}

// The line that undefined.cpp writes to standard error before it stops a
// program: "file.cpp:LINE:COLUMN: runtime error: WHAT".
const RUNTIME_ERROR = /^([^\n:]*):(\d+):\d+: runtime error: ([^\n]*)$/gm;

// Runs the compiled `module` to its end, with wasi.js's run and its
// options { name, input, onWrite }; `errors`, when given, tells what the
// program has written to standard error so far. (onWrite is handed to run
// as it is, not wrapped: observe.js looks for the program's frames among
// the innermost on the stack, and a frame more would push one out.)
// Resolves to { stdout, stderr, status } when the program ended by
// itself, and otherwise to { stopped, message }, stopped being 'output'
// (onWrite threw OutputLimit), 'undefined' (undefined behaviour that the
// program was compiled to check, see undefined.cpp: the message is "line
// N: what it did"), 'trap' (the program did what WebAssembly does not
// allow), 'signal', 'stack' (it ran out of stack), 'refused' (it imports
// what the page does not give a program, and did not run) or 'error'.
export async function runProgram(module, { name, input, onWrite, errors = () => '' }) {
    try {
        return await run(module, { name, input, onWrite });
    } catch (error) {
        return endOf(error, name, errors());
    }
}

// Why `error` stopped the program `name`, which wrote `errors` to standard
// error: { stopped, message }, as runProgram gives it.
function endOf(error, name, errors) {
    if (error instanceof OutputLimit) {
        return { stopped: 'output' };
    }
    if (error instanceof Refused) {
        return { stopped: 'refused', message: error.message };
    }
    if (error instanceof StackOverflow) {
        return { stopped: 'stack', message: error.message };
    }
    if (error instanceof WebAssembly.RuntimeError && errors.match(RUNTIME_ERROR)) {
        // The last such line is the one written just before the trap; a
        // place in a header of the library is named with its file.
        const [, file, line, what] = [...errors.matchAll(RUNTIME_ERROR)].pop();
        const where = file === `${name}.cpp` ? `line ${line}` : `line ${line} of ${file}`;
        return { stopped: 'undefined', message: `${where}: ${what}` };
    }
    if (error instanceof Raised) {
        return { stopped: 'signal', message: `signal ${error.signal}` };
    }
    if (error instanceof WebAssembly.RuntimeError) {
        return { stopped: 'trap', message: error.message };
    }
    if (error instanceof RangeError || error?.name === 'InternalError') {
        // The engine's own stack ran out: endless recursion, most often.
        // Firefox says so with an error of its own, "too much recursion";
        // the page says it in its own words.
        return { stopped: 'stack' };
    }
    return { stopped: 'error', message: String(error?.message ?? error) };
}

// What a program did that made the engine stop it (a trap), told in plain
// words: each engine names it in its own (Chromium's, Firefox's and
// WebKit's are all matched here), and the page keeps those in brackets
// after its own sentence. brokenRule gives null for any other message.
const BROKEN_RULES = [
    [/divi(de|sion) by zero/i, 'divided by zero'],
    [/divide result unrepresentable|integer overflow|unrepresentable in integer|conversion to integer|trunc/i,
        'made an integer too large for its type, as the smallest int divided by -1 does, or a '
        + 'floating-point value too large for the integer it was turned into'],
    [/unreachable/i, 'stopped itself, as std::abort, a failed assert or a new that finds no memory '
        + 'for what it makes does'],
    [/call stack|too much recursion|stack size|stack overflow/i,
        'ran out of stack, as endless recursion does'],
    [/signature mismatch|null function|indirect call|call_indirect|table index/i,
        'called a function through a pointer that does not point to a function of its type'],
    [/out of bounds/i, 'used memory that is not its own: an index past the end of an array, a '
        + 'bad pointer, or a recursion too deep for its stack'],
];

export function brokenRule(message) {
    return BROKEN_RULES.find(([words]) => words.test(message ?? ''))?.[1] ?? null;
}

// Why a learner's program stopped, said as the status of its run.
export function stoppedText({ stopped, message }) {
    const plain = brokenRule(message);
    switch (stopped) {
    case 'time': return `Stopped: it ran for ${TIME_LIMIT_MS / 1000} s, the page's time limit.`;
    case 'stop': return 'Stopped with the Stop button.';
    case 'output': return `Stopped: it wrote ${OUTPUT_LIMIT / 1024} KiB, the page's output limit; `
        + 'the output shown ends there.';
    case 'signal': return `Stopped: the program raised ${message}.`;
    case 'undefined': return `Stopped at ${message}: its behaviour is undefined in C++, `
        + 'so the page stops the program there.';
    case 'refused': return `Not run: ${message}.`;
    case 'stack': return `Stopped: it ran out of stack${message ? ` (${message})` : ''}, as endless `
        + 'recursion or too large a local array does.';
    // The engine's own words are said only where the page has none of its
    // own for what the program did.
    case 'trap':
        return plain ? `Stopped: it ${plain}.`
            : `Stopped: it did something that a program may not do in the browser (${message}).`;
    default: return plain ? `Stopped: it ${plain}.` : `Stopped: ${message}.`;
    }
}

// Why the lesson's program `name` stopped, said in place of its output.
// The programs as built never trap: a trap means that the file is not
// what was built, cut short for one, though it still compiled.
export function lessonStoppedText(name, end) {
    if (end.stopped === 'trap') {
        const plain = brokenRule(end.message) ?? 'did something that a program may not do';
        return `${name} was stopped: it ${plain} (${end.message}). ${name}.wasm `
            + 'may be damaged, since the program as built runs to its end. Load the page again, '
            + 'or build or download it again.';
    }
    return `${name} stopped with an error: ${end.message ?? stoppedText(end)}`;
}

// A run as the page shows it (render.js): { stdout, stderr, status,
// stopped, byWriter, blind }, with `end` as runProgram or the run worker
// gave it, stopped in words when it stopped, and each output line's
// statements (observe.js's writers) from `pieces`, the writes with the
// lines that wrote them, and `statements()`, the lines of the source's
// output statements; `statements` is null when they are not known. The
// browser could not tell which line wrote when `blind`, and byWriter is
// then null.
export function runResult({ stdout, stderr, end, pieces, statements }) {
    const observed = Boolean(statements) && !pieces.blind;
    return {
        stdout,
        stderr,
        status: end.status,
        stopped: end.stopped ? stoppedText(end) : undefined,
        byWriter: observed ? writers(pieces.list, statements()) : null,
        blind: Boolean(statements) && pieces.blind,
    };
}

// The lines of the source that wrote, as `pieces` saw them, or undefined
// when the browser gives no offsets and so cannot tell.
export function linesThatWrote(pieces) {
    return pieces.blind ? undefined
        : [...new Set(pieces.list.map(({ line }) => line).filter((line) => line != null))];
}
