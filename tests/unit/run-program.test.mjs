// web/run-program.js: how a run ended (endOf, from what stopped it), the
// rule that a trap broke (brokenRule, from each engine's words for it) and
// the page's words for each end (stoppedText).

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { StopReason } from '../../web/editor-states.js';
import {
    brokenRule, endOf, errorsSeen, lessonStoppedText, OutputBudget, OutputLimit, runProgram, stoppedText,
    undefinedWhat,
} from '../../web/run-program.js';
import { Raised } from '../../web/wasi-more.js';
import { Refused, StackOverflow } from '../../web/wasi.js';
import { engineError, ENGINE_WORDS, STACK } from './engine-words.mjs';
import { TRAPS } from './wasm.mjs';

// An error of Firefox's InternalError, a class that Node does not have.
const internalError = (message) => Object.assign(new Error(message), { name: 'InternalError' });
const trap = (message) => new WebAssembly.RuntimeError(message);
const WEBKIT = " (evaluating 'instance.exports._start()')";

// How the page tells a trap, or the stack, in an engine's words.
const told = (message, rule) => (rule === STACK ? { stopped: StopReason.STACK }
    : { stopped: StopReason.TRAP, rule, detail: message });

describe('each engine\'s words', () => {
    for (const [engine, traps] of Object.entries(ENGINE_WORDS)) {
        it(`are told for each trap as ${engine} says them`, () => {
            assert.deepEqual(Object.keys(traps).sort(), Object.keys(TRAPS).sort(), 'the traps');
            for (const [what, [message, rule]] of Object.entries(traps)) {
                assert.deepEqual(endOf(engineError(engine, what), ''), told(message, rule), `${what}: ${message}`);
            }
        });
    }

    it('are of no rule where no engine has them', () => {
        assert.equal(brokenRule('something new'), null);
        assert.equal(brokenRule(undefined), null);
    });
});

describe('runProgram', () => {
    // The engine that runs this test, V8, traps as the table says, whatever
    // words its version has for it.
    for (const [what, bytes] of Object.entries(TRAPS)) {
        it(`tells how ${what} ended, in this engine`, async () => {
            const end = await runProgram(new WebAssembly.Module(bytes), {});
            const [message, rule] = ENGINE_WORDS.node[what];
            const { detail, ...kind } = end;
            assert.deepEqual(kind, rule === STACK ? { stopped: StopReason.STACK }
                : { stopped: StopReason.TRAP, rule }, `${what}: ${detail}, seen as ${message}`);
        });
    }
});

describe('endOf', () => {
    const UNDEFINED = 'maskdemo.cpp:6:15: runtime error: overflow op="+" type="int" left="2147483647" right="1"\n';
    const cases = [
        ['the output limit', new OutputLimit(), '', { stopped: StopReason.OUTPUT }],
        ['an import refused', new Refused('env', 'reach'), '',
            { stopped: StopReason.REFUSED, module: 'env', name: 'reach' }],
        ['the stack pointer past the stack', new StackOverflow(8), '', { stopped: StopReason.STACK, mib: 8 }],
        // The engines' own for a recursion too deep for them are in the
        // table above.
        // In JavaScriptCore's library (libjavascriptcoregtk-4.1 2.50.6) among
        // its traps' words, though no module here made it say so.
        ['JavaScriptCore\'s trap for the stack', trap(`Stack overflow${WEBKIT}`), '', { stopped: StopReason.STACK }],
        // Other RangeErrors are the page's own fault, not the stack.
        ['a RangeError of a DataView', new RangeError('Offset is outside the bounds of the DataView'), '',
            { stopped: StopReason.ERROR, detail: 'Offset is outside the bounds of the DataView' }],
        ['a RangeError of an array', new RangeError('Invalid typed array length: -1'), '',
            { stopped: StopReason.ERROR, detail: 'Invalid typed array length: -1' }],
        ['an InternalError of another kind', internalError('out of memory'), '',
            { stopped: StopReason.ERROR, detail: 'out of memory' }],
        ['undefined behaviour, its line written before the trap', trap('unreachable'), `x\n${UNDEFINED}`,
            { stopped: StopReason.UNDEFINED, file: 'maskdemo.cpp', line: 6, column: 15, kind: 'overflow',
                values: { op: '+', type: 'int', left: '2147483647', right: '1' } }],
        ['undefined behaviour, the last of two lines', trap('unreachable'),
            `${UNDEFINED}a.cpp:1:2: runtime error: missing-return\n`,
            { stopped: StopReason.UNDEFINED, file: 'a.cpp', line: 1, column: 2, kind: 'missing-return', values: {} }],
        ['a trap after a line of another form', trap('unreachable'), 'a.cpp:1:2: runtime error: something else\n',
            { stopped: StopReason.TRAP, rule: 'ruleUnreachable', detail: 'unreachable' }],
        ['a recursion after such a line', new RangeError('Maximum call stack size exceeded'), UNDEFINED,
            { stopped: StopReason.STACK }],
        ['a trap', trap('unreachable'), 'not the line\n',
            { stopped: StopReason.TRAP, rule: 'ruleUnreachable', detail: 'unreachable' }],
        ['a trap of words that the page does not know', trap('something new'), '',
            { stopped: StopReason.TRAP, rule: null, detail: 'something new' }],
        ['a signal', new Raised(6), '', { stopped: StopReason.SIGNAL, signal: 6 }],
        ['any other error', new TypeError('x is not a function'), '',
            { stopped: StopReason.ERROR, detail: 'x is not a function' }],
        ['a thrown string', 'gone', '', { stopped: StopReason.ERROR, detail: 'gone' }],
    ];
    for (const [what, error, errors, end] of cases) {
        it(`tells ${what}`, () => {
            assert.deepEqual(endOf(error, errors), end);
        });
    }
});

describe('stoppedText', () => {
    // What the page says of undefined behaviour, and of the stack, in words
    // that a learner need not know already.
    const UNDEFINED = 'That is undefined behaviour: C++ has no rule for what a program does then, so on a '
        + 'PC it could go on with any result, or crash; the page stops it there.';
    const STACK = 'the memory where function calls keep their local variables';
    const cases = [
        [{ stopped: StopReason.TIME }, 'Stopped: it ran for 5 s, the page\'s time limit.'],
        [{ stopped: StopReason.STOP }, 'Stopped with the Stop button.'],
        [{ stopped: StopReason.OUTPUT },
            'Stopped: it wrote 64 KiB, the page\'s output limit; the output shown ends there.'],
        [{ stopped: StopReason.SIGNAL, signal: 6 }, 'Stopped: the program raised signal 6.'],
        [{ stopped: StopReason.UNDEFINED, file: 'maskdemo.cpp', line: 6, column: 15, kind: 'overflow',
            values: { op: '+', type: 'int', left: '2147483647', right: '1' } },
        `Stopped at line 6: 2147483647 + 1 does not fit in an int. ${UNDEFINED}`],
        [{ stopped: StopReason.UNDEFINED, file: 'include/c++/v1/array', line: 220, column: 12, kind: 'index',
            values: { type: 'int[5]', index: '5' } },
        `Stopped at line 220 of include/c++/v1/array: index 5 is out of bounds for int[5]. ${UNDEFINED}`],
        [{ stopped: StopReason.REFUSED, module: 'env', name: 'reach' },
            'Not run: it imports "reach" from "env", which is not a call that this page gives a program.'],
        [{ stopped: StopReason.STACK, mib: 8 }, `Stopped: it ran out of stack, ${STACK} (all 8 MiB of it used), `
            + 'as endless recursion or too large a local array does.'],
        [{ stopped: StopReason.STACK },
            `Stopped: it ran out of stack, ${STACK}, as endless recursion or too large a local array does.`],
        [{ stopped: StopReason.TRAP, rule: 'ruleDivideByZero', detail: 'divide by zero' },
            'Stopped: it divided by zero.'],
        [{ stopped: StopReason.TRAP, rule: 'ruleIntegerOverflow', detail: 'integer overflow' },
            'Stopped: it made an integer too large for its type, as the smallest int divided by -1 does, '
            + 'or a floating-point value too large for the integer it was turned into.'],
        [{ stopped: StopReason.TRAP, rule: 'ruleUnreachable', detail: 'unreachable' },
            'Stopped: it stopped itself, as std::abort, a failed assert or a new that finds no memory for '
            + 'what it makes does.'],
        [{ stopped: StopReason.TRAP, rule: 'ruleIndirectCall', detail: 'null function' },
            'Stopped: it called a function through a pointer that does not point to a function of its type.'],
        [{ stopped: StopReason.TRAP, rule: 'ruleMemory', detail: 'memory access out of bounds' },
            'Stopped: it used memory that is not its own: an index past the end of an array, a bad pointer, '
            + 'or a recursion too deep for its stack.'],
        [{ stopped: StopReason.TRAP, rule: null, detail: 'something new' },
            'Stopped: it did something that a program may not do in the browser (something new).'],
        [{ stopped: StopReason.ERROR, detail: 'x is not a function' }, 'Stopped: x is not a function.'],
    ];
    for (const [end, text] of cases) {
        it(`words ${end.stopped}${end.rule ? ` (${end.rule})` : ''}`, () => {
            assert.equal(stoppedText(end, 'maskdemo'), text);
        });
    }

    it('words the lesson\'s own program stopped, and trapped, which means a damaged file', () => {
        assert.equal(lessonStoppedText('arithdemo', { stopped: StopReason.STACK }), 'arithdemo stopped with '
            + `an error: Stopped: it ran out of stack, ${STACK}, as endless recursion or too large a local `
            + 'array does.');
        assert.equal(lessonStoppedText('arithdemo', { stopped: StopReason.TRAP, rule: 'ruleMemory',
            detail: 'memory access out of bounds' }), 'arithdemo was stopped: it used memory that is not its '
            + 'own: an index past the end of an array, a bad pointer, or a recursion too deep for its stack '
            + '(memory access out of bounds). arithdemo.wasm may be damaged, since the program as built runs '
            + 'to its end. Load the page again, or build or download it again.');
    });
});

describe('OutputBudget', () => {
    // Writes in turn, each [text, its length in bytes], within a budget of
    // 10 bytes, and what is kept of each, with `over` after it.
    const cases = [
        ['writes that fit, to the byte', [['abcd', 4], ['efghij', 6]], [['abcd', false], ['efghij', false]]],
        ['a write past the limit, cut there, and every one after it, kept of none',
            [['abcdefgh', 8], ['ijklmn', 6], ['opqrstuvwxyz', 12], ['q', 1]],
            [['abcdefgh', false], ['ij', true], ['', true], ['', true]]],
        ['a character cut in two by the limit, left out', [['abcdefghi', 9], ['é', 2]], [['abcdefghi', false], ['', true]]],
        ['a first write far past the limit', [['x'.repeat(30), 30], ['y', 1]], [['x'.repeat(10), true], ['', true]]],
    ];
    for (const [what, writes, kept] of cases) {
        it(`keeps ${what}`, () => {
            const budget = new OutputBudget(10);
            assert.deepEqual(writes.map(([text, length]) => [budget.take(text, length), budget.over]), kept);
        });
    }
});

// Each kind of undefined behaviour that undefined.cpp tells, with its
// values, in the page's words.
describe('undefinedWhat', () => {
    const cases = [
        ['overflow', { op: '*', type: 'long', left: '-3', right: '2147483647' },
            '-3 * 2147483647 does not fit in a long'],
        ['overflow', { op: '+', type: '__int128' }, 'a value + a value does not fit in a __int128'],
        ['negate-overflow', { type: 'int', value: '-2147483648' }, '-(-2147483648) does not fit in an int'],
        ['division-by-zero', { type: 'int', left: '7' }, 'division by zero: 7 divided by 0'],
        ['division-overflow', { type: 'int', left: '-2147483648', right: '-1' },
            '-2147483648 divided by -1 does not fit in an int'],
        ['shift-negative', { count: '-1' }, 'a shift by -1, a negative count'],
        ['shift-too-far', { type: 'unsigned int', count: '32', bits: '32' },
            'a shift by 32, not less than the 32 bits of an unsigned int'],
        ['shift-of-negative', { left: '-2', count: '3' }, '-2 << 3 shifts a negative value left'],
        ['shift-overflow', { type: 'int', left: '1073741824', count: '2' }, '1073741824 << 2 does not fit in an int'],
        ['index', { type: 'int[5]', index: '5' }, 'index 5 is out of bounds for int[5]'],
        ['missing-return', {}, 'the end of a function that returns a value was reached without a return'],
        ['float-cast-overflow', { from: 'double', to: 'int', value: '1e+10' }, 'the double 1e+10 does not fit in an int'],
        ['null-pointer', { access: 'store', type: 'int' }, 'a write of an int through a null pointer'],
        ['null-pointer', { access: 'load', type: 'Point' }, 'a read of a Point through a null pointer'],
        ['null-pointer', { access: 'member-call', type: 'S' }, 'a member function of a S called through a null pointer'],
        ['null-pointer', { access: 'reference', type: 'int' }, 'a reference to an int bound to a null pointer'],
        ['null-pointer', { access: 'something new', type: 'int' }, 'a null pointer used as an int'],
        ['bad-pointer', { access: 'load', type: 'int', address: '0x3' }, 'an int used at 0x3, which does not hold one'],
        ['library-check', { check: '__n < _Size', text: 'out-of-bounds access in std::array<T, N>' },
            'the C++ library found a use of it that breaks its rules, "out-of-bounds access in std::array<T, N>"'],
        ['a-new-kind', { x: '1' }, 'undefined behaviour of a kind that the page has no words for (a-new-kind)'],
    ];
    for (const [kind, values, text] of cases) {
        it(`words ${kind} of ${JSON.stringify(values)}`, () => {
            assert.equal(undefinedWhat({ kind, values }), text);
        });
    }
});

// What the page shows of the program's standard error, and reads: the
// lines of undefined.cpp's worded, those in a header at the program's own
// place when the stack tells it.
describe('errorsSeen', () => {
    const header = 'include/c++/v1/array:220:12: runtime error: index type="int[5]" index="5"';
    const cases = [
        ['text of the program\'s own, as it is', 'a.cpp:1:2: runtime error: written by the program\n', null, {
            shown: 'a.cpp:1:2: runtime error: written by the program\n',
            read: 'a.cpp:1:2: runtime error: written by the program\n' }],
        ['a line in the program\'s file, worded where it is',
            'before\nmaskdemo.cpp:6:15: runtime error: overflow op="+" type="int" left="2147483647" right="1"\n',
            { line: 99, column: 9 }, {
                shown: 'before\nmaskdemo.cpp:6:15: runtime error: 2147483647 + 1 does not fit in an int\n',
                read: 'before\nmaskdemo.cpp:6:15: runtime error: overflow op="+" type="int" left="2147483647" '
                    + 'right="1"\n' }],
        ['a line in a header, at the program\'s place that the stack tells', `${header}\n`, { line: 14, column: 22 }, {
            shown: 'maskdemo.cpp:14:22: runtime error: index 5 is out of bounds for int[5]\n',
            read: 'maskdemo.cpp:14:22: runtime error: index type="int[5]" index="5"\n' }],
        ['a line in a header, where the stack tells nothing', `${header}\n`, null, {
            shown: 'include/c++/v1/array:220:12: runtime error: index 5 is out of bounds for int[5]\n',
            read: `${header}\n` }],
        ['a value with a quote and a backslash in it',
            'maskdemo.cpp:3:4: runtime error: null-pointer access="load" type="Pair<\\"a\\\\b\\">"\n', null, {
                shown: 'maskdemo.cpp:3:4: runtime error: a read of a Pair<"a\\b"> through a null pointer\n',
                read: 'maskdemo.cpp:3:4: runtime error: null-pointer access="load" type="Pair<\\"a\\\\b\\">"\n' }],
    ];
    for (const [what, text, place, seen] of cases) {
        it(`shows and reads ${what}`, () => {
            assert.deepEqual(errorsSeen(text, 'maskdemo.cpp', () => place), seen);
        });
    }
});
