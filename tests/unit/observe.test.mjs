// web/observe.js: the pieces of the output with the lines that wrote
// them, the lines of the statements, and which statements wrote each
// output line. (writerFinder reads the engine's stack, which only a
// browser test can set up.)

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { Pieces, statementLines, writers } from '../../web/observe.js';
import { splitSource } from '../../web/statements.js';

describe('Pieces', () => {
    it('joins a piece to the last one when it comes from the same line, and keeps no empty one', () => {
        const pieces = new Pieces();
        for (const [text, line] of [['a', 3], [' = 1', 3], ['\n', 3], ['b', 4], ['', 5], ['\n', 4], ['c', null]]) {
            pieces.add(text, line);
        }
        assert.deepEqual(pieces.list, [
            { text: 'a = 1\n', line: 3 }, { text: 'b\n', line: 4 }, { text: 'c', line: null },
        ]);
        assert.equal(pieces.blind, false);
    });

    it('is blind once a write came with no line that it could tell', () => {
        const pieces = new Pieces();
        pieces.add('a', 3);
        pieces.add('b', undefined);
        assert.equal(pieces.blind, true);
        assert.deepEqual(pieces.list, [{ text: 'a', line: 3 }, { text: 'b', line: undefined }]);
    });
});

describe('statementLines', () => {
    it('gives the first and last line of each statement', () => {
        const source = '// one\n/* two\n three */ std::cout << 1;\n\nstd::cout\n  << 2\n  << 3;\nint a; std::cout << a;\n';
        assert.deepEqual(statementLines(splitSource(source)), [[3, 3], [5, 7], [8, 8]]);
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
            const pieces = list.map(([text, line]) => ({ text, line }));
            assert.deepEqual(writers(pieces, spans), expected);
        });
    }
});
