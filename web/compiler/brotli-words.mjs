// brotli's static dictionary, for the page's decoder (web/brotli.js),
// taken from the brotli decoder in Node's zlib: a stream made here that
// is nothing but references to the dictionary's words, each word of each
// length in order, decodes to the dictionary itself. The same stream
// form, with transforms, lets the tests compare the decoder's transforms
// with zlib's.
//
//   node brotli-words.mjs OUT    writes the dictionary to the file OUT

import { writeFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { brotliDecompressSync } from 'node:zlib';

import { DICTIONARY_BYTES, WORD_BITS } from '../brotli.js';

// Bits, first bit first, as brotli reads them.
class BitWriter {
    constructor() {
        this.bytes = [];
        this.used = 0;
    }

    write(count, value) {
        for (let bit = 0; bit < count; bit++) {
            if (this.used % 8 === 0) {
                this.bytes.push(0);
            }
            this.bytes[this.bytes.length - 1] |= ((value >> bit) & 1) << (this.used % 8);
            this.used++;
        }
    }

    align() {
        this.used = Math.ceil(this.used / 8) * 8;
    }
}

// A simple prefix code of one symbol, which then takes no bits.
function oneSymbol(writer, symbol, width) {
    writer.write(2, 1);
    writer.write(2, 0);
    writer.write(width, symbol);
}

// The distance code, with its extra bits, of a distance of 1 or more:
// NPOSTFIX and NDIRECT 0.
function distanceCode(distance) {
    for (let code = 16; code < 64; code++) {
        const extra = 1 + ((code - 16) >> 1);
        const offset = ((2 + ((code - 16) & 1)) << extra) - 4;
        if (distance - 1 - offset < 1 << extra) {
            return { code, extra, value: distance - 1 - offset };
        }
    }
    throw new Error(`no distance code for ${distance}`);
}

// The insert-and-copy symbol of no literals and a copy of `length` (4 to
// 24) with its own distance, and the copy's extra bits.
function copyCommand(length) {
    const bases = [2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 18, 22, 30];
    const extras = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3];
    const code = bases.findLastIndex((base) => base <= length);
    return { symbol: code < 8 ? 128 + code : 192 + code - 8, extra: extras[code], value: length - bases[code] };
}

// A brotli stream of the dictionary's words: `words` of { length, id },
// the id the word's index and its transform's (transform << WORD_BITS);
// `size(word)` is the bytes that each turns into. The window is 1,008
// bytes, which 1,008 zeros fill first, so that each word's distance is
// 1,009 and its id past it: one meta-block each.
export function wordStream(words, size = ({ length }) => length) {
    const writer = new BitWriter();
    writer.write(1, 1);
    writer.write(3, 0);
    writer.write(3, 2);
    const window = 1008;
    writer.write(1, 0);
    writer.write(2, 0);
    writer.write(16, window - 1);
    writer.write(1, 1);
    writer.align();
    writer.bytes.push(...new Array(window).fill(0));
    writer.used += window * 8;
    for (const word of words) {
        writer.write(1, 0);
        writer.write(2, 0);
        writer.write(16, size(word) - 1);
        writer.write(1, 0);
        writer.write(3, 0);
        writer.write(6, 0);
        writer.write(2, 0);
        writer.write(2, 0);
        const command = copyCommand(word.length);
        const distance = distanceCode(window + 1 + word.id);
        oneSymbol(writer, 0, 8);
        oneSymbol(writer, command.symbol, 10);
        oneSymbol(writer, distance.code, 6);
        writer.write(command.extra, command.value);
        writer.write(distance.extra, distance.value);
    }
    writer.write(2, 3);
    writer.align();
    return { stream: Uint8Array.from(writer.bytes), skip: window };
}

// The dictionary, as zlib's decoder has it: every word of every length.
export function dictionary() {
    const words = WORD_BITS.flatMap((bits, length) => (bits === 0 ? []
        : Array.from({ length: 1 << bits }, (unused, id) => ({ length, id }))));
    const { stream, skip } = wordStream(words);
    const bytes = new Uint8Array(brotliDecompressSync(stream)).subarray(skip);
    if (bytes.length !== DICTIONARY_BYTES) {
        throw new Error(`zlib's dictionary came out ${bytes.length} bytes, not ${DICTIONARY_BYTES}`);
    }
    return bytes;
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
    writeFileSync(process.argv[2], dictionary());
}
