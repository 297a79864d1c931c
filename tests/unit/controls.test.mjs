// web/controls.js: the marks of control characters, and what a note tells
// of those in a source.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { controlMark, controlsIn, controlsNote, hasControl, marked } from '../../web/controls.js';
import { listingLines } from '../../web/listing.js';

// A "Trojan source": a comment whose bidirectional controls make the
// line read as if `if (isAdmin)` guarded what follows it.
const TROJAN = [
    'int main()',
    '{',
    '    bool isAdmin = false;',
    '    /*\u202e } \u2066if (isAdmin)\u2069 \u2066 begin admins only */',
    '        std::cout << "admin\\n";',
    '    /* end admins only \u202e { \u2066*/',
    '}',
].join('\n');

describe('controlMark', () => {
    it('marks each kind of control: C0 as its picture, DEL, C1 and bidirectional as their code', () => {
        const cases = [
            ['\0', '\u2400'],
            ['\r', '\u240d'],
            ['\x1b', '\u241b'],
            ['\x0b', '\u240b'],
            ['\x1f', '\u241f'],
            ['\x7f', '\u2421'],
            ['\x85', '\u27e8U+0085\u27e9'],
            ['\u061c', '\u27e8U+061C\u27e9'],
            ['\u200f', '\u27e8U+200F\u27e9'],
            ['\u202e', '\u27e8U+202E\u27e9'],
            ['\u2066', '\u27e8U+2066\u27e9'],
            ['\u2069', '\u27e8U+2069\u27e9'],
        ];
        for (const [char, mark] of cases) {
            assert.equal(marked(`a${char}b`), `a${mark}b`, JSON.stringify(char));
            assert.equal(controlMark(char), mark);
        }
    });

    it('leaves ordinary text alone: tabs, line ends, and letters of any script', () => {
        const text = '\tstd::cout << "ü \u05e9\u05dc\u05d5\u05dd \u2028 \u00a0 \u200b é" << \'\\n\';\n';
        assert.equal(hasControl(text), false);
        assert.equal(marked(text), text);
        assert.deepEqual(controlsIn(text), { count: 0, bidirectional: 0, lines: [] });
        assert.equal(controlsNote(text), '');
    });
});

describe('controlsIn and controlsNote', () => {
    it('count the controls of a Trojan source and name the lines that hold them', () => {
        assert.deepEqual(controlsIn(TROJAN), { count: 6, bidirectional: 6, lines: [4, 6] });
        assert.equal(controlsNote(TROJAN), 'This source holds 6 bidirectional control characters '
            + '(lines 4, 6), which can make the code read otherwise than it compiles');
    });

    it('tell apart controls of other kinds, one line, and many lines', () => {
        const cases = [
            ['a\r\nb', 'This source holds 1 control character (line 1)'],
            ['\n\x1b[31m\u202e', 'This source holds 2 control characters (line 2), 1 of them bidirectional'],
            ['\u2066\n'.repeat(12), 'This source holds 12 bidirectional control characters '
                + '(lines 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, …)'],
        ];
        for (const [text, note] of cases) {
            assert.equal(controlsNote(text), `${note}, which can make the code read otherwise than it compiles`);
        }
    });

    it('give a statement of a listing a name with marks in place of its controls', () => {
        const names = listingLines(TROJAN.replace('"admin\\n"', '"\u202eadmin\\n"')).lines
            .flatMap(({ pieces }) => pieces).filter(({ kind }) => kind === 'statement').map(({ name }) => name);
        assert.deepEqual(names, ['line 5: std::cout << "\u27e8U+202E\u27e9admin\\n";']);
    });
});
