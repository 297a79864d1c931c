// web/statements.js: splitSource, which cuts a C++ source into its output
// statements, its comments and the code between them.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, it } from 'node:test';
import { splitSource } from '../../web/statements.js';

// Each case: a source and its pieces, as [kind, text], 'code' left out as
// what lies between.
const cases = [
    ['a statement', 'int a;\nstd::cout << a << "\\n";\n',
        [['statement', 'std::cout << a << "\\n";']]],
    ['no space before <<, and a line end after it', 'std::cout<<\n    1;',
        [['statement', 'std::cout<<\n    1;']]],
    ['a semicolon in a string and in a character', 'std::cout << ";" << \';\' << 2;',
        [['statement', 'std::cout << ";" << \';\' << 2;']]],
    ['an escaped quote in a string', 'std::cout << "a\\";b" << 3; x;',
        [['statement', 'std::cout << "a\\";b" << 3;']]],
    ['a comment inside a statement', 'std::cout << 1 /* ; */ << 2; // ;\n',
        [['statement', 'std::cout << 1 /* ; */ << 2;'], ['comment', '// ;']]],
    ['a line comment that names an output statement', '// std::cout << b1 && b2;\nx;',
        [['comment', '// std::cout << b1 && b2;']]],
    ['a block comment, and one left open', '/* std::cout << 1; */ y; /* std::cout << 2;',
        [['comment', '/* std::cout << 1; */'], ['comment', '/* std::cout << 2;']]],
    ['a digit separator, which is no character literal', "int n = 1'000;\nstd::cout << n;",
        [['statement', 'std::cout << n;']]],
    ['a string that holds an output statement', 'puts("std::cout << 1;");', []],
    ['a longer name that ends in std::cout', 'my::std::cout << 1; xstd::cout << 2;', []],
    ['std::cout without <<', 'std::cout.flush();', []],
    ['a statement that the source ends in, unended', 'std::cout << 1',
        [['statement', 'std::cout << 1']]],
];

describe('splitSource', () => {
    for (const [what, source, expected] of cases) {
        it(`finds ${what}`, () => {
            const pieces = splitSource(source);
            assert.equal(pieces.map((piece) => piece.text).join(''), source);
            assert.deepEqual(pieces.filter((piece) => piece.kind !== 'code')
                .map((piece) => [piece.kind, piece.text]), expected);
        });
    }

    // The page pairs the nth output line of a lesson program with its nth
    // output statement, which holds for the programs as written.
    for (const program of ['arithdemo', 'truthdemo', 'maskdemo']) {
        it(`finds one statement for each output line of ${program}`, () => {
            const source = readFileSync(new URL(`../../${program}/${program}.cpp`, import.meta.url), 'utf8');
            const output = readFileSync(new URL(`../expected/${program}.txt`, import.meta.url), 'utf8');
            const pieces = splitSource(source);
            assert.equal(pieces.map((piece) => piece.text).join(''), source);
            const statements = pieces.filter((piece) => piece.kind === 'statement');
            assert.equal(statements.length, output.replace(/\n$/, '').split('\n').length);
            for (const { text } of statements) {
                assert.match(text, /^std::cout\s*<<[^]*;$/);
            }
        });
    }
});
