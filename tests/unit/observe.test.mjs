// web/observe.js: the writes of the output with the lines that wrote
// them, and which statements wrote each output line. (writerFinder reads the engine's stack, which only a
// browser test can set up.)

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { Writes, writers } from '../../web/observe.js';

describe('Writes', () => {
    it('joins a piece to the last one when it comes from the same line, and keeps no empty one', () => {
        const writes = new Writes();
        for (const [text, line] of [['a', 3], [' = 1', 3], ['\n', 3], ['b', 4], ['', 5], ['\n', 4], ['c', null]]) {
            writes.add(text, line);
        }
        assert.deepEqual(writes.list, [
            { text: 'a = 1\n', line: 3 }, { text: 'b\n', line: 4 }, { text: 'c', line: null },
        ]);
        assert.equal(writes.blind, false);
    });

    it('is blind once a write came with no line that it could tell', () => {
        const writes = new Writes();
        writes.add('a', 3);
        writes.add('b', undefined);
        assert.equal(writes.blind, true);
        assert.deepEqual(writes.list, [{ text: 'a', line: 3 }, { text: 'b', line: undefined }]);
    });
});

describe('writers', () => {
    // Statements 0 and 1 on lines 3 and 5 to 7, and 2 and 3 both on line 9.
    const spans = [[3, 3], [5, 7], [9, 9], [9, 9]];
    const cases = [
        ['one line from each statement', [['a\n', 3], ['b\n', 6]], [[0], [1], []]],
        ['a line written by two statements', [['a', 3], ['b\n', 5]], [[0, 1], []]],
        ['line ends that another statement wrote', [['a', 3], ['\nb', 6], ['\n', 3]],
            [[0, 1], [1, 0], []]],
        ['a line of two statements on one source line', [['x\n', 9]], [[2, 3], []]],
        ['a write from outside every statement', [['a', 1], ['\n', null]], [[], []]],
        ['output that ends without a line end', [['a\nb', 3]], [[0], [0]]],
        ['a line end alone', [['\n', 5]], [[1], []]],
        ['no output', [], [[]]],
    ];
    for (const [what, list, expected] of cases) {
        it(`pairs ${what}`, () => {
            const writes = list.map(([text, line]) => ({ text, line }));
            assert.deepEqual(writers(writes, spans), expected);
        });
    }
});
