// An exercise, as a link carries it (share-link.js's parts task, inputs,
// outputs and handin): a task in plain text, a starting program, and the
// output that the program is to print for each of one or more standard
// inputs. Here is what it is as data: read from a link and written into
// one, how a run's output first differs from the expected one, how a
// pupil's prediction compares with what the program printed, line by
// line, and the name that the browser remembers a done exercise by. No
// part of the page is in it: exercise-view.js shows it.

import { marked } from './controls.js';
import { LIMITS } from './limits.js';
import { wordsMarked } from './messages.js';

// The exercise that the link `linked` (linkedSource of share-link.js)
// carries: { program, task, source, checks: [{ input, output }],
// handedIn, std }, std the C++ standard where the link names one; or
// null for a link that carries none; or { damaged: true } when its inputs
// and expected outputs do not pair up, with tooMany when there are more
// of them than LIMITS.exerciseChecks. A hand-in link is an exercise with
// the pupil's program for its source.
export function exerciseOf(linked) {
    const { program, source, task = '', inputs = [], outputs = [], handin, std } = linked;
    if (task === '' && inputs.length === 0 && outputs.length === 0) {
        return null;
    }
    if (inputs.length !== outputs.length) {
        return { damaged: true };
    }
    if (inputs.length > LIMITS.exerciseChecks) {
        return { damaged: true, tooMany: true };
    }
    const checks = inputs.map((input, n) => ({ input, output: outputs[n] }));
    return { program, task, source, checks, handedIn: handin === '1', ...(std ? { std } : {}) };
}

// The parts of a link (share-link.js's linkTo) that carry `exercise` with
// `source` as its program: the pupil's own, in a hand-in link; and the
// C++ standard `std` that it is compiled in, where one is given.
export function exerciseParts({ program, task, checks }, source, handedIn = false, std = undefined) {
    return {
        program,
        source,
        ...(std ? { std } : {}),
        task,
        inputs: checks.map(({ input }) => input),
        outputs: checks.map(({ output }) => output),
        ...(handedIn ? { handin: '1' } : {}),
    };
}

// The name that the browser remembers `exercise` by once it is done: a
// hash of its program's name, its task and its checks, whatever program
// the pupil wrote for it, so that the exercise and its hand-in link are
// one. Not a secret, only a short name: 53 bits, as 14 hexadecimal digits.
export function exerciseId({ program, task, checks }) {
    const text = JSON.stringify([program, task, checks.map(({ input, output }) => [input, output])]);
    let a = 0xdeadbeef;
    let b = 0x41c6ce57;
    for (let n = 0; n < text.length; n++) {
        const code = text.charCodeAt(n);
        a = Math.imul(a ^ code, 2654435761);
        b = Math.imul(b ^ code, 1597334677);
    }
    a = Math.imul(a ^ (a >>> 16), 2246822507) ^ Math.imul(b ^ (b >>> 13), 3266489909);
    b = Math.imul(b ^ (b >>> 16), 2246822507) ^ Math.imul(a ^ (a >>> 13), 3266489909);
    return (2 ** 32 * (b & 0x1fffff) + (a >>> 0)).toString(16).padStart(14, '0');
}

// The lines of an output, `text`, without their line ends, and whether
// its last line has one; an empty output has no lines.
export function outputLines(text) {
    const lines = text.split('\n');
    const ended = lines[lines.length - 1] === '';
    if (ended) {
        lines.pop();
    }
    return { lines, ended };
}

// Where the output `printed` first differs from `expected`, or null when
// it is the same: { kind, line, ... }, the line numbered from 1, of the
// kinds
//   'line'      line `line` differs: { expected, printed, column }
//   'spaces'    it differs in its spaces and tabs alone: the same
//   'missing'   the output ends before line `line`: { expected }
//   'extra'     line `line` is past the expected output's end: { printed }
//   'no-end'    the last line, `line`, has no line end, but should
//   'end'       the last line, `line`, has a line end, but should not.
export function firstDifference(expected, printed) {
    const want = outputLines(expected);
    const got = outputLines(printed);
    const count = Math.max(want.lines.length, got.lines.length);
    for (let n = 0; n < count; n++) {
        const [a, b] = [want.lines[n], got.lines[n]];
        if (b === undefined) {
            return { kind: 'missing', line: n + 1, expected: a };
        }
        if (a === undefined) {
            return { kind: 'extra', line: n + 1, printed: b };
        }
        if (a !== b) {
            const spaces = a.replace(/[ \t]/g, '') === b.replace(/[ \t]/g, '');
            let column = 0;
            while (a[column] === b[column]) {
                column += 1;
            }
            return { kind: spaces ? 'spaces' : 'line', line: n + 1, expected: a, printed: b, column: column + 1 };
        }
    }
    if (want.ended !== got.ended && count > 0) {
        return { kind: want.ended ? 'no-end' : 'end', line: count };
    }
    return null;
}

// How much of a long line a sentence shows, around the place where it
// differs.
const SHOWN = 60;
const BEFORE = 20;

// A line of output as a sentence shows it, as code: the part of a long
// line around `column`, cut with "…"; its control characters as marks
// (controls.js), its spaces and tabs too (as ␣ and ⇥) when `spaces`; and
// a backtick, which would end the code, as ˋ.
export function shownLine(text, column = 1, spaces = false) {
    const from = text.length <= SHOWN ? 0 : Math.max(0, Math.min(column - 1 - BEFORE, text.length - SHOWN));
    const part = text.slice(from, from + SHOWN);
    let shown = marked(part).replaceAll('`', '\u02cb');
    if (spaces) {
        shown = shown.replaceAll(' ', '\u2423').replaceAll('\t', '\u21e5');
    }
    return `${from > 0 ? '…' : ''}${shown}${from + SHOWN < text.length ? '…' : ''}`;
}

// What a check says of one run: { right, told }, told a sentence with its
// code between backticks (render.js's wordsNodes shows it). `run` is {
// stdout, stopped }, stopped the words for why the program was stopped
// (run-program.js's stoppedText), or null when it ended by itself: a
// program that was stopped is not right, whatever it printed before.
export function checkOf(expected, { stdout, stopped }) {
    const difference = firstDifference(expected, stdout);
    const told = difference === null ? [] : [differenceTold(difference)];
    if (stopped) {
        told.unshift(wordsMarked('checkStopped', { told: stopped }));
    }
    if (told.length === 0) {
        return { right: true, told: wordsMarked('checkRight') };
    }
    // Each sentence after the first begins with a capital.
    const sentences = told.map((sentence, n) => (n === 0 ? sentence : sentence[0].toUpperCase() + sentence.slice(1)));
    return { right: false, told: [wordsMarked('checkNotYet'), ...sentences].join(' ') };
}

// The sentence for a difference of firstDifference.
export function differenceTold({ kind, line, expected, printed, column }) {
    const spaces = kind === 'spaces';
    return wordsMarked(DIFFERENCE_WORDS[kind], {
        line,
        expected: expected === undefined ? undefined : shownLine(expected, column, spaces),
        printed: printed === undefined ? undefined : shownLine(printed, column, spaces),
    });
}

const DIFFERENCE_WORDS = {
    line: 'checkLineDiffers',
    spaces: 'checkSpacesDiffer',
    missing: 'checkLineMissing',
    extra: 'checkLineExtra',
    'no-end': 'checkNoLineEnd',
    end: 'checkLineEnd',
};

// Each line that the program printed, `printed`, beside the pupil's
// prediction of it, `predicted`: [{ line, as, printed, predicted }], `as`
// 'same' for a line as predicted, 'other' for one predicted otherwise or
// not at all (predicted undefined), and after them 'unprinted' for each
// line predicted past the output's end (printed undefined). A text box
// hides spaces at a line's end, and blank lines at the prediction's end,
// so neither counts; an empty prediction is none, and has no marks.
export function predictionMarks(predicted, printed) {
    const guessed = predicted.replace(/\s+$/, '');
    if (guessed === '') {
        return [];
    }
    const guesses = guessed.split('\n').map((line) => line.trimEnd());
    const { lines } = outputLines(printed);
    const marks = lines.map((text, n) => ({
        line: n + 1,
        as: guesses[n] === text.trimEnd() ? 'same' : 'other',
        printed: text,
        predicted: guesses[n],
    }));
    for (let n = lines.length; n < guesses.length; n++) {
        marks.push({ line: n + 1, as: 'unprinted', printed: undefined, predicted: guesses[n] });
    }
    return marks;
}

// The sentence for a mark of predictionMarks.
export function markTold({ line, as, printed, predicted }) {
    const shown = (text) => (text === undefined ? undefined : shownLine(text));
    return wordsMarked(MARK_WORDS[as], { line, printed: shown(printed), predicted: shown(predicted) });
}

const MARK_WORDS = {
    same: 'predictedSame',
    other: 'predictedOther',
    unprinted: 'predictedUnprinted',
};
