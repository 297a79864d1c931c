// web/statements.js: splitSource, which cuts a C++ source into its output
// statements, its comments and the code between them, and marks too the
// statements that a run saw writing from the lines given; and
// statementLines, the source lines that each statement spans.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, it } from 'node:test';
import { splitSource, statementLines } from '../../web/statements.js';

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
    ['no statement in a #define, continued or not', '#define A std::cout << 1\n#define B \\\n  std::cout <<\nx;\n',
        []],
    ['a statement after an # that is no directive\'s', 'x = y # std::cout << 1;', [['statement', 'std::cout << 1;']]],
];

// Each case: a source, the lines that a run saw writing, and the
// statements then, the output statements among them.
const written = [
    ['cout after using namespace std, over two lines', 'using namespace std;\nint main() {\n    cout << 1\n         << 2;\n}\n',
        [4], ['cout << 1\n         << 2;']],
    ['printf, and a comment after it', 'int main() {\n    printf("%d;", 1); // {\n}\n', [2], ['printf("%d;", 1);']],
    ['two statements on a line', 'int main() {\n    puts("a"); putchar(98);\n}\n', [2], ['puts("a");', 'putchar(98);']],
    ['a macro\'s use, not its #define', '#define SHOW(x) std::cout << x;\nint main() {\n    SHOW(1)\n    SHOW(2);\n}\n',
        [3], ['SHOW(1)\n    SHOW(2);']],
    ['a statement in a function of the program\'s, not its call', 'void show(int x) { printf("%d", x); }\n'
        + 'int main() {\n    for (int i = 0; i < 2; i++) show(i);\n}\n', [1], ['printf("%d", x);']],
    ['a lambda\'s statement, within the call that holds it', 'int main() {\n    each([](int x) {\n        puts("x");\n    });\n}\n',
        [3], ['each([](int x) {\n        puts("x");\n    });']],
    ['a list of values, which is no block', 'int main() {\n    int a[] = {1, 2}; std::cout << a[0];\n}\n',
        [2], ['int a[] = {1, 2};', 'std::cout << a[0];']],
    ['a line in no statement, which stands for one', 'int main() {\n    Noisy n;\n  }  \n', [3], ['}']],
    ['an output statement that did not run, still marked', 'int main() {\n    if (0) std::cout << 1;\n    puts("2");\n}\n',
        [3], ['std::cout << 1;', 'puts("2");']],
    ['an output statement within one that wrote, taken as one', 'int main() {\n    if (1) std::cout << 1;\n}\n',
        [2], ['if (1) std::cout << 1;']],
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

    for (const [what, source, lines, expected] of written) {
        it(`marks ${what}`, () => {
            const pieces = splitSource(source, lines);
            assert.equal(pieces.map((piece) => piece.text).join(''), source);
            assert.deepEqual(pieces.filter((piece) => piece.kind === 'statement').map((piece) => piece.text), expected);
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

describe('statementLines', () => {
    it('gives the first and last line of each statement', () => {
        const source = '// one\n/* two\n three */ std::cout << 1;\n\nstd::cout\n  << 2\n  << 3;\nint a; std::cout << a;\n';
        assert.deepEqual(statementLines(splitSource(source)), [[3, 3], [5, 7], [8, 8]]);
    });
});
