// The pieces of the editor that need no browser (web/compiler-client.js,
// web/edit-box.js, web/editor.js): counting and finding lines, the limit
// of a source, the gutter's runs of numbers, the quarters of the download
// that the status line tells, what the page says of a program's
// standard input, its lines counted as a program reading them line by
// line would, and the input that a link brought with carriage returns.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { lineCount, quarters, tooLong } from '../../web/compiler-client.js';
import { gutterRuns, inBox, keptInput, lineStart } from '../../web/edit-box.js';
import { inputSummary } from '../../web/editor.js';

describe('lines', () => {
    it('are counted and found as the textarea has them', () => {
        const text = 'one\n\nthree\n';
        assert.equal(lineCount(text), 4);
        assert.equal(lineCount(''), 1);
        assert.deepEqual([1, 2, 3, 4, 5].map((line) => lineStart(text, line)), [0, 4, 5, 11, 11]);
    });
});

describe('tooLong', () => {
    // A line end ends a line and begins none, as a compiler counts lines.
    const cases = [
        ['10,000 lines, the last ended by a line end', 'x\n'.repeat(10000), null],
        ['10,000 lines, the last without a line end', `${'x\n'.repeat(9999)}x`, null],
        ['10,000 empty lines', '\n'.repeat(10000), null],
        ['10,001 lines', `${'x\n'.repeat(10000)}x`, 'a.cpp has 10,001 lines'],
        ['10,001 empty lines', '\n'.repeat(10001), 'a.cpp has 10,001 lines'],
        ['70,000 empty lines', '\n'.repeat(70000), 'a.cpp has 70,000 lines'],
        ['256 KiB on one line', 'x'.repeat(256 * 1024), null],
        ['a byte past 256 KiB, in a two-byte character', `${'x'.repeat(256 * 1024 - 1)}é`, 'a.cpp has more than 256 KiB'],
    ];
    for (const [what, text, starts] of cases) {
        it(`tells ${what} ${starts ? 'too long' : 'within the limit'}`, () => {
            const told = tooLong(text, 'a.cpp');
            if (starts === null) {
                assert.equal(told, null);
            } else {
                assert.ok(told.startsWith(starts), told);
                assert.ok(told.endsWith('at most 10,000 lines and 256 KiB.'), told);
            }
        });
    }
});

describe('inBox and keptInput', () => {
    // A link's input with carriage returns, as the text box shows it.
    const brought = 'a\rb\r\nc\n';
    it('turn carriage returns into line ends as a text box does', () => {
        assert.equal(inBox(brought), 'a\nb\nc\n');
    });

    const cases = [
        ['the input as it was brought, while the box holds it unchanged', inBox(brought), brought, brought],
        ['what the box holds, once it is changed', 'a\nb\nc\nd', brought, 'a\nb\nc\nd'],
        ['what the box holds, when no link brought an input', 'x\n', null, 'x\n'],
    ];
    for (const [what, shown, given, run] of cases) {
        it(`run ${what}`, () => {
            assert.equal(keptInput(shown, given), run);
        });
    }
});

describe('gutterRuns', () => {
    it('gives the numbers in runs of text, a marked line alone', () => {
        const runs = gutterRuns(5, new Map([[1, 'error'], [4, 'warning'], [9, 'error']]));
        assert.deepEqual(runs, [
            { text: '1', line: 1, kind: 'error' },
            { text: '\n2\n3\n' },
            { text: '4', line: 4, kind: 'warning' },
            { text: '\n5\n' },
        ]);
    });

    it('makes one run of 70,000 lines, whose text numbers them all', () => {
        const runs = gutterRuns(70000, new Map());
        assert.equal(runs.length, 1);
        const numbers = runs[0].text.split('\n');
        assert.deepEqual([numbers.length, numbers[0], numbers[69999], numbers[70000]], [70001, '1', '70000', '']);
    });
});

describe('quarters', () => {
    it('counts whole quarters of the download, none of nothing', () => {
        const total = 34e6;
        assert.deepEqual([0, total / 4 - 1, total / 4, total / 2, total - 1, total, total + 5]
            .map((done) => quarters(done, total)), [0, 0, 1, 2, 3, 4, 4]);
        assert.equal(quarters(0, 0), 0);
    });
});

describe('inputSummary', () => {
    const cases = [
        ['', null],
        ['\n', '1 line, 1 byte'],
        ['3 4', '1 line, 3 bytes'],
        ['3 4\nhello\n', '2 lines, 10 bytes'],
        ['3 4\nhello', '2 lines, 9 bytes'],
        ['é\n\n', '2 lines, 4 bytes'],
    ];
    for (const [input, summary] of cases) {
        it(`says ${JSON.stringify(summary)} of ${JSON.stringify(input)}`, () => {
            assert.equal(inputSummary(input), summary);
        });
    }
});
