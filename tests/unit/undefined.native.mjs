// web/undefined.cpp compiled for this machine with its clang++, which
// checks a program with the page's own -fsanitize flags (those of
// web/compiler/prepare.mjs's `checks` that it knows): each small program
// below does one thing whose behaviour is undefined, and must stop there
// with the line that undefined.cpp writes, which the page words as the
// case says (run-program.js's errorsSeen).
//
//   node undefined.native.mjs CLANG++
//
// Exits 77 without clang++; a case that needs a flag that this clang++
// does not know is skipped, and says so.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, describe, it } from 'node:test';
import { errorsSeen } from '../../web/run-program.js';

const clang = process.argv[2];
if (!clang || !existsSync(clang)) {
    console.log('SKIP: clang++ is not installed (Debian package clang)');
    process.exit(77);
}
const web = new URL('../../web/', import.meta.url);

// The page's checks, as prepare.mjs lists them, and those of them that
// this clang++ takes.
// A flag may be written in pieces, 'a' + 'b'.
const listed = readFileSync(new URL('compiler/prepare.mjs', web), 'utf8').match(/\nconst checks = \[([^\]]*)\]/);
const checks = [...listed[1].replace(/'\s*\+\s*'/g, '').matchAll(/'([^']*)'/g)].map(([, flag]) => flag);
const known = checks.filter((flag) => spawnSync(clang, ['-x', 'c++', '-fsyntax-only', flag, '-'],
    { input: '' }).status === 0);

// Each case: what the program does, its code (one line, in a case of
// main's switch, with `one` a volatile 1), what undefined.cpp writes of it
// after "runtime error: ", what the page shows there, and the flags that
// it needs beyond the -fsanitize ones. The line is the case's own, or,
// given last, the number of the line of FUNCTIONS (counted from 1) whose
// function stops.
const FUNCTIONS = [
    'struct Box { int n; int get() { return n; } };',
    'int noReturn(int x) { if (x) { return 1; } }',
];
const cases = [
    ['a signed sum too large', 'int big = INT_MAX; return big + one;',
        'overflow op="+" type="int" left="2147483647" right="1"', '2147483647 + 1 does not fit in an int'],
    ['a difference too small', 'int low = INT_MIN; return low - one;',
        'overflow op="-" type="int" left="-2147483648" right="1"', '-2147483648 - 1 does not fit in an int'],
    ['a product of long longs', 'long long big = LLONG_MAX / 2; return static_cast<int>(big * (2 + one));',
        'overflow op="*" type="long long" left="4611686018427387903" right="3"',
        '4611686018427387903 * 3 does not fit in a long long'],
    ['the negation of the smallest int', 'int low = INT_MIN + one - 1; return -low;',
        'negate-overflow type="int" value="-2147483648"', '-(-2147483648) does not fit in an int'],
    ['a remainder by zero', 'int zero = one - 1; return 7 % zero;',
        'division-by-zero type="int" left="7"', 'division by zero: 7 divided by 0'],
    ['the smallest int divided by -1', 'int low = INT_MIN; return low / -one;',
        'division-overflow type="int" left="-2147483648" right="-1"',
        '-2147483648 divided by -1 does not fit in an int'],
    ['a shift by a negative count', 'return 256 >> -one;', 'shift-negative count="-1"',
        'a shift by -1, a negative count'],
    ['a shift by the width', 'return 1 << (32 * one);', 'shift-too-far type="int" count="32" bits="32"',
        'a shift by 32, not less than the 32 bits of an int'],
    ['a negative value shifted left', 'return -2 * one << 3;', 'shift-of-negative left="-2" count="3"',
        '-2 << 3 shifts a negative value left'],
    ['a shift past an int', 'return 0x40000000 * one << 2;', 'shift-overflow type="int" left="1073741824" count="2"',
        '1073741824 << 2 does not fit in an int'],
    ['an index past an array', 'int a[3] = {1, 2, 3}; return a[3 * one];', 'index type="int[3]" index="3"',
        'index 3 is out of bounds for int[3]'],
    ['an index past a struct\'s last array', 'struct { int n; int a[3]; } s{}; return s.a[3 * one];',
        'index type="int[3]" index="3"', 'index 3 is out of bounds for int[3]', ['-fstrict-flex-arrays=3']],
    ['a function that ends without its return', 'return noReturn(one - 1);', 'missing-return',
        'the end of a function that returns a value was reached without a return', [], 2],
    ['a double too large for an int', 'double d = 1e10 * one; return static_cast<int>(d);',
        'float-cast-overflow from="double" to="int" value="1e+10"', 'the double 1e+10 does not fit in an int'],
    ['a float too large for an int', 'float f = 3.5e9f * one; return static_cast<int>(f);',
        'float-cast-overflow from="float" to="int" value="3.5e+09"', 'the float 3.5e+09 does not fit in an int'],
    ['a long double too large for a long', 'long double x = 0.1e30L * one; return static_cast<int>(static_cast<long>(x));',
        'float-cast-overflow from="long double" to="long" value="1e+29"',
        'the long double 1e+29 does not fit in a long'],
    ['a write through nullptr', 'int *p = one ? nullptr : &one_; *p = 42; return *p;',
        'null-pointer access="store" type="int"', 'a write of an int through a null pointer'],
    ['a read through nullptr', 'int *p = one ? nullptr : &one_; return *p;',
        'null-pointer access="load" type="int"', 'a read of an int through a null pointer'],
    ['a member function called through nullptr', 'Box *box = one ? nullptr : &box_; return box->get();',
        'null-pointer access="member-call" type="Box"', 'a member function of a Box called through a null pointer'],
];

// The programs are built and run in a folder of the current one (the
// build folder), not in the temporary folder, which may let no program
// run (a noexec mount, as the cross targets' runs have).
const work = mkdtempSync(join(process.cwd(), 'undefined-native-'));
after(() => rmSync(work, { recursive: true, force: true }));

// The cases' program, each case on a line of its own: line FIRST + n.
const FIRST = FUNCTIONS.length + 9;
function source() {
    return ['#include <climits>', '#include <cstdlib>', ...FUNCTIONS,
        'int one_ = 0;', 'Box box_{};',
        'int main(int argc, char **argv)', '{', '    volatile int one = argc - 1;',
        '    switch (std::atoi(argv[1])) {',
        ...cases.map(([, code], n) => `    case ${n}: { ${code} }`), '    }', '    return 0;', '}', ''].join('\n');
}

// Compiles undefined.cpp as it is, every warning an error, and the cases
// with the checks that this clang++ knows, linked with it but not with
// clang's own run-time library; gives the program's path.
function build() {
    const run = (args) => {
        const done = spawnSync(clang, args, { cwd: work, encoding: 'utf8' });
        assert.equal(done.status, 0, `${clang} ${args.join(' ')}:\n${done.stderr}`);
    };
    writeFileSync(join(work, 'cases.cpp'), source());
    run(['-std=c++17', '-Wall', '-Wextra', '-Wpedantic', '-Werror', '-c', new URL('undefined.cpp', web).pathname,
        '-o', 'undefined.o']);
    run(['-std=c++17', '-O0', '-w', ...known, '-c', 'cases.cpp', '-o', 'cases.o']);
    run(['cases.o', 'undefined.o', '-o', 'cases']);
    return join(work, 'cases');
}

describe('undefined.cpp, natively', () => {
    let program;
    it(`compiles, and the cases with ${known.join(' ')}`, () => {
        program = build();
    });
    cases.forEach(([what, , written, worded, needs = [], calls], n) => {
        const missing = needs.filter((flag) => !known.includes(flag));
        const skip = missing.length > 0 && `${clang} does not know ${missing.join(' ')}`;
        it(`stops ${what} at its line, and the page words it`, { skip }, () => {
            const ran = spawnSync(program, [String(n)], { encoding: 'utf8' });
            const line = calls ? 2 + calls : FIRST + n;
            const found = ran.stderr.match(/^cases\.cpp:(\d+):(\d+): runtime error: (.*)\n$/);
            assert.ok(found, `it wrote ${JSON.stringify(ran.stderr)}, status ${ran.status}`);
            assert.deepEqual([Number(found[1]), found[3]], [line, written]);
            assert.ok(Number(found[2]) > 0, 'a column');
            assert.notEqual(ran.signal, null, 'stopped by its trap');
            assert.equal(errorsSeen(ran.stderr, 'cases.cpp', () => null).shown,
                `cases.cpp:${found[1]}:${found[2]}: runtime error: ${worded}\n`);
        });
    });
});
