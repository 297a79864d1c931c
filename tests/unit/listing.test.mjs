// web/listing.js: listingLines, the lines of a source as the page lists
// them.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { listingLines } from '../../web/listing.js';

const SOURCE = [
    '#include <iostream>',
    'int main()',
    '{',
    '    /* two',
    '       lines */ int a = 1;',
    '    std::cout << "a = "',
    '              << a << "\\n"; // after',
    '',
    '  std::cout << 2 << std::endl;',
    '}',
].join('\n');

// A line as [indent, ends, its pieces as [kind, text]].
const shown = ({ indent, ends, pieces }) => [indent, ends, pieces.map(({ kind, text }) => [kind, text])];

describe('listingLines', () => {
    it('cuts the source into lines, but for a statement, which stays whole', () => {
        const { lines, statements } = listingLines(SOURCE);
        assert.deepEqual(lines.map(shown), [
            [0, false, [['code', '#include <iostream>\n']]],
            [0, false, [['code', 'int main()\n']]],
            [0, false, [['code', '{\n']]],
            [4, false, [['code', '    '], ['comment', '/* two\n']]],
            [7, false, [['comment', '       lines */'], ['code', ' int a = 1;\n']]],
            [4, true, [['code', '    '], ['statement', 'std::cout << "a = "\n              << a << "\\n";'],
                ['code', ' '], ['comment', '// after'], ['code', '\n']]],
            [0, false, [['code', '\n']]],
            [2, true, [['code', '  '], ['statement', 'std::cout << 2 << std::endl;'], ['code', '\n']]],
            [0, false, [['code', '}']]],
        ]);
        assert.equal(statements, 2);
    });

    it('names each statement by the line that it begins on and its text on one line', () => {
        const names = listingLines(SOURCE).lines.flatMap(({ pieces }) => pieces)
            .filter(({ kind }) => kind === 'statement').map(({ name }) => name);
        assert.deepEqual(names, [
            'line 6: std::cout << "a = " << a << "\\n";',
            'line 9: std::cout << 2 << std::endl;',
        ]);
    });

    // Whether the last statement, as far as its text tells, ends its
    // output line.
    const endings = [
        ['std::cout << 1 << "\\n";', true],
        ["std::cout << 1 << '\\n';", true],
        ['std::cout << 1 << std::endl ;', true],
        ['std::cout << "\\n" << 1;', false],
        ['std::cout << "\\n";\nstd::cout << 1;', false],
        ['std::cout << 1;\nstd::cout << "\\n";', true],
        ['int a;', false],
    ];
    for (const [source, lineEnd] of endings) {
        it(`tells that ${JSON.stringify(source)} ${lineEnd ? 'ends' : 'does not end'} its output line`, () => {
            assert.equal(listingLines(source).lineEnd, lineEnd);
        });
    }

    it('lists nothing of an empty source', () => {
        assert.deepEqual(listingLines(''), { lines: [], statements: 0, lineEnd: false });
    });
});
