// Runs a program compiled to WebAssembly and words how it ended, for both
// kinds of program on the page: the lesson's, which lesson.js runs on the
// page's own thread when the page opens, and the learner's, which
// run-worker.js runs in a worker of its own, within the limits below. What
// a run ended with, and what the page then says, is worked out here alone,
// so that the two say the same things in the same words.

import { marked } from './controls.js';
import { StopReason } from './editor-states.js';
import { words } from './messages.js';
import { writers } from './observe.js';
import { Raised } from './wasi-more.js';
import { Refused, run, StackOverflow } from './wasi.js';

// Thrown by a run's onWrite when the program has written as much as the
// page lets it (limits.js).
export class OutputLimit extends Error {}

// What a program may still write of its `bytes` of output. take(text,
// length) gives what is kept of a write of `length` bytes, its text: all
// of it while it fits; of the write that goes past the limit, as many
// whole characters as fit, and `over` is true from then on; of every
// write after that, nothing.
export class OutputBudget {
    constructor(bytes) {
        this.left = bytes;
        this.over = false;
    }

    take(text, length) {
        if (this.over) {
            return '';
        }
        if (length <= this.left) {
            this.left -= length;
            return text;
        }
        const fits = new TextEncoder().encode(text).subarray(0, this.left);
        this.left = 0;
        this.over = true;
        return new TextDecoder().decode(fits).replace(/\uFFFD$/, '');
    }
}

// The line that undefined.cpp writes to standard error before it stops a
// program: "FILE:LINE:COLUMN: runtime error: KIND NAME="VALUE"...", the
// kind and the values in the fixed form that undefined.cpp tells.
const RUNTIME_ERROR = /^([^\n:]*):(\d+):(\d+): runtime error: ([a-z-]+)((?: [a-z]+="(?:[^"\\\n]|\\.)*")*)$/gm;
const VALUE = / ([a-z]+)="((?:[^"\\]|\\.)*)"/g;

// What a line of undefined.cpp's says, from the groups of RUNTIME_ERROR:
// { file, line, column, kind, values }, values by their names.
function undefinedStop([, file, line, column, kind, values]) {
    const named = {};
    for (const [, name, value] of values.matchAll(VALUE)) {
        named[name] = value.replace(/\\(.)/g, '$1');
    }
    return { file, line: Number(line), column: Number(column), kind, values: named };
}

// The page's words for each kind of undefined behaviour that
// undefined.cpp tells of.
const UNDEFINED_WORDS = {
    'overflow': 'undefinedOverflow',
    'negate-overflow': 'undefinedNegateOverflow',
    'division-by-zero': 'undefinedDivisionByZero',
    'division-overflow': 'undefinedDivisionOverflow',
    'shift-negative': 'undefinedShiftNegative',
    'shift-too-far': 'undefinedShiftTooFar',
    'shift-of-negative': 'undefinedShiftOfNegative',
    'shift-overflow': 'undefinedShiftOverflow',
    'index': 'undefinedIndex',
    'missing-return': 'undefinedMissingReturn',
    'float-cast-overflow': 'undefinedFloatCastOverflow',
    'null-pointer': 'undefinedNullPointer',
    'bad-pointer': 'undefinedBadPointer',
    'library-check': 'undefinedLibraryCheck',
};

// What the program did, `stop` as undefinedStop gives it, in the page's words.
export function undefinedWhat({ kind, values }) {
    const key = Object.hasOwn(UNDEFINED_WORDS, kind) ? UNDEFINED_WORDS[kind] : null;
    return key ? words(key, values) : words('undefinedUnknown', { kind });
}

// The line that the page shows for a line of undefined.cpp's, `stop`: the
// place as the compiler writes one, and what happened in the page's words.
export function undefinedLine(stop) {
    return `${stop.file}:${stop.line}:${stop.column}: runtime error: ${undefinedWhat(stop)}`;
}

// The program `file` wrote `text` to standard error: what the page is to
// show of it, and to read with endOf. Each line of undefined.cpp's is
// shown in the page's words (undefinedLine); and when its place is not in
// `file` but in a header of the library, it is moved, in both, to the
// program's own place that `place()` finds ({ line, column }), while the
// program's frames are on the stack, when it finds one.
export function errorsSeen(text, file, place) {
    let read = text;
    const shown = text.replace(RUNTIME_ERROR, (...groups) => {
        let stop = undefinedStop(groups);
        const own = stop.file === file ? null : place();
        if (own) {
            stop = { ...stop, file, ...own };
            const [whole, , , , kind, values] = groups;
            read = read.replace(whole, `${file}:${own.line}:${own.column}: runtime error: ${kind}${values}`);
        }
        return undefinedLine(stop);
    });
    return { shown, read };
}

// Runs the compiled `module` to its end, with wasi.js's run and its
// options { name, input, onWrite }; `errors`, when given, tells what the
// program has written to standard error so far. (onWrite is handed to run
// as it is, not wrapped: observe.js looks for the program's frames among
// the innermost on the stack, and a frame more would push one out.)
// Resolves to { stdout, stderr, status } when the program ended by
// itself, and otherwise to { stopped, ... }, stopped one of StopReason
// with the values that it names.
export async function runProgram(module, { name, input, onWrite, errors = () => '' }) {
    try {
        return await run(module, { name, input, onWrite });
    } catch (error) {
        return endOf(error, errors());
    }
}

// Why `error` stopped a program that wrote `errors` to standard error:
// { stopped, ... }, as runProgram gives it.
export function endOf(error, errors) {
    if (error instanceof OutputLimit) {
        return { stopped: StopReason.OUTPUT };
    }
    if (error instanceof Refused) {
        return { stopped: StopReason.REFUSED, module: error.module, name: error.importName };
    }
    if (error instanceof StackOverflow || ranOutOfStack(error)) {
        return error.mib ? { stopped: StopReason.STACK, mib: error.mib } : { stopped: StopReason.STACK };
    }
    if (error instanceof WebAssembly.RuntimeError && errors.match(RUNTIME_ERROR)) {
        // The last such line is the one written just before the trap.
        return { stopped: StopReason.UNDEFINED, ...undefinedStop([...errors.matchAll(RUNTIME_ERROR)].pop()) };
    }
    if (error instanceof Raised) {
        return { stopped: StopReason.SIGNAL, signal: error.signal };
    }
    if (error instanceof WebAssembly.RuntimeError) {
        return { stopped: StopReason.TRAP, rule: brokenRule(error.message), detail: error.message };
    }
    return { stopped: StopReason.ERROR, detail: String(error?.message ?? error) };
}

// Whether `error` is the engine's own for a stack that ran out, as endless
// recursion makes it, in WebAssembly as in JavaScript: V8's and
// JavaScriptCore's RangeError, SpiderMonkey's InternalError (each seen in
// its engine, see tests/unit/run-program.test.mjs), and the trap of
// JavaScriptCore's that its library names so. Any other error, a
// RangeError of the page's own among them, is no stack's.
function ranOutOfStack(error) {
    const message = String(error?.message ?? '');
    return (error instanceof RangeError && message.startsWith('Maximum call stack size exceeded'))
        || (error?.name === 'InternalError' && message.startsWith('too much recursion'))
        || (error instanceof WebAssembly.RuntimeError && message.startsWith('Stack overflow'));
}

// What a program did that made the engine stop it (a trap), told from the
// engine's own words (V8's, SpiderMonkey's and JavaScriptCore's, as
// tests/unit/run-program.test.mjs has them from each): the key of the
// page's words for it, or null. The first that matches is the rule:
// JavaScriptCore's "Out of bounds Trunc operation" is a conversion and its
// "Out of bounds call_indirect" a call, not a use of memory.
// SpiderMonkey says "index out of bounds" of a call through a pointer
// past the table too, which cannot be told from memory.
const BROKEN_RULES = [
    [/divi(de|sion) by zero|remainder by zero/i, 'ruleDivideByZero'],
    [/divide result unrepresentable|integer overflow|unrepresentable in integer|conversion to integer|trunc/i,
        'ruleIntegerOverflow'],
    [/unreachable/i, 'ruleUnreachable'],
    [/signature mismatch|null function|indirect call|call_indirect|table index/i, 'ruleIndirectCall'],
    [/out of bounds/i, 'ruleMemory'],
];

export function brokenRule(message) {
    return BROKEN_RULES.find(([pattern]) => pattern.test(message ?? ''))?.[1] ?? null;
}

// A name from a program or a link as the page shows it: its control
// characters as marks, and no longer than a name need be.
export const shortName = (name) => marked(name.length > 40 ? `${name.slice(0, 40)}…` : name);

// Why the program `name` stopped, `end` as runProgram gives it, said as
// the status of its run. A place in a header of the library is named
// with its file.
export function stoppedText(end, name) {
    switch (end.stopped) {
    case StopReason.TIME: return words('stoppedTime');
    case StopReason.STOP: return words('stoppedByStop');
    case StopReason.OUTPUT: return words('stoppedOutput');
    case StopReason.SIGNAL: return words('stoppedSignal', end);
    case StopReason.UNDEFINED: return words('stoppedUndefined', {
        where: words('undefinedWhere', { line: end.line, file: end.file === `${name}.cpp` ? '' : end.file }),
        what: undefinedWhat(end) });
    // The import's names are the module's own: their control characters
    // are shown as marks, and a long one is cut short.
    case StopReason.REFUSED: return words('stoppedRefused', { module: shortName(end.module), name: shortName(end.name) });
    case StopReason.STACK: return words('stoppedStack', end);
    // The engine's own words are said only where the page has none of its
    // own for what the program did.
    case StopReason.TRAP: return end.rule ? words('stoppedRule', end) : words('stoppedTrap', end);
    // The page's own failure to run it: a worker's script that could not
    // be fetched (a FileFault), or the engine's words.
    default: return words('stoppedError', { detail: end.problem ? words(end.problem, end) : end.detail });
    }
}

// Why the lesson's program `name` stopped, said in place of its output.
// The programs as built never trap: a trap means that the file is not
// what was built, cut short for one, though it still compiled.
export function lessonStoppedText(name, end) {
    if (end.stopped === StopReason.TRAP) {
        return words('lessonTrapped', { name, ...end });
    }
    return words('lessonStopped', { name, told: stoppedText(end, name) });
}

// A run as the page shows it (render.js): { stdout, stderr, status,
// stopped, byWriter, blind }, with `end` as runProgram or the run worker
// gave it, stopped in words when it stopped, and each output line's
// statements (observe.js's writers) from `writes`, the writes with the
// lines that wrote them, and `statements()`, the lines of the source's
// output statements; `statements` is null when they are not known. The
// browser could not tell which line wrote when `blind`, and byWriter is
// then null.
export function runResult({ stdout, stderr, end, writes, statements }) {
    const observed = Boolean(statements) && !writes.blind;
    return {
        stdout,
        stderr,
        end,
        byWriter: observed ? writers(writes.list, statements()) : null,
        blind: Boolean(statements) && writes.blind,
    };
}

// The lines of the source that wrote, as `writes` saw them, or undefined
// when the browser gives no offsets and so cannot tell.
export function linesThatWrote(writes) {
    return writes.blind ? undefined
        : [...new Set(writes.list.map(({ line }) => line).filter((line) => line != null))];
}
