// What each browser engine says when the modules of wasm.mjs's TRAPS trap,
// and how the page tells it: for each engine, for each trap, [message,
// rule], the rule one of run-program.js's BROKEN_RULES, or STACK for an
// error that is the stack's (a RangeError in V8 and JavaScriptCore, an
// InternalError in SpiderMonkey) rather than a trap.
//
// Each was seen so, each module run in a page and in a worker of its own,
// which say the same: node, V8 in Node 20.20.2 and 18.20.4 (V8 11.3 and
// 10.2); chromium, Chromium 156.0.8078.159; firefox, Firefox 153.9.0esr;
// webkit, WebKitGTK 2.50.6's MiniBrowser, which adds where the error was,
// as it is in the page's run (wasi.js calls instance.exports._start()).
// V8 words a division by zero and a remainder by zero apart, the others do
// not; SpiderMonkey says "index out of bounds" of a call past the table
// as of memory, which the page cannot tell apart; JavaScriptCore says
// "Out of bounds" of a conversion and of a call as well.

export const STACK = 'stack';

const webkit = (message) => `${message} (evaluating 'instance.exports._start()')`;
const v8 = {
    divideByZero: ['divide by zero', 'ruleDivideByZero'],
    remainderByZero: ['remainder by zero', 'ruleDivideByZero'],
    divideOverflow: ['divide result unrepresentable', 'ruleIntegerOverflow'],
    floatTooLarge: ['float unrepresentable in integer range', 'ruleIntegerOverflow'],
    floatNaN: ['float unrepresentable in integer range', 'ruleIntegerOverflow'],
    unreachable: ['unreachable', 'ruleUnreachable'],
    recursion: ['Maximum call stack size exceeded', STACK],
    pastTable: ['table index is out of bounds', 'ruleIndirectCall'],
    memory: ['memory access out of bounds', 'ruleMemory'],
};

export const ENGINE_WORDS = {
    node: {
        ...v8,
        nullCall: ['null function or function signature mismatch', 'ruleIndirectCall'],
        badSignature: ['null function or function signature mismatch', 'ruleIndirectCall'],
    },
    chromium: {
        ...v8,
        nullCall: ['null function', 'ruleIndirectCall'],
        badSignature: ['function signature mismatch', 'ruleIndirectCall'],
    },
    firefox: {
        divideByZero: ['integer divide by zero', 'ruleDivideByZero'],
        remainderByZero: ['integer divide by zero', 'ruleDivideByZero'],
        divideOverflow: ['integer overflow', 'ruleIntegerOverflow'],
        floatTooLarge: ['integer overflow', 'ruleIntegerOverflow'],
        floatNaN: ['invalid conversion to integer', 'ruleIntegerOverflow'],
        unreachable: ['unreachable executed', 'ruleUnreachable'],
        recursion: ['too much recursion', STACK],
        nullCall: ['indirect call to null', 'ruleIndirectCall'],
        badSignature: ['indirect call signature mismatch', 'ruleIndirectCall'],
        pastTable: ['index out of bounds', 'ruleMemory'],
        memory: ['index out of bounds', 'ruleMemory'],
    },
    webkit: {
        divideByZero: [webkit('Division by zero'), 'ruleDivideByZero'],
        remainderByZero: [webkit('Division by zero'), 'ruleDivideByZero'],
        divideOverflow: [webkit('Integer overflow'), 'ruleIntegerOverflow'],
        floatTooLarge: [webkit('Out of bounds Trunc operation'), 'ruleIntegerOverflow'],
        floatNaN: [webkit('Out of bounds Trunc operation'), 'ruleIntegerOverflow'],
        unreachable: [webkit('Unreachable code should not be executed'), 'ruleUnreachable'],
        recursion: ['Maximum call stack size exceeded.', STACK],
        nullCall: [webkit('call_indirect to a null table entry'), 'ruleIndirectCall'],
        badSignature: [webkit('call_indirect to a signature that does not match'), 'ruleIndirectCall'],
        pastTable: [webkit('Out of bounds call_indirect'), 'ruleIndirectCall'],
        memory: [webkit('Out of bounds memory access'), 'ruleMemory'],
    },
};

// The error that `engine` stops a program with for `trap`, as it makes it.
export function engineError(engine, trap) {
    const [message, rule] = ENGINE_WORDS[engine][trap];
    if (rule !== STACK) {
        return new WebAssembly.RuntimeError(message);
    }
    return engine === 'firefox' ? Object.assign(new Error(message), { name: 'InternalError' })
        : new RangeError(message);
}
