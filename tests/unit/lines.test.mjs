// web/lines.js: the sections of a module, and the line table that DWARF
// keeps in its .debug_line section, read from modules made here.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { codeStart, lineRanges, placeAt, sections, withoutCustomSections } from '../../web/lines.js';
import { customSection, HEADER, section, sleb, text, u32, uleb, wasiProgram } from './wasm.mjs';

const u16 = (value) => [value & 0xff, value >> 8];
const cstring = (string) => [...text(string), 0];

// The line programs' standard opcodes, and the header's numbers, as
// clang writes them.
const LINE_BASE = -5;
const LINE_RANGE = 14;
const OPCODE_BASE = 13;
const OPCODE_LENGTHS = [0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1];
const copy = [1];
const advancePc = (n) => [2, ...uleb(n)];
const advanceLine = (n) => [3, ...sleb(n)];
const setFile = (n) => [4, ...uleb(n)];
const setColumn = (n) => [5, ...uleb(n)]; // changes neither address nor line
const constAddPc = [8]; // (255 - 13) / 14 = 17 bytes on
const fixedAdvancePc = (n) => [9, ...u16(n)];
const setAddress = (address) => [0, 5, 2, ...u32(address)];
const endSequence = [0, 1, 1];
// A row `line` lines and `address` bytes on.
const special = (line, address) => [OPCODE_BASE + (line - LINE_BASE) + LINE_RANGE * address];

// One unit of DWARF 4: the folders, the files (each [name, folder]) and
// the line program.
function unit4(folders, files, program) {
    const header = [1, 1, 1, LINE_BASE & 0xff, LINE_RANGE, OPCODE_BASE, ...OPCODE_LENGTHS,
        ...folders.flatMap(cstring), 0,
        ...files.flatMap(([name, folder]) => [...cstring(name), ...uleb(folder), 0, 0]), 0];
    const body = [...u16(4), ...u32(header.length), ...header, ...program];
    return [...u32(body.length), ...body];
}

// One unit of DWARF 5, whose file names are offsets into .debug_line_str
// (`strings`, which this adds them to) and whose folders are strings of
// their own.
function unit5(strings, files, program) {
    const DW_LNCT_PATH = 1;
    const DW_LNCT_DIRECTORY_INDEX = 2;
    const DW_LNCT_MD5 = 5;
    const DW_FORM = { string: 0x08, udata: 0x0f, data16: 0x1e, line_strp: 0x1f };
    const offset = (name) => {
        const at = strings.length;
        strings.push(...cstring(name));
        return u32(at);
    };
    const header = [1, 1, 1, LINE_BASE & 0xff, LINE_RANGE, OPCODE_BASE, ...OPCODE_LENGTHS,
        1, DW_LNCT_PATH, DW_FORM.string, 1, ...cstring('/src'),
        3, DW_LNCT_PATH, DW_FORM.line_strp, DW_LNCT_DIRECTORY_INDEX, DW_FORM.udata, DW_LNCT_MD5, DW_FORM.data16,
        ...uleb(files.length), ...files.flatMap((name) => [...offset(name), 0, ...Array(16).fill(0xab)])];
    const body = [...u16(5), 4, 0, ...u32(header.length), ...header, ...program];
    return [...u32(body.length), ...body];
}

// A module with `code` bytes of code (a code section's contents, which
// the reader never looks into) after a type section, and `custom`, each
// [name, bytes], after it.
function module(code, custom) {
    return new Uint8Array([
        ...HEADER, ...section(1, [0]), ...section(10, code),
        ...custom.flatMap(([name, bytes]) => customSection(name, bytes)),
    ]);
}
const CODE = Array(300).fill(0); // a size of two LEB128 bytes
const CODE_START = HEADER.length + 3 + 1 + 2; // past the type section, and the code section's id and size

describe('sections', () => {
    it('lists the sections with their contents\' bounds and the custom sections\' names', () => {
        const bytes = module(CODE, [['.debug_line', [1, 2, 3]], ['lines', []]]);
        const custom = HEADER.length + 3 + 1 + 2 + CODE.length;
        assert.deepEqual(sections(bytes), [
            { id: 1, name: undefined, start: 10, end: 11 },
            { id: 10, name: undefined, start: CODE_START, end: CODE_START + CODE.length },
            { id: 0, name: '.debug_line', start: custom + 3 + 11, end: custom + 3 + 11 + 3 },
            { id: 0, name: 'lines', start: custom + 17 + 3 + 5, end: custom + 17 + 3 + 5 },
        ]);
        assert.equal(codeStart(bytes), CODE_START);
        assert.equal(codeStart(module(CODE, []).subarray(0, 10)), undefined);
    });

    it('takes an ArrayBuffer as well as bytes', () => {
        const bytes = module(CODE, []);
        assert.deepEqual(sections(bytes.buffer), sections(bytes));
    });

    it('leaves out the custom sections and nothing else', () => {
        const program = wasiProgram([{ exitWith: 0 }]);
        const bytes = new Uint8Array([...HEADER, ...customSection('name', [1, 2]),
            ...program.subarray(8), ...customSection('.debug_line', Array(200).fill(9))]);
        const stripped = withoutCustomSections(bytes);
        assert.deepEqual(stripped, program);
        assert.ok(WebAssembly.validate(stripped));
        assert.deepEqual(withoutCustomSections(program), program);
    });
});

describe('lineRanges', () => {
    it('reads a DWARF 4 line program into the ranges of the lines of one file', () => {
        const bytes = module(CODE, [['.debug_line', unit4(['/src', 'include'], [['demo.cpp', 1], ['iostream', 2]], [
            ...setAddress(0x10), ...advanceLine(4), ...copy, // line 5 from 0x10
            ...special(1, 4), // line 6 from 0x14
            ...setColumn(3), ...advancePc(6), ...setFile(2), ...advanceLine(40), ...copy, // another file from 0x1a
            ...setFile(1), ...advanceLine(-40), ...special(0, 2), // line 6 again from 0x1c
            ...constAddPc, ...special(2, 0), // line 8 from 0x2d
            ...fixedAdvancePc(0x100), ...endSequence, // to 0x12d
        ])]]);
        assert.deepEqual(lineRanges(bytes, 'demo.cpp'), [
            [CODE_START + 0x10, CODE_START + 0x14, 5],
            [CODE_START + 0x14, CODE_START + 0x1a, 6],
            [CODE_START + 0x1c, CODE_START + 0x2d, 6],
            [CODE_START + 0x2d, CODE_START + 0x12d, 8],
        ]);
        assert.deepEqual(lineRanges(bytes, 'iostream'), [[CODE_START + 0x1a, CODE_START + 0x1c, 46]]);
    });

    it('reads DWARF 5, sorts the units\' ranges and joins neighbours from one line', () => {
        const strings = [];
        // DWARF 5 counts the files from 0, and a row's file is 1 until the
        // program sets it.
        const table = [
            ...unit5(strings, ['/src/iostream', '/src/demo.cpp'], [
                ...setAddress(0x40), ...advanceLine(2), ...copy, ...special(0, 8), ...special(1, 8),
                ...advancePc(8), ...endSequence,
            ]),
            ...unit5(strings, ['/src/demo.cpp'], [
                ...setAddress(0x20), ...setFile(0), ...advanceLine(9), ...copy, ...advancePc(0x20), ...endSequence,
            ]),
            // wasm-ld's mark on code that it left out of the module.
            ...unit5(strings, ['/src/demo.cpp'], [
                ...setAddress(0xfffffffe), ...setFile(0), ...copy, ...advancePc(1), ...endSequence,
            ]),
        ];
        const bytes = module(CODE, [['.debug_line_str', strings], ['.debug_line', table]]);
        assert.deepEqual(lineRanges(bytes, 'demo.cpp'), [
            [CODE_START + 0x20, CODE_START + 0x40, 10],
            [CODE_START + 0x40, CODE_START + 0x50, 3],
            [CODE_START + 0x50, CODE_START + 0x58, 4],
        ]);
    });

    it('finds nothing for a file that the table does not have, nor in a module without a table', () => {
        const table = unit4([], [['demo.cpp', 0]], [...setAddress(0), ...copy, ...advancePc(4), ...endSequence]);
        assert.deepEqual(lineRanges(module(CODE, [['.debug_line', table]]), 'other.cpp'), []);
        assert.deepEqual(lineRanges(module(CODE, [['.debug_line', table]]), 'emo.cpp'), []);
        assert.deepEqual(lineRanges(module(CODE, []), 'demo.cpp'), []);
        assert.deepEqual(lineRanges(module(CODE, [['.debug_line', table]]), 'demo.cpp'), [[CODE_START, CODE_START + 4, 1]]);
    });
});

describe('placeAt', () => {
    // Line 5 from 0x10 without a column, line 6 column 7 from 0x14, a
    // header's line from 0x1a, and line 6 column 9 from 0x1c to 0x30.
    const bytes = module(CODE, [['.debug_line', unit4(['/src', 'include'], [['demo.cpp', 1], ['array', 2]], [
        ...setAddress(0x10), ...advanceLine(4), ...copy,
        ...setColumn(7), ...special(1, 4),
        ...setFile(2), ...setColumn(3), ...advancePc(6), ...advanceLine(200), ...copy,
        ...setFile(1), ...setColumn(9), ...advanceLine(-200), ...special(0, 2),
        ...advancePc(0x14), ...endSequence,
    ])]]);

    it('finds the line and column of the first offset that comes from the file', () => {
        const cases = [
            [[CODE_START + 0x1a, CODE_START + 0x15, CODE_START + 0x10], { line: 6, column: 7 }],
            [[CODE_START + 0x2f], { line: 6, column: 9 }],
            [[CODE_START + 0x10], { line: 5, column: 1 }], // no column: the line's first
            [[CODE_START + 0x1b, CODE_START + 0x30, 3], null], // the header, past the end, before the code
            [[], null],
        ];
        for (const [offsets, place] of cases) {
            assert.deepEqual(placeAt(bytes, 'demo.cpp', offsets), place, offsets.map((n) => n - CODE_START).join(', '));
        }
        assert.deepEqual(placeAt(bytes, 'array', [CODE_START + 0x1b]), { line: 206, column: 3 });
    });
});
