// web/deflate.js: the page's own raw deflate, read back by zlib's
// inflate (as the browsers' DecompressionStream reads it), with and
// without a dictionary and with the dictionary as stored blocks in front;
// which of its three kinds of block it writes; the Huffman code lengths
// within their limit; and the CRC-32 as zlib computes it.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, it } from 'node:test';
import { createHash } from 'node:crypto';
import { inflateRawSync } from 'node:zlib';
import { codeLengths, crc32, deflateRaw, storedPrefix } from '../../web/deflate.js';

const lesson = readFileSync(new URL('../../arithdemo/arithdemo.cpp', import.meta.url));
const changed = Buffer.from(lesson.toString().replace('int a = 15;', 'int a = 16;'));
// Bytes that do not compress, the same each run: SHA-256 of SHA-256...
const noise = (length) => {
    const blocks = [createHash('sha256').update('noise').digest()];
    while (blocks.length * 32 < length) {
        blocks.push(createHash('sha256').update(blocks.at(-1)).digest());
    }
    return Buffer.concat(blocks).subarray(0, length);
};
// A text whose every three bytes recur at once, all along: long chains of
// matches to choose from.
const twoLetters = Buffer.from(noise(256 * 1024).map((byte) => (byte & 1 ? 0x61 : 0x62)));

// Each case: what it is, the bytes, the dictionary, and the kind of block
// (0 none, 1 the fixed codes, 2 codes of its own) that is shortest.
const cases = [
    ['nothing', Buffer.alloc(0), undefined, 1],
    ['one byte', Buffer.from('x'), undefined, 1],
    ['a lesson\'s source', lesson, undefined, 2],
    ['a long run of one byte', Buffer.alloc(300000, 0x78), undefined, 2],
    ['bytes that do not compress, past one stored block', noise(70000), undefined, 0],
    ['two letters at random, the editor\'s largest source', twoLetters, undefined, 2],
    ['a text beyond ASCII', Buffer.from('grüßen ≠ 🙂\n'.repeat(40)), undefined, 1],
    ['a lesson\'s source changed, with the lesson as its dictionary', changed, lesson, 1],
    ['the lesson itself, with the lesson as its dictionary', lesson, lesson, 1],
    ['a source after a dictionary past the window of 32 KiB', changed,
        Buffer.concat([noise(40000), lesson]), 1],
];

describe('deflateRaw', () => {
    for (const [what, bytes, dictionary, kind] of cases) {
        it(`deflates ${what}, as zlib inflates it, in ${['stored', 'fixed-code', 'own-code'][kind]} blocks`, () => {
            const deflated = deflateRaw(bytes, dictionary);
            assert.equal((deflated[0] >> 1) & 3, kind);
            assert.deepEqual(inflateRawSync(deflated, dictionary ? { dictionary } : {}), bytes);
            if (dictionary) {
                // With the dictionary in front as stored blocks, any inflate
                // reads it, the dictionary first.
                const whole = inflateRawSync(Buffer.concat([storedPrefix(dictionary), deflated]));
                assert.deepEqual(whole.subarray(dictionary.length), bytes);
            }
        });
    }

    it('refers back into the dictionary: a one-line change deflates to a few dozen bytes', () => {
        assert.ok(deflateRaw(changed).length > 800);
        assert.ok(deflateRaw(changed, lesson).length < 40);
    });
});

describe('storedPrefix', () => {
    it('holds a dictionary past one stored block, the last block not ending the stream', () => {
        const dictionary = noise(140000);
        const prefix = storedPrefix(dictionary);
        assert.equal(prefix.length, dictionary.length + 3 * 5);
        assert.deepEqual(inflateRawSync(Buffer.concat([prefix, deflateRaw(Buffer.from('end'))])),
            Buffer.concat([dictionary, Buffer.from('end')]));
    });
});

describe('codeLengths', () => {
    // Frequencies that grow as Fibonacci's numbers make the deepest
    // Huffman tree, far past 15 levels unless the lengths are limited.
    const fibonacci = [1, 1];
    while (fibonacci.length < 30) {
        fibonacci.push(fibonacci.at(-1) + fibonacci.at(-2));
    }
    const kraft = (lengths) => lengths.reduce((sum, length) => sum + (length ? 2 ** -length : 0), 0);
    const cases = [
        ['Fibonacci frequencies, limited to 15', fibonacci, 15],
        ['Fibonacci frequencies, limited to 7', fibonacci.slice(0, 19), 7],
        ['one symbol used, which a code of two makes up', [0, 0, 5, 0], 15],
        ['no symbol used', [0, 0, 0], 7],
    ];
    for (const [what, frequencies, limit] of cases) {
        it(`gives a complete code for ${what}`, () => {
            const lengths = codeLengths(frequencies, limit);
            assert.ok(Math.max(...lengths) <= limit, String(lengths));
            assert.equal(kraft(lengths), 1);
            frequencies.forEach((frequency, symbol) => assert.ok(!frequency || lengths[symbol] > 0));
        });
    }
});

describe('crc32', () => {
    it('is zlib\'s and PNG\'s, the check value of "123456789" 0xcbf43926', () => {
        assert.equal(crc32(Buffer.from('123456789')), 0xcbf43926);
        assert.equal(crc32(Buffer.alloc(0)), 0);
    });
});
