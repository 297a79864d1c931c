// web/brotli.js, the page's own brotli decoder, against the brotli of
// Node's zlib: what zlib makes of a table of inputs, at every quality and
// with the settings that bring out each kind of block and code, decodes to
// the input again, fed whole or a piece at a time; streams made here of
// dictionary words decode as zlib decodes them, under every transform; a
// metadata block is passed over; and a stream cut short, damaged or longer
// than it was to be is refused with a BrotliError, never decoded wrong.
// (The compiler's own files are decoded with it, and must come out as they
// were, whenever the site is built: web/compiler/compress.mjs.)

import assert from 'node:assert/strict';
import { brotliCompressSync, brotliDecompressSync, constants } from 'node:zlib';
import { describe, it } from 'node:test';
import { BrotliDecoder, BrotliError, WORD_BITS, brotliDecode } from '../../web/brotli.js';
import { dictionary, wordStream } from '../../web/compiler/brotli-words.mjs';

const words = dictionary();
const decode = (bytes, options = {}) => Buffer.from(brotliDecode(bytes, { dictionary: words, ...options }));

// Inputs of every kind: text with its dictionary words, text beyond ASCII
// (the UTF-8 context), bytes of every value (the signed context, and
// blocks kept uncompressed), long runs, and a mix that the encoder splits
// into blocks of several types.
// xorshift32: bytes that no encoder can shorten, the same each run.
let seed = 7;
const random = () => {
    seed ^= seed << 13;
    seed ^= seed >>> 17;
    seed ^= seed << 5;
    return (seed >>> 0) / 2 ** 32;
};
const prose = 'The quick brown fox jumps over the lazy dog, and then the page decodes what the host sent. ';
const languages = ['Καλημέρα κόσμε', 'Здравствуй мир', 'नमस्ते दुनिया', '你好世界', '😀🎉 ok', 'café déjà vu', 'ß ÄÖÜ'];
const binary = Buffer.from(Array.from({ length: 120000 }, (unused, at) => (at % 251 < 40 ? at % 13 : random() * 256)));
const INPUTS = {
    empty: Buffer.alloc(0),
    'one byte': Buffer.from('x'),
    prose: Buffer.from(prose.repeat(300)),
    'UTF-8': Buffer.from(Array.from({ length: 8000 }, () => languages[Math.floor(random() * languages.length)]).join(' ')),
    'random bytes': Buffer.from(Array.from({ length: 70000 }, () => random() * 256)),
    runs: Buffer.concat([Buffer.alloc(100000, 0), Buffer.alloc(3, 1), Buffer.alloc(70000, 0x61)]),
    mixed: Buffer.concat([Buffer.from(prose.repeat(150)), binary, Buffer.from(prose.repeat(50))]),
};
const SETTINGS = [
    ...[0, 1, 2, 4, 5, 9, 10, 11].map((quality) => ({ quality })),
    { quality: 11, window: 10 },
    { quality: 9, window: 24, postfix: 2, direct: 12 },
    { quality: 9, postfix: 3, direct: 120 },
    { quality: 11, flat: true },
    { quality: 5, text: true },
];
const compress = (input, { quality, window = 22, postfix, direct, flat = false, text = false }) => brotliCompressSync(input, {
    params: {
        [constants.BROTLI_PARAM_QUALITY]: quality,
        [constants.BROTLI_PARAM_LGWIN]: window,
        [constants.BROTLI_PARAM_DISABLE_LITERAL_CONTEXT_MODELING]: flat ? 1 : 0,
        [constants.BROTLI_PARAM_MODE]: text ? constants.BROTLI_MODE_TEXT : constants.BROTLI_MODE_GENERIC,
        ...(postfix === undefined ? {} : { [constants.BROTLI_PARAM_NPOSTFIX]: postfix, [constants.BROTLI_PARAM_NDIRECT]: direct }),
    },
});

describe('what zlib compresses', () => {
    for (const [name, input] of Object.entries(INPUTS)) {
        it(`decodes to the input again: ${name}, at each quality and setting`, () => {
            for (const setting of SETTINGS) {
                const decoded = decode(compress(input, setting));
                assert.ok(decoded.equals(input), `${name}, ${JSON.stringify(setting)}`);
            }
        });
    }

    it('decodes the same a piece at a time, with a meta-block cut short tried again', () => {
        const input = Buffer.concat([INPUTS.mixed, INPUTS['random bytes'], INPUTS.mixed]);
        const copy = compress(input, { quality: 5, window: 16 });
        for (const piece of [1, 1000, 65536]) {
            const decoder = new BrotliDecoder({ dictionary: words, size: input.length });
            const outputs = [];
            for (let at = 0; at < copy.length; at += piece) {
                decoder.push(copy.subarray(at, at + piece));
                outputs.push(Buffer.from(decoder.take()));
            }
            outputs.push(Buffer.from(decoder.take(true)));
            assert.ok(Buffer.concat(outputs).equals(input), `pieces of ${piece}`);
            assert.ok(outputs.filter((output) => output.length > 0).length > 2, `pieces of ${piece}: decoded as they came`);
        }
    });
});

describe('the static dictionary', () => {
    // Words of several lengths under each of the 121 transforms, decoded
    // as zlib decodes them. A word's meta-block must be the length of the
    // transformed word, which zlib tells: the shortest length that it
    // decodes, or none for a word that the transform leaves empty.
    const zlibSize = (word) => {
        for (let size = 1; size <= 48; size++) {
            try {
                return brotliDecompressSync(wordStream([word], () => size).stream) && size;
            } catch {
                // Not this length.
            }
        }
        return 0;
    };
    it('gives each transform\'s words as zlib does', () => {
        for (let transform = 0; transform < 121; transform++) {
            // The first words, and the last, which are of other scripts
            // than the Latin (their upper case is brotli's own).
            const chosen = [4, 5, 9, 13, 24].flatMap((length) => [0, 7, 300, -2, -1].map((index) => ({
                length, id: ((index + (1 << WORD_BITS[length])) % (1 << WORD_BITS[length])) + (transform << WORD_BITS[length]),
            })));
            const sizes = new Map(chosen.map((word) => [word, zlibSize(word)]));
            const usable = chosen.filter((word) => sizes.get(word) > 0);
            assert.ok(usable.length >= 6, `transform ${transform}`);
            const { stream: bytes, skip } = wordStream(usable, (word) => sizes.get(word));
            const theirs = brotliDecompressSync(bytes).subarray(skip);
            assert.ok(decode(bytes).subarray(skip).equals(theirs), `transform ${transform}`);
        }
    });

    it('refuses a word with no transform, and one that needs the dictionary it was not given', () => {
        const { stream } = wordStream([{ length: 4, id: 121 << WORD_BITS[4] }]);
        assert.throws(() => decode(stream), /no such transform/);
        assert.throws(() => brotliDecode(wordStream([{ length: 4, id: 0 }]).stream), /needs the static dictionary/);
    });
});

describe('a stream that is not whole', () => {
    const input = INPUTS.prose;
    const copy = compress(input, { quality: 9 });

    it('passes over a metadata block, as zlib does', () => {
        // WBITS 16; a metadata block of 3 bytes; the last, empty block.
        const stream = Uint8Array.from([0x2c, 0x01, 0x61, 0x62, 0x63, 0x03]);
        assert.equal(brotliDecompressSync(stream).length, 0);
        assert.equal(decode(stream).length, 0);
    });

    const refusals = [
        ['cut short', () => decode(copy.subarray(0, copy.length - 5)), /ends too soon/],
        ['cut short by one byte', () => decode(copy.subarray(0, copy.length - 1)), /ends too soon/],
        ['damaged', () => decode(copy.map((byte, at) => (at === 12 ? byte ^ 0xff : byte))), /damaged|ends too soon/],
        ['longer than it was to be', () => decode(copy, { size: input.length - 1 }), /more than the/],
        ['of the large window', () => decode(Uint8Array.from([0x11, 0x01])), /large window/],
    ];
    for (const [what, run, told] of refusals) {
        it(`is refused when ${what}`, () => {
            assert.throws(run, (error) => error instanceof BrotliError && told.test(error.message));
        });
    }
});
