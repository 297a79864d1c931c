// Exercises (web/exercise.js, web/exercise-runs.js, web/exercise-store.js):
// where a run's output first differs from the expected one and how that
// is said, a prediction marked line by line, an exercise read from a link
// and its name, the runs that check each input, and the exercises that
// the browser remembers as done.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { StopReason } from '../../web/editor-states.js';
import { LIMITS } from '../../web/limits.js';
import {
    checkOf, exerciseId, exerciseOf, exerciseParts, firstDifference, markTold, predictionMarks, shownLine,
} from '../../web/exercise.js';
import { checkingClient } from '../../web/exercise-runs.js';
import { DONE_KEY, DoneExercises } from '../../web/exercise-store.js';

describe('firstDifference and checkOf', () => {
    // [what, expected, printed, the difference, what the check says after "Not yet:"]
    const cases = [
        ['the same output', '8\n6\n', '8\n6\n', null, null],
        ['an empty output, as expected', '', '', null, null],
        ['a line that differs', '8\n6\n2\n', '8\n5\n2\n', { kind: 'line', line: 2, expected: '6', printed: '5', column: 1 },
            'line 2 differs: expected `6`, printed `5`.'],
        ['a line that differs further on', '5 + 3 = 8\n', '5 + 3 = 9\n',
            { kind: 'line', line: 1, expected: '5 + 3 = 8', printed: '5 + 3 = 9', column: 9 },
            'line 1 differs: expected `5 + 3 = 8`, printed `5 + 3 = 9`.'],
        ['a line empty where it should not be', 'a\nb\n', 'a\n\n', { kind: 'line', line: 2, expected: 'b', printed: '', column: 1 },
            'line 2 differs: expected `b`, printed an empty line.'],
        ['a space too many', '5 + 3\n', '5 +  3\n', { kind: 'spaces', line: 1, expected: '5 + 3', printed: '5 +  3', column: 5 },
            'line 1 differs in its spaces: expected `5␣+␣3`, printed `5␣+␣␣3` (␣ is a space, ⇥ a tab).'],
        ['a space at the end', 'x = 5\n', 'x = 5 \n', { kind: 'spaces', line: 1, expected: 'x = 5', printed: 'x = 5 ', column: 6 },
            'line 1 differs in its spaces: expected `x␣=␣5`, printed `x␣=␣5␣` (␣ is a space, ⇥ a tab).'],
        ['a tab for a space', 'a b\n', 'a\tb\n', { kind: 'spaces', line: 1, expected: 'a b', printed: 'a\tb', column: 2 },
            'line 1 differs in its spaces: expected `a␣b`, printed `a⇥b` (␣ is a space, ⇥ a tab).'],
        ['a missing space, as in cout << a << b', '5 3\n', '53\n', { kind: 'spaces', line: 1, expected: '5 3', printed: '53', column: 2 },
            'line 1 differs in its spaces: expected `5␣3`, printed `53` (␣ is a space, ⇥ a tab).'],
        ['a carriage return, which is no space', 'a\n', 'a\r\n', { kind: 'line', line: 1, expected: 'a', printed: 'a\r', column: 2 },
            'line 1 differs: expected `a`, printed `a␍`.'],
        ['a line missing', '8\n6\n', '8\n', { kind: 'missing', line: 2, expected: '6' },
            'the output ends before line 2, which is to be `6`.'],
        ['nothing printed', '8\n', '', { kind: 'missing', line: 1, expected: '8' },
            'the output ends before line 1, which is to be `8`.'],
        ['a line too many', '8\n', '8\n6\n', { kind: 'extra', line: 2, printed: '6' },
            'line 2, `6`, is one too many: the expected output ends before it.'],
        ['an empty line too many', '8\n', '8\n\n', { kind: 'extra', line: 2, printed: '' },
            'line 2, an empty line, is one too many: the expected output ends before it.'],
        ['the last line end missing', '8\n6\n', '8\n6', { kind: 'no-end', line: 2 },
            'line 2, the last, has no line end after it, and the expected output has one (`"\\n"` or `endl`).'],
        ['a last line end too many', '1', '1\n', { kind: 'end', line: 1 },
            'line 1, the last, has a line end after it, and the expected output has none.'],
    ];
    for (const [what, expected, printed, difference, told] of cases) {
        it(`tells ${what}`, () => {
            assert.deepEqual(firstDifference(expected, printed), difference);
            const check = checkOf(expected, { stdout: printed, stopped: null });
            assert.deepEqual(check, difference === null ? { right: true, told: 'Right: the output is the expected one.' }
                : { right: false, told: `Not yet: ${told}` });
        });
    }

    it('tells a program that was stopped not right, though it printed the expected output', () => {
        const stopped = 'Stopped: it ran for 5 s, the page\'s time limit.';
        assert.deepEqual(checkOf('8\n', { stdout: '8\n', stopped }), { right: false,
            told: 'Not yet: the program did not end by itself (Stopped: it ran for 5 s, the page\'s time limit).' });
        assert.match(checkOf('8\n6\n', { stdout: '8\n', stopped }).told, /\(Stopped: .*\)\. The output ends before line 2/);
    });
});

describe('shownLine', () => {
    const long = `${'a'.repeat(100)}X${'b'.repeat(100)}`;
    const cases = [
        ['a short line as it is', 'x = 5', 1, false, 'x = 5'],
        ['the part of a long line around the difference, cut at both ends', long, 101, false,
            `…${'a'.repeat(20)}X${'b'.repeat(39)}…`],
        ['a long line from its start when it differs early', long, 3, false, `${'a'.repeat(60)}…`],
        ['a long line up to its end when it differs late', long, 200, false, `…${'b'.repeat(60)}`],
        ['control characters as marks, and a backtick that would end the code', 'a\x1b[31m`b', 1, false, 'a␛[31mˋb'],
        ['spaces and tabs, when they are what differs', ' a\tb ', 1, true, '␣a⇥b␣'],
    ];
    for (const [what, text, column, spaces, shown] of cases) {
        it(`shows ${what}`, () => {
            assert.equal(shownLine(text, column, spaces), shown);
        });
    }
});

describe('predictionMarks', () => {
    const cases = [
        ['no prediction, which has no marks', '', '8\n6\n', []],
        ['blank lines alone, which are none', '\n \n', '8\n', []],
        ['every line as predicted, spaces at line ends and blank lines at the end aside', '8 \n6\n\n', '8\n6\n', [
            { line: 1, as: 'same', printed: '8', predicted: '8' },
            { line: 2, as: 'same', printed: '6', predicted: '6' }]],
        ['a line predicted otherwise, and one not predicted', '8\n5', '8\n6\n2\n', [
            { line: 1, as: 'same', printed: '8', predicted: '8' },
            { line: 2, as: 'other', printed: '6', predicted: '5' },
            { line: 3, as: 'other', printed: '2', predicted: undefined }]],
        ['lines predicted past the output', '8\n6\n2', '8\n', [
            { line: 1, as: 'same', printed: '8', predicted: '8' },
            { line: 2, as: 'unprinted', printed: undefined, predicted: '6' },
            { line: 3, as: 'unprinted', printed: undefined, predicted: '2' }]],
        ['a space inside a line, which counts', '5 3', '53', [
            { line: 1, as: 'other', printed: '53', predicted: '5 3' }]],
    ];
    for (const [what, predicted, printed, marks] of cases) {
        it(`marks ${what}`, () => {
            assert.deepEqual(predictionMarks(predicted, printed), marks);
        });
    }

    it('words each mark', () => {
        assert.deepEqual(predictionMarks('8\n5\n\n', '8\n6\n\n').map(markTold), [
            'Line 1, `8`: as you predicted.',
            'Line 2, `6`: not as you predicted (`5`).',
            'Line 3, an empty line: not as you predicted (you predicted no such line).',
        ]);
        assert.equal(markTold({ line: 4, as: 'unprinted', predicted: '2' }),
            'Line 4: you predicted `2`, and the program printed no such line.');
    });
});

describe('exerciseOf, exerciseParts and exerciseId', () => {
    const linked = { program: 'maskdemo', source: 'int main() {}\n', input: '', task: 'Print 5 << 1.',
        inputs: ['', '3\n'], outputs: ['10\n', '6\n'] };
    const exercise = { program: 'maskdemo', task: 'Print 5 << 1.', source: 'int main() {}\n',
        checks: [{ input: '', output: '10\n' }, { input: '3\n', output: '6\n' }], handedIn: false };

    it('read an exercise from a link\'s parts, and write it back into them', () => {
        assert.deepEqual(exerciseOf(linked), exercise);
        const { input, ...parts } = linked;
        assert.equal(input, '');
        assert.deepEqual(exerciseParts(exercise, linked.source), parts);
    });

    it('read a hand-in link: the exercise with the pupil\'s program', () => {
        const parts = exerciseParts(exercise, 'int main() { return 1; }\n', true);
        assert.equal(parts.handin, '1');
        assert.deepEqual(exerciseOf(parts), { ...exercise, source: 'int main() { return 1; }\n', handedIn: true });
    });

    it('find no exercise in a link without one, and a damaged one where inputs and outputs do not pair up', () => {
        assert.equal(exerciseOf({ program: 'maskdemo', source: 'x', input: '3' }), null);
        assert.deepEqual(exerciseOf({ ...linked, outputs: ['10\n'] }), { damaged: true });
        assert.deepEqual(exerciseOf({ program: 'maskdemo', source: 'x', input: '', task: 'Just read it.' }).checks, []);
    });

    it('refuse more inputs than the page checks, which a short link can carry by the thousand', () => {
        const many = (count) => ({ ...linked, inputs: Array(count).fill(''), outputs: Array(count).fill('') });
        assert.equal(exerciseOf(many(LIMITS.exerciseChecks)).checks.length, LIMITS.exerciseChecks);
        assert.deepEqual(exerciseOf(many(LIMITS.exerciseChecks + 1)), { damaged: true, tooMany: true });
    });

    it('name an exercise the same whatever program is handed in for it, and apart from any other', () => {
        const id = exerciseId(exercise);
        assert.match(id, /^[0-9a-f]{14}$/);
        assert.equal(exerciseId({ ...exercise, source: 'other', handedIn: true }), id);
        const others = [
            { ...exercise, program: 'arithdemo' },
            { ...exercise, task: 'Print 5 << 2.' },
            { ...exercise, checks: [exercise.checks[0]] },
            { ...exercise, checks: [{ input: '', output: '10' }, exercise.checks[1]] },
            { ...exercise, checks: [exercise.checks[1], exercise.checks[0]] },
        ];
        assert.equal(new Set([id, ...others.map(exerciseId)]).size, others.length + 1);
    });
});

describe('checkingClient', () => {
    const PROGRAM = Uint8Array.from([0, 97, 115, 109]);
    // A stand-in for compiler-client.js's runCompiled: it takes the bytes
    // as a worker does (detaching them), prints input doubled, and ends as
    // `endFor(input)` says, or waits for Stop when that is 'wait'.
    function standIn(endFor = () => ({ status: 0 })) {
        const runs = [];
        return {
            runs,
            other: () => 'kept',
            runCompiled: ({ bytes, input, onWrite, setStop }) => {
                assert.equal(bytes.byteLength, 4, 'a run was given bytes already taken');
                structuredClone(bytes, { transfer: [bytes.buffer] });
                runs.push(input);
                onWrite({ fd: 1, text: input + input, line: null });
                onWrite({ fd: 2, text: 'e', line: null });
                const end = endFor(input);
                return new Promise((resolve) => {
                    setStop(() => resolve({ stopped: StopReason.STOP }));
                    if (end !== 'wait') {
                        resolve(end);
                    }
                });
            },
        };
    }
    const request = (input, stops = []) => ({ bytes: PROGRAM.slice(), ranges: [], name: 'maskdemo', input,
        onWrite: () => {}, setStop: (stop) => stops.push(stop) });

    it('runs the box\'s input, shown, then each other input of the exercise, and gives every run', async () => {
        const client = standIn((input) => (input === 'b' ? { stopped: StopReason.TIME } : { status: 0 }));
        let taken;
        const checked = checkingClient(client, () => ({ inputs: ['a', 'b', 'c'], take: (runs) => { taken = runs; } }));
        const shown = [];
        const end = await checked.runCompiled({ ...request('a'), onWrite: (write) => shown.push(write.text) });
        assert.deepEqual(end, { status: 0 });
        assert.equal(checked.other(), 'kept');
        // The box's input is run once, for itself and its check, and a run
        // stopped by its time limit leaves the others to run.
        assert.deepEqual(client.runs, ['a', 'b', 'c']);
        assert.deepEqual(shown, ['aa', 'e']);
        assert.deepEqual(taken, [
            { input: 'a', stdout: 'aa', stderr: 'e', end: { status: 0 } },
            { input: 'b', stdout: 'bb', stderr: 'e', end: { stopped: StopReason.TIME } },
            { input: 'c', stdout: 'cc', stderr: 'e', end: { status: 0 } },
        ]);
    });

    it('runs the box\'s input first when it is none of the exercise\'s', async () => {
        const client = standIn();
        let taken;
        const checked = checkingClient(client, () => ({ inputs: ['a'], take: (runs) => { taken = runs; } }));
        await checked.runCompiled(request('mine'));
        assert.deepEqual(client.runs, ['mine', 'a']);
        assert.deepEqual(taken.map(({ input }) => input), ['a']);
    });

    it('ends every run at Stop, and tells no check', async () => {
        const client = standIn((input) => (input === 'b' ? 'wait' : { status: 0 }));
        let taken = 'none';
        const stops = [];
        const checked = checkingClient(client, () => ({ inputs: ['a', 'b', 'c'], take: (runs) => { taken = runs; } }));
        const running = checked.runCompiled(request('a', stops));
        await new Promise((resolve) => setImmediate(resolve));
        assert.deepEqual(client.runs, ['a', 'b']);
        stops.at(-1)();
        assert.deepEqual(await running, { status: 0 });
        assert.deepEqual(client.runs, ['a', 'b']);
        assert.equal(taken, null);
    });

    it('runs as the client does when there is no exercise', async () => {
        const client = standIn();
        assert.deepEqual(await checkingClient(client, () => null).runCompiled(request('a')), { status: 0 });
        assert.deepEqual(client.runs, ['a']);
    });
});

describe('DoneExercises', () => {
    // A Storage of a Map, which `fail` makes throw on every write.
    function storage(kept = {}, fail = false) {
        const items = new Map(Object.entries(kept));
        return {
            items,
            getItem: (key) => items.get(key) ?? null,
            setItem: (key, value) => {
                if (fail) {
                    throw new Error('QuotaExceededError');
                }
                items.set(key, value);
            },
        };
    }

    it('remembers an exercise done, with the day it was first done', () => {
        const kept = storage();
        const done = new DoneExercises(kept);
        assert.equal(done.doneOn('abc'), null);
        done.add('abc', '2025-01-04');
        done.add('abc', '2025-02-01');
        done.add('def', '2025-02-01');
        assert.equal(new DoneExercises(kept).doneOn('abc'), '2025-01-04');
        assert.deepEqual(JSON.parse(kept.items.get(DONE_KEY)), { abc: '2025-01-04', def: '2025-02-01' });
    });

    const broken = [
        ['no storage at all', null],
        ['a storage that takes nothing', storage({}, true)],
        ['a kept value that is no JSON', storage({ [DONE_KEY]: '{"abc":' })],
        ['a kept value that is a list', storage({ [DONE_KEY]: '["abc"]' })],
        ['a kept day that is no text', storage({ [DONE_KEY]: '{"abc":1}' })],
    ];
    for (const [what, given] of broken) {
        it(`remembers nothing, and does not fail, with ${what}`, () => {
            const done = new DoneExercises(given);
            assert.equal(done.doneOn('abc'), null);
            done.add('def', '2025-01-04');
            assert.equal(done.doneOn('abc'), null);
        });
    }
});
