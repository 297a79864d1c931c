// web/mistakes.js and the box's lines of web/diagnostics.js: the page's
// sentence for each of the common mistakes, found in the messages that
// clang gave for its program (mistakes.cases.mjs) and in nothing that
// only looks like it; the page's own note on a whole division, and none
// where the fraction is kept or not meant; and the messages as their box
// shows them, the notes from inside the C++ library folded away and each
// sentence told once, under its message.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, it } from 'node:test';
import { diagnosticsOf, listed, messageLines, toldOnce } from '../../web/diagnostics.js';
import { words } from '../../web/messages.js';
import { mistakeOf, sourceNotes } from '../../web/mistakes.js';
import { MISTAKES } from './mistakes.cases.mjs';

const FILE = 'maskdemo.cpp';
const found = ({ messages, source }) => diagnosticsOf(messages, FILE, source);
const named = (name) => MISTAKES.find((mistake) => mistake.name === name);

describe('the common mistakes', () => {
    for (const mistake of MISTAKES) {
        it(`are told for ${mistake.name}`, () => {
            const told = found(mistake).map((item) => item.told);
            assert.deepEqual(told.map((item) => item?.key ?? null), mistake.told);
            for (const { key, values } of told.filter(Boolean)) {
                assert.doesNotMatch(words(key, values), /undefined|null|\[object/);
            }
        });
    }

    // What the sentences take from the message and from the source at its
    // column.
    const VALUES = [
        ['cout << a ^ b', { op: '^' }],
        ['cout << x > 3 ? "big" : "small"', { op: '>' }],
        ['^ for a power', { left: '2', right: '3', result: '1' }],
        ['a & 1 == 1', { low: '&', high: '==' }],
        ['cout and endl without std::', { name: 'cout' }],
        ['std::setw without <iomanip>', { name: 'std::setw', header: 'iomanip' }],
        ['no #include at all', { name: 'std::cout', header: 'iostream' }],
        ['a variable used before it has a value', { name: 'count' }],
        ['x =+ 2', { op: '+' }],
        ['a fraction put in an int', { type: 'int', from: '3.7', to: '3' }],
        ['a whole division where a fraction was meant', { left: '5', right: '9', quotient: '0' }],
    ];
    for (const [name, values] of VALUES) {
        it(`take their values for ${name}`, () => {
            assert.deepEqual(found(named(name)).find((item) => item.told).told.values, values);
        });
    }

    it('are not told for messages that only look like one', () => {
        const lookalikes = [
            ["invalid operands to binary expression ('ostream' and 'int')", '<< x;'],
            ["invalid operands to binary expression ('double' and 'int')", '+ 2;'],
            ["invalid operands to binary expression ('const char[8]' and 'double')", '* 2.5;'],
            ['reference to overloaded function could not be resolved; did you mean to call it?', 'flush;'],
            ["use of undeclared identifier 'std'", 'std::frobnicate(1);'],
            ["no member named 'frobnicate' in namespace 'std'", 'std::frobnicate(1);'],
            ["unused variable 'x' [-Wunused-variable]", 'x = 1;'],
        ];
        assert.deepEqual(lookalikes.map(([message, at]) => mistakeOf(message, at)?.key ?? null),
            [null, null, null, null, 'mistakeUndeclared', null, null]);
    });
});

describe('the note on a whole division', () => {
    const at = (code) => sourceNotes(`int main() {\n    double f = 98.6;\n${code}\n}\n`)
        .map(({ line, column }) => `${line}:${column}`);
    const CASES = [
        ['    double c = 5 / 9 * (f - 32);', ['3:16']],
        ['    double third = 1 / 3;', ['3:20']],
        ['    int c;\n    c = 5 / 9 * f;', ['4:9']],
        ['    std::cout << 5 / 9 * f << 10 / 4 << "\\n";', ['3:18']],
        ['    std::cout << 47 / 12 << "\\n";', []],
        ['    std::cout << 9 / 4 << \' \' << 98.6 << "\\n";', []],
        ['    double c = (f - 32) * 5 / 9;', []],
        ['    double c = 5.0 / 9 * (f - 32) + 5 / 9.0 + 5 / 9e0;', []],
        ['    double h = 6 / 3 * f;', []],
        ['    int k = 7 / 2;', []],
        ['    // double c = 5 / 9 * f;\n    std::cout << "5 / 9 * 1.5" << \'5\' / 9;', []],
    ];
    for (const [code, notes] of CASES) {
        it(`is ${notes.length ? 'made' : 'not made'} for ${code.trim()}`, () => {
            assert.deepEqual(at(code), notes);
        });
    }

    it('is made for none of the lesson\'s own programs', () => {
        for (const name of ['arithdemo', 'truthdemo', 'maskdemo']) {
            const source = readFileSync(new URL(`../../${name}/${name}.cpp`, import.meta.url), 'utf8');
            assert.deepEqual(sourceNotes(source), [], name);
        }
    });
});

describe('the box of the messages', () => {
    const ternary = named('cout << x > 3 ? "big" : "small"');
    const shape = (lines) => lines.map(({ text, code, told, folded }) => (folded && `folded ${folded}`)
        || (told && told.key) || (code ? 'code' : text.replace(/^maskdemo\.cpp:\d+:\d+: (\w+).*/, '$1')));

    it('folds away the 31 notes from inside the C++ library, told once under the message', () => {
        assert.deepEqual(shape(messageLines(ternary.messages, FILE, found(ternary))), [
            'warning', 'code', 'code', 'mistakeStreamFirst',
            'note', 'code', 'code', 'code',
            'note', 'code', 'code', 'code',
            'error', 'code', 'code', 'folded 31',
            '1 warning and 1 error generated.',
        ]);
    });

    it('shows the messages in full, as the compiler wrote them, when asked', () => {
        const full = messageLines(ternary.messages, FILE, [], false);
        assert.equal(`${full.map(({ text }) => text).join('\n')}\n`, ternary.messages);
    });

    it('keeps a note about the file or a macro, and folds each run of the library\'s on its own', () => {
        assert.deepEqual(shape(messageLines(named('a block left open').messages, FILE)),
            ['error', 'code', 'code', 'note', 'code', 'code', '1 error generated.']);
        const macro = 'maskdemo.cpp:3:14: warning: many [-W#pragma-messages]\n'
            + '    3 | int main() { W return 0; }\n'
            + 'maskdemo.cpp:1:11: note: expanded from macro \'W\'\n'
            + '<scratch space>:2:6: note: expanded from here\n'
            + '    2 |  GCC warning "many"\n'
            + '1 warning generated.\n';
        assert.deepEqual(shape(messageLines(macro, FILE)),
            ['warning', 'code', 'note', '<scratch space>:2:6: note: expanded from here', 'code',
                '1 warning generated.']);
        assert.deepEqual(shape(messageLines(named('cout and endl without std::').messages, FILE)),
            ['error', 'code', 'code', 'code', 'folded 1', 'error', 'code', 'code', 'code', 'folded 1',
                '2 errors generated.']);
    });

    it('lists the error first, with the sentence that the warning before it would repeat', () => {
        const shown = toldOnce(listed(found(ternary), 50));
        assert.deepEqual(shown.map(({ kind, told }) => [kind, told?.key ?? null]),
            [['error', 'mistakeStreamFirst'], ['warning', null]]);
    });

    it('lists the page\'s own notes after the errors, as notes, not errors', () => {
        const division = named('a whole division where a fraction was meant');
        const source = division.source.replace('std::cout << c', 'std::cout << d');
        const shown = listed(diagnosticsOf("maskdemo.cpp:5:18: error: use of undeclared identifier 'd'\n",
            FILE, source), 50);
        assert.deepEqual(shown.map(({ kind, line }) => [kind, line]), [['error', 5], ['note', 4]]);
        assert.match(shown[1].text, /^maskdemo\.cpp:4:16: /);
    });
});
