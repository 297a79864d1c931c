// web/leb128.mjs: numbers written in LEB128, against their bytes as the
// DWARF standard's examples and the edges of each form have them.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { sleb, uleb } from '../../web/leb128.mjs';

describe('uleb', () => {
    for (const [value, bytes] of [
        [0, [0x00]],
        [127, [0x7f]],
        [128, [0x80, 0x01]],
        [12857, [0xb9, 0x64]],
        [624485, [0xe5, 0x8e, 0x26]],
        [2 ** 32 - 1, [0xff, 0xff, 0xff, 0xff, 0x0f]],
        // Past 32 bits, where shifting would lose the top.
        [2 ** 32, [0x80, 0x80, 0x80, 0x80, 0x10]],
    ]) {
        it(`writes ${value}`, () => assert.deepEqual(uleb(value), bytes));
    }
});

describe('sleb', () => {
    for (const [value, bytes] of [
        [0, [0x00]],
        [2, [0x02]],
        [-2, [0x7e]],
        [63, [0x3f]],
        // 64 and -65 need a second byte, as the first's 0x40 bit is the sign.
        [64, [0xc0, 0x00]],
        [-64, [0x40]],
        [-65, [0xbf, 0x7f]],
        [127, [0xff, 0x00]],
        [-128, [0x80, 0x7f]],
        [-123456, [0xc0, 0xbb, 0x78]],
        [-(2 ** 31), [0x80, 0x80, 0x80, 0x80, 0x78]],
    ]) {
        it(`writes ${value}`, () => assert.deepEqual(sleb(value), bytes));
    }
});
