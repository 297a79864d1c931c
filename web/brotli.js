// A decoder of brotli (RFC 7932), for the compiler's files that the site
// keeps compressed so (compiler-files.js): a host sends a .br file as it
// is, and a browser decodes "Content-Encoding: br" itself only over https,
// so the compile worker decodes what the browser did not.
//
// It decodes a whole meta-block at a time, into one buffer of the file's
// whole size: a back reference is a copy within that buffer, with no ring
// of the window to keep. Fed as the bytes come (push), it decodes each
// meta-block that has come whole and hands on what it decoded (take); a
// meta-block that runs past the bytes come so far is decoded again, from
// its start, once more have come. The static dictionary that brotli's
// streams refer to (122,784 bytes) is not here: the site holds it as a file
// of its own, which web/compiler/brotli-words.mjs makes when the site is
// built, and the decoder is given it.

// The dictionary's words: how many of each length (1 << WORD_BITS[length])
// and where those of each length begin.
export const WORD_BITS = [0, 0, 0, 0, 10, 10, 11, 11, 10, 10, 10, 10, 10, 9, 9, 8, 7, 7, 8, 7, 7, 6, 6, 5, 5];
export const DICTIONARY_BYTES = 122784;
const WORD_STARTS = WORD_BITS.reduce((starts, bits, length) => {
    starts.push(starts[length] + (bits ? length << bits : 0));
    return starts;
}, [0]);

// The transforms of a dictionary word: a prefix, what is done to the
// word, and a suffix. 0 leaves it as it is, 1 to 9 omit that many bytes
// at its end, 10 and 11 make its first character or all of them
// upper-case (as brotli does it), 12 to 20 omit 1 to 9 bytes at its start.
const FIRST = 10;
const ALL = 11;
const TRANSFORMS = [
    ['', 0, ''], ['', 0, ' '], [' ', 0, ' '], ['', 12, ''], ['', FIRST, ' '], ['', 0, ' the '], [' ', 0, ''],
    ['s ', 0, ' '], ['', 0, ' of '], ['', FIRST, ''], ['', 0, ' and '], ['', 13, ''], ['', 1, ''], [', ', 0, ' '],
    ['', 0, ', '], [' ', FIRST, ' '], ['', 0, ' in '], ['', 0, ' to '], ['e ', 0, ' '], ['', 0, '"'], ['', 0, '.'],
    ['', 0, '">'], ['', 0, '\n'], ['', 3, ''], ['', 0, ']'], ['', 0, ' for '], ['', 14, ''], ['', 2, ''],
    ['', 0, ' a '], ['', 0, ' that '], [' ', FIRST, ''], ['', 0, '. '], ['.', 0, ''], [' ', 0, ', '], ['', 15, ''],
    ['', 0, ' with '], ['', 0, '\''], ['', 0, ' from '], ['', 0, ' by '], ['', 16, ''], ['', 17, ''],
    [' the ', 0, ''], ['', 4, ''], ['', 0, '. The '], ['', ALL, ''], ['', 0, ' on '], ['', 0, ' as '],
    ['', 0, ' is '], ['', 7, ''], ['', 1, 'ing '], ['', 0, '\n\t'], ['', 0, ':'], [' ', 0, '. '], ['', 0, 'ed '],
    ['', 20, ''], ['', 18, ''], ['', 6, ''], ['', 0, '('], ['', FIRST, ', '], ['', 8, ''], ['', 0, ' at '],
    ['', 0, 'ly '], [' the ', 0, ' of '], ['', 5, ''], ['', 9, ''], [' ', FIRST, ', '], ['', FIRST, '"'],
    ['.', 0, '('], ['', ALL, ' '], ['', FIRST, '">'], ['', 0, '="'], [' ', 0, '.'], ['.com/', 0, ''],
    [' the ', 0, ' of the '], ['', FIRST, '\''], ['', 0, '. This '], ['', 0, ','], ['.', 0, ' '], ['', FIRST, '('],
    ['', FIRST, '.'], ['', 0, ' not '], [' ', 0, '="'], ['', 0, 'er '], [' ', ALL, ' '], ['', 0, 'al '],
    [' ', ALL, ''], ['', 0, '=\''], ['', ALL, '"'], ['', FIRST, '. '], [' ', 0, '('], ['', 0, 'ful '],
    [' ', FIRST, '. '], ['', 0, 'ive '], ['', 0, 'less '], ['', ALL, '\''], ['', 0, 'est '], [' ', FIRST, '.'],
    ['', ALL, '">'], [' ', 0, '=\''], ['', FIRST, ','], ['', 0, 'ize '], ['', ALL, '.'], ['\u00a0', 0, ''],
    [' ', 0, ','], ['', FIRST, '="'], ['', ALL, '="'], ['', 0, 'ous '], ['', ALL, ', '], ['', FIRST, '=\''],
    [' ', FIRST, ','], [' ', ALL, '="'], [' ', ALL, ', '], ['', ALL, ','], ['', ALL, '('], ['', ALL, '. '],
    [' ', ALL, '.'], ['', ALL, '=\''], [' ', ALL, '. '], [' ', FIRST, '="'], [' ', ALL, '=\''], [' ', FIRST, '=\''],
].map(([prefix, kind, suffix]) => ({
    prefix: new TextEncoder().encode(prefix), kind, suffix: new TextEncoder().encode(suffix),
}));

// The context of a literal, by the block's context mode, from the last
// two bytes: LUTS[mode][p1] | LUTS[mode][256 + p2].
const LUTS = (() => {
    const utf8First = [
        0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 0, 0, 4, 0, 0, ...new Array(16).fill(0),
        8, 12, 16, 12, 12, 20, 12, 16, 24, 28, 12, 12, 32, 12, 36, 12,
        44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 32, 32, 24, 40, 28, 12,
        12, 48, 52, 52, 52, 48, 52, 52, 52, 48, 52, 52, 52, 52, 52, 48,
        52, 52, 52, 52, 52, 48, 52, 52, 52, 52, 52, 24, 12, 28, 12, 12,
        12, 56, 60, 60, 60, 56, 60, 60, 60, 56, 60, 60, 60, 60, 60, 56,
        60, 60, 60, 60, 60, 56, 60, 60, 60, 60, 60, 24, 12, 28, 12, 0,
        ...Array.from({ length: 64 }, (unused, at) => at & 1),
        ...Array.from({ length: 64 }, (unused, at) => 2 + (at & 1)),
    ];
    const utf8Second = [
        ...new Array(32).fill(0),
        0, ...new Array(15).fill(1),
        ...new Array(10).fill(2), ...new Array(6).fill(1),
        1, ...new Array(26).fill(2), ...new Array(5).fill(1),
        1, ...new Array(26).fill(3), 1, 1, 1, 1, 0,
        ...new Array(96).fill(0), ...new Array(32).fill(2),
    ];
    const signed = [0, ...new Array(15).fill(1), ...new Array(48).fill(2), ...new Array(64).fill(3),
        ...new Array(64).fill(4), ...new Array(48).fill(5), ...new Array(15).fill(6), 7];
    const byte = Array.from({ length: 256 }, (unused, at) => at);
    const table = (first, second) => Uint8Array.from([...first, ...second]);
    return [
        table(byte.map((value) => value & 0x3f), new Array(256).fill(0)),
        table(byte.map((value) => value >> 2), new Array(256).fill(0)),
        table(utf8First, utf8Second),
        table(signed.map((value) => value << 3), signed),
    ];
})();

// An insert-and-copy symbol's lengths: the base and extra bits of each
// insert and copy length code, and the cells of the 704 symbols.
const INSERT_BASE = [0, 1, 2, 3, 4, 5, 6, 8, 10, 14, 18, 26, 34, 50, 66, 98, 130, 194, 322, 578, 1090, 2114, 6210, 22594];
const INSERT_EXTRA = [0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 7, 8, 9, 10, 12, 14, 24];
const COPY_BASE = [2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 18, 22, 30, 38, 54, 70, 102, 134, 198, 326, 582, 1094, 2118];
const COPY_EXTRA = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 7, 8, 9, 10, 24];
const CELLS = [[0, 0], [0, 8], [0, 0], [0, 8], [8, 0], [8, 8], [0, 16], [16, 0], [8, 16], [16, 8], [16, 16]];
const COMMAND_INSERT = Uint8Array.from({ length: 704 }, (unused, at) => CELLS[at >> 6][0] + ((at >> 3) & 7));
const COMMAND_COPY = Uint8Array.from({ length: 704 }, (unused, at) => CELLS[at >> 6][1] + (at & 7));
const BLOCK_BASE = [1, 5, 9, 13, 17, 25, 33, 41, 49, 65, 81, 97, 113, 145, 177, 209, 241, 305, 369, 497, 753,
    1265, 2289, 4337, 8433, 16625];
const BLOCK_EXTRA = [2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 7, 8, 9, 10, 11, 12, 13, 24];
// The order of the code lengths of the code-length code, and the fixed
// code that they are read with: its lengths and symbols by the next 4 bits.
const LENGTH_ORDER = [1, 2, 3, 4, 0, 5, 17, 6, 16, 7, 8, 9, 10, 11, 12, 13, 14, 15];
const LENGTH_BITS = [2, 2, 2, 3, 2, 2, 2, 4, 2, 2, 2, 3, 2, 2, 2, 4];
const LENGTH_VALUE = [0, 4, 3, 2, 0, 4, 3, 1, 0, 4, 3, 2, 0, 4, 3, 5];

// Every fault of a stream is a BrotliError; one that ends too soon is
// TRUNCATED, which a meta-block still coming throws too.
export class BrotliError extends Error {}
const TRUNCATED = 'the brotli stream ends too soon';
const fault = (what) => new BrotliError(`damaged brotli stream: ${what}`);

// The bits of the input, first bit first. `val` holds `bits` bits not yet
// read (at most 31); a fill puts bytes in until it holds 24, zeros past
// the input's end, and throws TRUNCATED once what was read lies past it.
class Bits {
    constructor(input, length, at) {
        Object.assign(this, { input, length, pos: at >> 3, val: 0, bits: 0 });
        this.read(at & 7);
    }

    fill() {
        while (this.bits < 24) {
            if (this.pos < this.length) {
                this.val |= this.input[this.pos] << this.bits;
            } else if (this.pos - this.length >= 4) {
                throw new BrotliError(TRUNCATED);
            }
            this.pos++;
            this.bits += 8;
        }
    }

    read(count) {
        this.fill();
        const value = this.val & ((1 << count) - 1);
        this.val >>>= count;
        this.bits -= count;
        return value;
    }

    // The next symbol of the prefix code `table` (see prefixTable).
    symbol(table) {
        this.fill();
        let entry = table[this.val & 0xff];
        if (entry >>> 16 > 15) {
            this.val >>>= 8;
            this.bits -= 8;
            entry = table[(entry & 0xffff) + (this.val & ((1 << ((entry >>> 16) - 16)) - 1))];
        }
        this.val >>>= entry >>> 16;
        this.bits -= entry >>> 16;
        return entry & 0xffff;
    }

    // The offset, in bits, of the next bit to read.
    get at() {
        return this.pos * 8 - this.bits;
    }

    // To the next byte's start, over padding that must be zero.
    align() {
        if (this.read(this.bits & 7) !== 0) {
            throw fault('padding that is not zero');
        }
    }
}

const reversed = (code, length) => {
    let out = 0;
    for (let bit = 0; bit < length; bit++) {
        out = (out << 1) | ((code >> bit) & 1);
    }
    return out;
};

// The decoding table of the canonical prefix code of `lengths`: 256
// entries indexed by the next 8 bits, then the tables of the longer codes.
// An entry is (bits << 16) | symbol, or for a longer code ((16 + its
// table's bits) << 16) | where its table begins. A code of one symbol
// reads no bits.
function prefixTable(lengths) {
    const used = sortedSymbols(lengths);
    if (used.length === 1) {
        return new Int32Array(256).fill(used[0]);
    }
    const codes = new Int32Array(used.length);
    const longest = new Uint8Array(256);
    let code = 0;
    let last = 0;
    for (let at = 0; at < used.length; at++) {
        const length = lengths[used[at]];
        code <<= length - last;
        last = length;
        codes[at] = code;
        if (length > 8) {
            const root = code >> (length - 8);
            longest[root] = Math.max(longest[root], length - 8);
        }
        code++;
    }
    const starts = new Int32Array(256);
    let size = 256;
    for (let root = 0; root < 256; root++) {
        starts[root] = size;
        size += longest[root] ? 1 << longest[root] : 0;
    }
    const table = new Int32Array(size);
    for (let at = 0; at < used.length; at++) {
        const symbol = used[at];
        const length = lengths[symbol];
        if (length <= 8) {
            for (let index = reversed(codes[at], length); index < 256; index += 1 << length) {
                table[index] = (length << 16) | symbol;
            }
            continue;
        }
        const root = codes[at] >> (length - 8);
        const bits = longest[root];
        table[reversed(root, 8)] = ((16 + bits) << 16) | starts[root];
        const rest = length - 8;
        for (let index = reversed(codes[at] & ((1 << rest) - 1), rest); index < 1 << bits; index += 1 << rest) {
            table[starts[root] + index] = (rest << 16) | symbol;
        }
    }
    return table;
}

// The symbols of non-zero length, by length and then by symbol.
function sortedSymbols(lengths) {
    const counts = new Int32Array(17);
    for (let symbol = 0; symbol < lengths.length; symbol++) {
        counts[lengths[symbol] + 1]++;
    }
    for (let length = 1; length < 17; length++) {
        counts[length] += counts[length - 1];
    }
    const zeros = counts[1];
    const sorted = new Int32Array(lengths.length - zeros);
    for (let symbol = 0; symbol < lengths.length; symbol++) {
        if (lengths[symbol] !== 0) {
            sorted[counts[lengths[symbol]]++ - zeros] = symbol;
        }
    }
    return sorted;
}

// A prefix code of an alphabet of `size` symbols, simple or complex.
function readPrefixCode(bits, size) {
    const kind = bits.read(2);
    const lengths = new Uint8Array(size);
    if (kind === 1) {
        const count = bits.read(2) + 1;
        const width = 32 - Math.clz32(size - 1);
        const symbols = Array.from({ length: count }, () => bits.read(width));
        if (symbols.some((symbol, at) => symbol >= size || symbols.indexOf(symbol) !== at)) {
            throw fault('a simple prefix code with a symbol twice or out of its alphabet');
        }
        const shape = [[0], [1, 1], [1, 2, 2], bits.read(count === 4 ? 1 : 0) ? [1, 2, 3, 3] : [2, 2, 2, 2]][count - 1];
        symbols.forEach((symbol, at) => { lengths[symbol] = shape[at]; });
        return count === 1 ? new Int32Array(256).fill(symbols[0]) : prefixTable(lengths);
    }
    const lengthCode = new Uint8Array(18);
    let space = 32;
    let count = 0;
    for (let at = kind; at < 18 && space > 0; at++) {
        bits.fill();
        const next = bits.val & 15;
        bits.read(LENGTH_BITS[next]);
        lengthCode[LENGTH_ORDER[at]] = LENGTH_VALUE[next];
        if (LENGTH_VALUE[next] !== 0) {
            space -= 32 >> LENGTH_VALUE[next];
            count++;
        }
    }
    if (count !== 1 && space !== 0) {
        throw fault('a code-length code that is not complete');
    }
    readLengths(bits, prefixTable(lengthCode), lengths);
    return prefixTable(lengths);
}

// The code lengths of a complex prefix code, into `lengths`, read with
// the code-length code `table`: 0 to 15 a length, 16 the last non-zero
// length again and 17 zeros, 3 or more times, a run that goes on runs
// before it of the same kind.
function readLengths(bits, table, lengths) {
    let space = 32768;
    let symbol = 0;
    let previous = 8;
    let repeat = 0;
    let repeated = 0;
    while (symbol < lengths.length && space > 0) {
        const code = bits.symbol(table);
        if (code < 16) {
            repeat = 0;
            lengths[symbol++] = code;
            if (code !== 0) {
                previous = code;
                space -= 32768 >> code;
            }
            continue;
        }
        const extra = code === 16 ? 2 : 3;
        const length = code === 16 ? previous : 0;
        if (repeated !== length) {
            repeat = 0;
            repeated = length;
        }
        const before = repeat;
        repeat = (repeat > 0 ? (repeat - 2) << extra : 0) + bits.read(extra) + 3;
        const added = repeat - before;
        if (symbol + added > lengths.length) {
            throw fault('code lengths past the alphabet');
        }
        lengths.fill(length, symbol, symbol + added);
        symbol += added;
        if (length !== 0) {
            space -= added * (32768 >> length);
        }
    }
    if (space !== 0) {
        throw fault('a prefix code that is not complete');
    }
}

// 0, or 1 to 255, in brotli's variable-length form.
function readCount(bits) {
    if (bits.read(1) === 0) {
        return 0;
    }
    const width = bits.read(3);
    return width === 0 ? 1 : (1 << width) + bits.read(width);
}

// A context map of `size` entries for `trees` prefix codes.
function readContextMap(bits, size, trees) {
    const map = new Uint8Array(size);
    if (trees < 2) {
        return map;
    }
    const runs = bits.read(1) ? bits.read(4) + 1 : 0;
    const table = readPrefixCode(bits, trees + runs);
    for (let at = 0; at < size;) {
        const code = bits.symbol(table);
        if (code === 0) {
            at++;
        } else if (code <= runs) {
            at += (1 << code) + bits.read(code);
            if (at > size) {
                throw fault('a context map past its size');
            }
        } else {
            map[at++] = code - runs;
        }
    }
    if (bits.read(1)) {
        const order = Array.from({ length: 256 }, (unused, at) => at);
        map.forEach((index, at) => {
            const value = order[index];
            map[at] = value;
            order.splice(index, 1);
            order.unshift(value);
        });
    }
    return map;
}

// The block types and counts of one category (literals, commands or
// distances) in a meta-block.
class Blocks {
    constructor(bits) {
        this.types = readCount(bits) + 1;
        this.type = 0;
        this.previous = 1;
        this.left = 1 << 28;
        if (this.types >= 2) {
            this.typeCode = readPrefixCode(bits, this.types + 2);
            this.countCode = readPrefixCode(bits, 26);
            this.left = this.count(bits);
        }
    }

    count(bits) {
        const code = bits.symbol(this.countCode);
        return BLOCK_BASE[code] + bits.read(BLOCK_EXTRA[code]);
    }

    // The next block: its type, and how many symbols it holds.
    switch(bits) {
        const code = bits.symbol(this.typeCode);
        let type = code === 0 ? this.previous : code === 1 ? this.type + 1 : code - 2;
        if (type >= this.types) {
            type -= this.types;
        }
        this.previous = this.type;
        this.type = type;
        this.left = this.count(bits);
    }
}

// Everything of a compressed meta-block's header after its length.
function readCodes(bits) {
    const literals = new Blocks(bits);
    const commands = new Blocks(bits);
    const distances = new Blocks(bits);
    const postfix = bits.read(2);
    const direct = bits.read(4) << postfix;
    const modes = Array.from({ length: literals.types }, () => LUTS[bits.read(2)]);
    const literalTrees = readCount(bits) + 1;
    const literalMap = readContextMap(bits, literals.types * 64, literalTrees);
    const distanceTrees = readCount(bits) + 1;
    const distanceMap = readContextMap(bits, distances.types * 4, distanceTrees);
    const codes = (count, size) => Array.from({ length: count }, () => readPrefixCode(bits, size));
    return {
        literals, commands, distances, postfix, direct, modes, literalMap, distanceMap,
        literalCodes: codes(literalTrees, 256),
        commandCodes: codes(commands.types, 704),
        distanceCodes: codes(distanceTrees, 16 + direct + (48 << postfix)),
    };
}

// Decodes brotli streams: push(bytes) as they come, take() for what could
// be decoded of them so far, take(true) once they have all come. `size`,
// when it is known, is the decoded size, which the stream must not pass.
export class BrotliDecoder {
    constructor({ dictionary = null, size = 0, compressedSize = 0 } = {}) {
        this.dictionary = dictionary;
        this.input = new Uint8Array(compressedSize || 1 << 16);
        this.length = 0;
        this.exact = size > 0;
        this.out = new Uint8Array(size || 1 << 16);
        this.outPos = 0;
        this.taken = 0;
        // Where the next meta-block begins, in bits, and the last four
        // distances then; 0 until the stream's header is read.
        this.at = 0;
        this.distances = [16, 15, 11, 4];
        this.window = 0;
        this.done = false;
        this.tryAt = 0;
    }

    push(chunk) {
        if (this.length + chunk.length > this.input.length) {
            const grown = new Uint8Array(Math.max(this.input.length * 2, this.length + chunk.length));
            grown.set(this.input.subarray(0, this.length));
            this.input = grown;
        }
        this.input.set(chunk, this.length);
        this.length += chunk.length;
    }

    // The bytes decoded since the last take, a view of the decoded file.
    // It decodes once at least as many bytes have come since the last
    // meta-block as the last try that found its meta-block cut short had,
    // and twice as many, so that no meta-block is tried over and over.
    take(last = false) {
        while (!this.done && (last || this.waiting() >= this.tryAt)) {
            try {
                this.next();
            } catch (error) {
                if (last || error.message !== TRUNCATED) {
                    throw error;
                }
                this.tryAt = 2 * this.waiting();
                break;
            }
            this.tryAt = 0;
        }
        if (last && !this.done) {
            throw new BrotliError(TRUNCATED);
        }
        const taken = this.out.subarray(this.taken, this.outPos);
        this.taken = this.outPos;
        return taken;
    }

    // The bytes come since the meta-block that is to be decoded next began.
    waiting() {
        return this.length - (this.at >> 3);
    }

    // The decoded file, all of it, once the stream has ended.
    get bytes() {
        return this.out.subarray(0, this.outPos);
    }

    // Decodes the stream's header or one meta-block, or throws, leaving
    // everything as it was before it.
    // Whatever it finds wrong once it has read past the bytes come so far
    // may be those bytes' want, and is TRUNCATED.
    next() {
        const bits = new Bits(this.input, this.length, this.at);
        const { outPos, distances } = this;
        try {
            if (this.window === 0) {
                this.window = readWindow(bits);
            } else {
                this.metaBlock(bits);
            }
            if (bits.at > this.length * 8) {
                throw new BrotliError(TRUNCATED);
            }
        } catch (error) {
            Object.assign(this, { outPos, distances, done: false });
            throw bits.at > this.length * 8 ? new BrotliError(TRUNCATED) : error;
        }
        this.at = bits.at;
    }

    metaBlock(bits) {
        const last = bits.read(1);
        if (last && bits.read(1)) {
            this.done = true;
            return;
        }
        const nibbles = bits.read(2);
        if (nibbles === 3) {
            this.metadata(bits);
            this.done = last === 1;
            return;
        }
        let length = 0;
        for (let at = 0; at < nibbles + 4; at++) {
            const nibble = bits.read(4);
            if (nibble === 0 && at === nibbles + 3 && at > 3) {
                throw fault('a meta-block length with a needless nibble');
            }
            length |= nibble << (4 * at);
        }
        length++;
        this.room(length);
        if (!last && bits.read(1)) {
            this.uncompressed(bits, length);
        } else {
            this.compressed(bits, length);
        }
        this.done = last === 1;
    }

    metadata(bits) {
        if (bits.read(1) !== 0) {
            throw fault('a reserved bit set');
        }
        const bytes = bits.read(2);
        let skip = 0;
        for (let at = 0; at < bytes; at++) {
            const byte = bits.read(8);
            if (byte === 0 && at === bytes - 1 && bytes > 1) {
                throw fault('a metadata length with a needless byte');
            }
            skip |= byte << (8 * at);
        }
        bits.align();
        skipBytes(bits, bytes === 0 ? 0 : skip + 1);
    }

    uncompressed(bits, length) {
        bits.align();
        const from = bits.at >> 3;
        if (from + length > this.length) {
            throw new BrotliError(TRUNCATED);
        }
        this.out.set(this.input.subarray(from, from + length), this.outPos);
        this.outPos += length;
        skipBytes(bits, length);
    }

    // Room in the output for `length` more bytes.
    room(length) {
        const needed = this.outPos + length;
        if (needed <= this.out.length) {
            return;
        }
        if (this.exact) {
            throw fault(`more than the ${this.out.length} bytes that it was to be`);
        }
        const grown = new Uint8Array(Math.max(needed, this.out.length * 2));
        grown.set(this.out.subarray(0, this.outPos));
        this.out = grown;
    }

    // A compressed meta-block of `length` bytes; its output is undone when
    // it throws, as the distances are.
    compressed(bits, length) {
        const start = this.outPos;
        try {
            this.commands(bits, readCodes(bits), start + length);
        } catch (error) {
            this.outPos = start;
            throw error;
        }
    }

    commands(bits, codes, end) {
        const { literals, commands, distances, modes, literalMap, distanceMap, literalCodes, commandCodes } = codes;
        const out = this.out;
        const ring = [...this.distances];
        const window = (1 << this.window) - 16;
        let pos = this.outPos;
        let lut = modes[0];
        let mapAt = 0;
        // The last two bytes, the context of the next literal.
        let p1 = pos > 0 ? out[pos - 1] : 0;
        let p2 = pos > 1 ? out[pos - 2] : 0;
        while (pos < end) {
            if (commands.left === 0) {
                commands.switch(bits);
            }
            commands.left--;
            const command = bits.symbol(commandCodes[commands.type]);
            const insertCode = COMMAND_INSERT[command];
            const copyCode = COMMAND_COPY[command];
            const insert = INSERT_BASE[insertCode] + bits.read(INSERT_EXTRA[insertCode]);
            const copy = COPY_BASE[copyCode] + bits.read(COPY_EXTRA[copyCode]);
            if (pos + insert > end) {
                throw fault('literals past the meta-block\'s end');
            }
            for (let left = insert; left > 0; left--) {
                if (literals.left === 0) {
                    literals.switch(bits);
                    lut = modes[literals.type];
                    mapAt = literals.type * 64;
                }
                literals.left--;
                const byte = bits.symbol(literalCodes[literalMap[mapAt + (lut[p1] | lut[256 + p2])]]);
                out[pos++] = byte;
                p2 = p1;
                p1 = byte;
            }
            if (pos >= end) {
                break;
            }
            let distance = ring[3];
            let code = 0;
            if (command >= 128) {
                if (distances.left === 0) {
                    distances.switch(bits);
                }
                distances.left--;
                const tree = distanceMap[distances.type * 4 + (copy > 4 ? 3 : copy - 2)];
                code = bits.symbol(codes.distanceCodes[tree]);
                distance = this.distance(bits, codes, code, ring);
            }
            const reach = Math.min(pos, window);
            if (distance > reach) {
                pos = this.word(pos, end, copy, distance - reach - 1);
                [p1, p2] = [out[pos - 1] ?? 0, out[pos - 2] ?? 0];
                continue;
            }
            if (code !== 0) {
                ring.shift();
                ring.push(distance);
            }
            if (pos + copy > end) {
                throw fault('a copy past the meta-block\'s end');
            }
            if (copy > 32 && distance >= copy) {
                out.copyWithin(pos, pos - distance, pos - distance + copy);
                pos += copy;
            } else {
                for (let left = copy; left > 0; left--, pos++) {
                    out[pos] = out[pos - distance];
                }
            }
            p1 = out[pos - 1];
            p2 = out[pos - 2];
        }
        this.outPos = pos;
        this.distances = ring;
    }

    // The distance of distance code `code`: one of the last four, changed
    // by a little; one of the direct codes; or one with extra bits.
    distance(bits, { postfix, direct }, code, ring) {
        if (code < 16) {
            const base = ring[code < 4 ? 3 - code : code < 10 ? 3 : 2];
            const change = code < 4 ? 0 : [-1, 1, -2, 2, -3, 3][(code - 4) % 6];
            if (base + change <= 0) {
                throw fault('a distance of 0 or less');
            }
            return base + change;
        }
        if (code < 16 + direct) {
            return code - 15;
        }
        const rest = code - direct - 16;
        const extra = 1 + (rest >> (postfix + 1));
        const offset = ((2 + ((rest >> postfix) & 1)) << extra) - 4;
        return ((offset + bits.read(extra)) << postfix) + (rest & ((1 << postfix) - 1)) + direct + 1;
    }

    // A word of the static dictionary, transformed, at `pos`: where the
    // output then ends.
    word(pos, end, length, id) {
        if (length < 4 || length > 24) {
            throw fault('a distance past the window that is no dictionary word');
        }
        if (!this.dictionary) {
            throw new BrotliError('the brotli stream needs the static dictionary, which the decoder was not given');
        }
        const index = id & ((1 << WORD_BITS[length]) - 1);
        const transform = TRANSFORMS[id >> WORD_BITS[length]];
        if (!transform) {
            throw fault('a dictionary word with no such transform');
        }
        const word = WORD_STARTS[length] + index * length;
        const { prefix, kind, suffix } = transform;
        const skip = kind >= 12 ? Math.min(kind - 11, length) : 0;
        const kept = length - skip - (kind >= 1 && kind <= 9 ? Math.min(kind, length - skip) : 0);
        if (pos + prefix.length + kept + suffix.length > end) {
            throw fault('a dictionary word past the meta-block\'s end');
        }
        const out = this.out;
        out.set(prefix, pos);
        pos += prefix.length;
        out.set(this.dictionary.subarray(word + skip, word + skip + kept), pos);
        if (kind === FIRST || kind === ALL) {
            upperCase(out, pos, kept, kind === ALL);
        }
        pos += kept;
        out.set(suffix, pos);
        return pos + suffix.length;
    }
}

// brotli's upper case of the `length` bytes at `at`, its first character
// or all: an ASCII letter, the second byte of a two-byte UTF-8 character
// changed as a Latin letter's, and the third of a longer one by 5.
function upperCase(out, at, length, all) {
    const end = at + length;
    while (at < end) {
        const byte = out[at];
        let step = 1;
        if (byte < 0xc0) {
            if (byte >= 0x61 && byte <= 0x7a) {
                out[at] ^= 32;
            }
        } else if (byte < 0xe0) {
            step = 2;
            if (at + 1 < end) {
                out[at + 1] ^= 32;
            }
        } else {
            step = 3;
            if (at + 2 < end) {
                out[at + 2] ^= 5;
            }
        }
        if (!all) {
            return;
        }
        at += step;
    }
}

// The window's size, WBITS, from the stream's header.
function readWindow(bits) {
    if (bits.read(1) === 0) {
        return 16;
    }
    const wide = bits.read(3);
    if (wide !== 0) {
        return 17 + wide;
    }
    const narrow = bits.read(3);
    if (narrow === 1) {
        throw fault('a large window, which is not RFC 7932\'s brotli');
    }
    return narrow === 0 ? 17 : 8 + narrow;
}

// Past `count` whole bytes, from a byte's start.
function skipBytes(bits, count) {
    const to = bits.at + count * 8;
    if (to > bits.length * 8) {
        throw new BrotliError(TRUNCATED);
    }
    Object.assign(bits, { pos: to >> 3, val: 0, bits: 0 });
}

// The whole of the brotli stream `bytes`, decoded.
export function brotliDecode(bytes, options = {}) {
    const decoder = new BrotliDecoder({ ...options, compressedSize: bytes.length });
    decoder.push(bytes);
    decoder.take(true);
    return decoder.bytes;
}
