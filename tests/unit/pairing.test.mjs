// web/render.js's pairing: which output line goes with which statement,
// as the page shows it, by what the browser saw or, where it saw
// nothing, by count; and never by count when the counts differ or the
// program was changed in a browser that cannot tell, which is said in a
// note, not as a problem.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pairedNoneWhy, pairing } from '../../web/render.js';

describe('pairing', () => {
    // [what, statements, lines, the run, what is paired]
    const cases = [
        ['as seen, a line of two statements and a line of none', 3, 3,
            { byWriter: [[0], [1, 2], []] }, [[0], [1, 2], []]],
        ['as seen, though the counts differ', 2, 3, { byWriter: [[0], [0], [1]] }, [[0], [0], [1]]],
        ['as seen, a line past what was seen', 1, 2, { byWriter: [[0]] }, [[0], []]],
        ['by count, the lesson\'s program in a browser that cannot tell', 3, 3,
            { byWriter: null, blind: true, edited: false }, [[0], [1], [2]]],
        ['by count, a program without a line table', 2, 2, { byWriter: null, blind: false }, [[0], [1]]],
        ['none: the counts differ', 3, 2, { byWriter: null, blind: true, edited: false }, null],
        ['none: more lines than statements', 2, 3, { byWriter: null, blind: false }, null],
        ['none: a changed program in a browser that cannot tell', 3, 3,
            { byWriter: null, blind: true, edited: true }, null],
        ['nothing of no output', 2, 0, { byWriter: [[]] }, []],
    ];
    for (const [what, statements, lines, result, paired] of cases) {
        it(`pairs ${what}`, () => {
            assert.deepEqual(pairing(statements, lines, result), paired);
        });
    }
});

describe('pairedNoneWhy', () => {
    // A changed program in WebKit, which cannot tell, is told of in a
    // note, as no one's fault; counts that differ are a problem.
    const cases = [
        ['a changed program in a browser that cannot tell', 3, 3, { blind: true, edited: true },
            { key: 'pairedNoneBlind', fault: false }],
        ['counts that differ in a browser that cannot tell', 3, 2, { blind: true, edited: false },
            { key: 'pairedNoneCounts', fault: true }],
        ['counts that differ in a program without a line table', 2, 3, { blind: false, edited: true },
            { key: 'pairedNoneCounts', fault: true }],
    ];
    for (const [what, statements, lines, result, told] of cases) {
        it(`tells of ${what} as ${told.fault ? 'a problem' : 'a note'}`, () => {
            const { key, fault } = pairedNoneWhy('p', statements, lines, result);
            assert.deepEqual({ key, fault }, told);
        });
    }
});
