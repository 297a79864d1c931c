// web/qr-code.js, the page's QR codes of its links, against the
// standard's own figures: the error correction of its worked example, the
// format and version bits, the alignment patterns' places and what each
// version holds; the fixed patterns of a code as drawn; and the SVG path
// that draws it, which must cover its dark modules and nothing else.
// That a reader reads every version back is qr-read.mjs's test, which
// needs zbar.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import {
    alignmentCentres, errorCorrection, formatBits, qrCapacity, qrCode, qrPath, versionBits,
} from '../../web/qr-code.js';

describe('the standard\'s figures', () => {
    it('gives "HELLO WORLD" at 1-M, the worked example, its ten error correction codewords', () => {
        const data = [32, 91, 11, 120, 209, 114, 220, 77, 67, 64, 236, 17, 236, 17, 236, 17];
        assert.deepEqual(errorCorrection(data, 10), [196, 35, 39, 119, 235, 215, 231, 226, 93, 23]);
    });

    const formats = {
        L: ['111011111000100', '111001011110011', '111110110101010', '111100010011101',
            '110011000101111', '110001100011000', '110110001000001', '110100101110110'],
        M: ['101010000010010', '101000100100101', '101111001111100', '101101101001011',
            '100010111111001', '100000011001110', '100111110010111', '100101010100000'],
    };
    for (const [level, bits] of Object.entries(formats)) {
        it(`gives the format bits of level ${level} with each mask`, () => {
            assert.deepEqual(bits.map((_, mask) => formatBits(level, mask).toString(2).padStart(15, '0')), bits);
        });
    }

    it('gives the version bits', () => {
        assert.deepEqual([7, 8, 21, 40].map(versionBits), [0x07c94, 0x085bc, 0x15683, 0x28c69]);
    });

    it('places the alignment patterns', () => {
        const rows = {
            1: [], 2: [6, 18], 6: [6, 34], 7: [6, 22, 38], 14: [6, 26, 46, 66], 32: [6, 34, 60, 86, 112, 138],
            36: [6, 24, 50, 76, 102, 128, 154], 40: [6, 30, 58, 86, 114, 142, 170],
        };
        for (const [version, centres] of Object.entries(rows)) {
            assert.deepEqual(alignmentCentres(Number(version)), centres, `version ${version}`);
        }
    });

    it('holds as many bytes in each version as the standard\'s table says', () => {
        const held = [[1, 'M', 14], [1, 'L', 17], [7, 'M', 122], [10, 'M', 213], [26, 'L', 1367], [27, 'L', 1465], [40, 'M', 2331],
            [40, 'L', 2953]];
        assert.deepEqual(held.map(([version, level]) => [version, level, qrCapacity(version, level)]), held);
    });
});

describe('qrCode', () => {
    const bytes = (length) => new Uint8Array(length).fill(0x61);

    it('takes the smallest version at level M, then L, and none past what L holds', () => {
        const made = [14, 15, 2331, 2332, 2953].map((length) => {
            const { version, level, size } = qrCode(bytes(length));
            return [length, version, level, size];
        });
        assert.deepEqual(made, [[14, 1, 'M', 21], [15, 2, 'M', 25], [2331, 40, 'M', 177], [2332, 36, 'L', 161],
            [2953, 40, 'L', 177]]);
        assert.equal(qrCode(bytes(2954)), null);
    });

    it('draws the finders, the timing lines and the dark module', () => {
        const { dark, size } = qrCode(new TextEncoder().encode('https://school.example/lesson/#v=3'));
        const finder = ['1111111', '1000001', '1011101', '1011101', '1011101', '1000001', '1111111'];
        const at = (x, y) => finder.map((row, dy) => row.split('').map((_, dx) => (dark[y + dy][x + dx] ? '1' : '0'))
            .join(''));
        assert.deepEqual([at(0, 0), at(size - 7, 0), at(0, size - 7)], [finder, finder, finder]);
        for (let n = 8; n < size - 8; n += 1) {
            assert.equal(dark[6][n], n % 2 === 0);
            assert.equal(dark[n][6], n % 2 === 0);
        }
        assert.equal(dark[size - 8][8], true);
    });
});

describe('qrPath', () => {
    it('covers the dark modules and nothing else, inside a quiet zone of four', () => {
        const code = qrCode(new TextEncoder().encode('https://school.example/lesson/#v=3&program=maskdemo'));
        const { path, width } = qrPath(code);
        assert.equal(width, code.size + 8);
        const drawn = Array.from({ length: width }, () => new Array(width).fill(false));
        for (const [, x, y, run] of path.matchAll(/M(\d+) (\d+)h(\d+)v1h-\3z/g)) {
            for (let n = 0; n < Number(run); n += 1) {
                assert.equal(drawn[y][Number(x) + n], false, 'a module drawn twice');
                drawn[y][Number(x) + n] = true;
            }
        }
        assert.equal(path.replace(/M(\d+) (\d+)h(\d+)v1h-\3z/g, ''), '');
        assert.deepEqual(drawn.slice(4, -4).map((row) => row.slice(4, -4)), code.dark);
        assert.ok(drawn.every((row, y) => row.every((dark, x) => !dark || (x >= 4 && y >= 4 && x < width - 4
            && y < width - 4))));
    });
});
