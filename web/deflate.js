// Raw deflate (RFC 1951), the page's own, for the editor's links: it runs
// at once, within the click on Link, where a browser's CompressionStream
// would answer only later, after the click, when the clipboard may no
// longer be written; and it can start from a text that the reader has
// too, a dictionary, which CompressionStream cannot. A link to a changed
// lesson program so refers back into the lesson's source and carries
// little more than the change. What it writes is plain raw deflate: the
// browser's DecompressionStream('deflate-raw') reads it back, a dictionary
// put in front as a stored block (share-link.js).
//
// The matches are found with hash chains and lazy matching, and the one
// block is written in whichever of the fixed codes, codes of its own or
// no compression is shortest.

const WINDOW = 32768;
const MIN_MATCH = 3;
const MAX_MATCH = 258;
// How far back along a hash chain a match is looked for, a quarter of it
// for a byte after a match of GOOD_MATCH or more: short enough that a
// source of the editor's largest size, even one of two letters, is
// deflated within a moment.
const MAX_CHAIN = 256;
const GOOD_MATCH = 32;

const LENGTH_BASE = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99,
    115, 131, 163, 195, 227, 258];
const LENGTH_EXTRA = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0];
const DISTANCE_BASE = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025,
    1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577];
const DISTANCE_EXTRA = [0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12,
    13, 13];
// The order in which a block's own codes give the lengths of the code
// lengths' code.
const LENGTH_ORDER = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];
const END_OF_BLOCK = 256;

// The code of `value` in a table of bases: its index, the last base not
// above it.
function codeOf(bases, value) {
    let code = 0;
    while (code + 1 < bases.length && bases[code + 1] <= value) {
        code += 1;
    }
    return code;
}

// The fixed codes' lengths (RFC 1951, 3.2.6).
const FIXED_LITERALS = Array.from({ length: 288 }, (_, n) => {
    if (n < 144) {
        return 8;
    }
    if (n < 256) {
        return 9;
    }
    return n < 280 ? 7 : 8;
});
const FIXED_DISTANCES = new Array(30).fill(5);

// Writes bits from the least significant on, as deflate packs them.
class BitWriter {
    constructor() {
        this.bytes = [];
        this.bits = 0;
        this.count = 0;
    }

    write(value, count) {
        for (let n = 0; n < count; n += 1) {
            this.bits |= ((value >>> n) & 1) << this.count;
            this.count += 1;
            if (this.count === 8) {
                this.bytes.push(this.bits);
                this.bits = 0;
                this.count = 0;
            }
        }
    }

    // A Huffman code goes from its most significant bit on.
    writeCode(code, length) {
        for (let n = length - 1; n >= 0; n -= 1) {
            this.write(code >>> n, 1);
        }
    }

    align() {
        if (this.count > 0) {
            this.write(0, 8 - this.count);
        }
    }

    done() {
        this.align();
        return Uint8Array.from(this.bytes);
    }
}

// The matches and literals of `data` from `start` on, the bytes before
// it being the dictionary that a match may refer back into: each a byte
// (a number) or { length, distance }.
function findMatches(data, start) {
    // The last place of each hash of three bytes, and for each place the
    // one before it with the same hash.
    const head = new Int32Array(1 << 15).fill(-1);
    const previous = new Int32Array(data.length).fill(-1);
    const hash = (at) => ((data[at] << 10) ^ (data[at + 1] << 5) ^ data[at + 2]) & 0x7fff;
    const insert = (at) => {
        if (at + MIN_MATCH <= data.length) {
            const h = hash(at);
            previous[at] = head[h];
            head[h] = at;
        }
    };
    const longest = (at, chain = MAX_CHAIN) => {
        let best = { length: 0, distance: 0 };
        const limit = Math.min(MAX_MATCH, data.length - at);
        for (let from = at + MIN_MATCH <= data.length ? head[hash(at)] : -1;
            from >= 0 && at - from <= WINDOW && chain > 0; from = previous[from], chain -= 1) {
            let length = 0;
            while (length < limit && data[from + length] === data[at + length]) {
                length += 1;
            }
            if (length > best.length) {
                best = { length, distance: at - from };
                if (length === limit) {
                    break;
                }
            }
        }
        return best.length >= MIN_MATCH ? best : null;
    };
    for (let at = 0; at < start; at += 1) {
        insert(at);
    }
    const found = [];
    let at = start;
    let pending = longest(at);
    while (at < data.length) {
        // Lazy matching: a longer match that starts at the next byte wins
        // over this one, which then gives a literal.
        insert(at);
        const next = pending && pending.length < MAX_MATCH
            ? longest(at + 1, pending.length >= GOOD_MATCH ? MAX_CHAIN / 4 : MAX_CHAIN) : null;
        if (pending && !(next && next.length > pending.length)) {
            found.push(pending);
            for (let n = 1; n < pending.length; n += 1) {
                insert(at + n);
            }
            at += pending.length;
            pending = longest(at);
        } else {
            found.push(data[at]);
            at += 1;
            pending = next ?? (at < data.length ? longest(at) : null);
        }
    }
    return found;
}

// The symbols of the found matches and literals, each with its extra
// bits: { literal, distance, extra: [[value, bits]...] }.
function symbolsOf(found) {
    return found.map((item) => {
        if (typeof item === 'number') {
            return { literal: item, distance: -1, extra: [] };
        }
        const length = codeOf(LENGTH_BASE, item.length);
        const distance = codeOf(DISTANCE_BASE, item.distance);
        return {
            literal: 257 + length,
            distance,
            extra: [[item.length - LENGTH_BASE[length], LENGTH_EXTRA[length]],
                [item.distance - DISTANCE_BASE[distance], DISTANCE_EXTRA[distance]]],
        };
    });
}

// The lengths of the Huffman code for `frequencies`, none longer than
// `limit`, the shortest so limited (package-merge). A code needs two
// symbols at least, which an unused one makes up for.
export function codeLengths(frequencies, limit) {
    const lengths = new Array(frequencies.length).fill(0);
    const used = frequencies.flatMap((frequency, symbol) => (frequency > 0 ? [symbol] : []));
    while (used.length < 2) {
        used.push([...frequencies.keys()].find((symbol) => !used.includes(symbol)));
    }
    const leaves = used.map((symbol) => ({ weight: frequencies[symbol], symbols: [symbol] }))
        .sort((a, b) => a.weight - b.weight);
    let items = leaves;
    for (let level = 1; level < limit; level += 1) {
        const packages = [];
        for (let n = 0; n + 1 < items.length; n += 2) {
            packages.push({ weight: items[n].weight + items[n + 1].weight,
                symbols: items[n].symbols.concat(items[n + 1].symbols) });
        }
        items = [...leaves, ...packages].sort((a, b) => a.weight - b.weight);
    }
    items.slice(0, 2 * leaves.length - 2).forEach(({ symbols }) => symbols.forEach((symbol) => {
        lengths[symbol] += 1;
    }));
    return lengths;
}

// The canonical codes of `lengths` (RFC 1951, 3.2.2).
function canonicalCodes(lengths) {
    const counts = new Array(16).fill(0);
    lengths.forEach((length) => {
        counts[length] += 1;
    });
    counts[0] = 0;
    const next = new Array(16).fill(0);
    for (let bits = 1, code = 0; bits < 16; bits += 1) {
        code = (code + counts[bits - 1]) << 1;
        next[bits] = code;
    }
    return lengths.map((length) => (length > 0 ? next[length]++ : 0));
}

// The code lengths of a block's own codes, run-length coded (RFC 1951,
// 3.2.7): each { symbol, extra: [value, bits] }.
function runLengths(lengths) {
    const runs = [];
    for (let at = 0; at < lengths.length;) {
        const length = lengths[at];
        let run = 1;
        while (at + run < lengths.length && lengths[at + run] === length) {
            run += 1;
        }
        at += run;
        if (length === 0) {
            for (; run >= 11; run -= Math.min(run, 138)) {
                runs.push({ symbol: 18, extra: [Math.min(run, 138) - 11, 7] });
            }
            if (run >= 3) {
                runs.push({ symbol: 17, extra: [run - 3, 3] });
                run = 0;
            }
        } else {
            runs.push({ symbol: length, extra: [0, 0] });
            run -= 1;
            for (; run >= 3; run -= Math.min(run, 6)) {
                runs.push({ symbol: 16, extra: [Math.min(run, 6) - 3, 2] });
            }
        }
        for (; run > 0; run -= 1) {
            runs.push({ symbol: length, extra: [0, 0] });
        }
    }
    return runs;
}

// The block's own codes for `symbols`: the lengths of both codes and the
// header that carries them.
function ownCodes(symbols) {
    const literalCounts = new Array(286).fill(0);
    const distanceCounts = new Array(30).fill(0);
    symbols.forEach(({ literal, distance }) => {
        literalCounts[literal] += 1;
        if (distance >= 0) {
            distanceCounts[distance] += 1;
        }
    });
    literalCounts[END_OF_BLOCK] += 1;
    const literals = codeLengths(literalCounts, 15);
    const distances = codeLengths(distanceCounts, 15);
    const literalCount = Math.max(257, literals.findLastIndex((length) => length > 0) + 1);
    const distanceCount = Math.max(1, distances.findLastIndex((length) => length > 0) + 1);
    const runs = runLengths([...literals.slice(0, literalCount), ...distances.slice(0, distanceCount)]);
    const runCounts = new Array(19).fill(0);
    runs.forEach(({ symbol }) => {
        runCounts[symbol] += 1;
    });
    const runCode = codeLengths(runCounts, 7);
    const orderCount = Math.max(4, LENGTH_ORDER.findLastIndex((symbol) => runCode[symbol] > 0) + 1);
    return { literals, distances, literalCount, distanceCount, runs, runCode, orderCount };
}

// The length in bits of `symbols` in codes of the lengths given.
function codedBits(symbols, literals, distances) {
    let bits = literals[END_OF_BLOCK];
    symbols.forEach(({ literal, distance, extra }) => {
        bits += literals[literal] + (distance >= 0 ? distances[distance] : 0);
        extra.forEach(([, count]) => {
            bits += count;
        });
    });
    return bits;
}

function ownHeaderBits({ runs, runCode, orderCount }) {
    return 5 + 5 + 4 + 3 * orderCount + runs.reduce((bits, { symbol, extra }) => bits + runCode[symbol] + extra[1], 0);
}

// Writes `symbols` and the end of the block in the codes of `literals`
// and `distances`.
function writeSymbols(out, symbols, literals, distances) {
    const literalCodes = canonicalCodes(literals);
    const distanceCodes = canonicalCodes(distances);
    for (const { literal, distance, extra } of symbols) {
        out.writeCode(literalCodes[literal], literals[literal]);
        if (distance >= 0) {
            out.write(...extra[0]);
            out.writeCode(distanceCodes[distance], distances[distance]);
            out.write(...extra[1]);
        }
    }
    out.writeCode(literalCodes[END_OF_BLOCK], literals[END_OF_BLOCK]);
}

function writeOwnHeader(out, own) {
    out.write(own.literalCount - 257, 5);
    out.write(own.distanceCount - 1, 5);
    out.write(own.orderCount - 4, 4);
    LENGTH_ORDER.slice(0, own.orderCount).forEach((symbol) => out.write(own.runCode[symbol], 3));
    const runCodes = canonicalCodes(own.runCode);
    own.runs.forEach(({ symbol, extra }) => {
        out.writeCode(runCodes[symbol], own.runCode[symbol]);
        out.write(...extra);
    });
}

// Stored blocks of `bytes`, each of 65,535 bytes at most; the last one
// ends the stream.
function writeStored(out, bytes) {
    for (let at = 0; at === 0 || at < bytes.length; at += 65535) {
        const piece = bytes.subarray(at, at + 65535);
        out.write(at + 65535 >= bytes.length ? 1 : 0, 1);
        out.write(0, 2);
        out.align();
        out.write(piece.length, 16);
        out.write(~piece.length & 0xffff, 16);
        piece.forEach((byte) => out.write(byte, 8));
    }
}

// `bytes` deflated, as raw deflate, a match referring back into
// `dictionary` (its last 32 KiB) where that is shorter.
export function deflateRaw(bytes, dictionary = new Uint8Array(0)) {
    const window = dictionary.subarray(Math.max(0, dictionary.length - WINDOW));
    const data = new Uint8Array(window.length + bytes.length);
    data.set(window);
    data.set(bytes, window.length);
    const symbols = symbolsOf(findMatches(data, window.length));
    const own = ownCodes(symbols);
    const fixedBits = codedBits(symbols, FIXED_LITERALS, FIXED_DISTANCES);
    const ownBits = ownHeaderBits(own) + codedBits(symbols, own.literals, own.distances);
    const storedBits = bytes.length * 8 + 40 * Math.max(1, Math.ceil(bytes.length / 65535));
    const out = new BitWriter();
    if (storedBits < Math.min(fixedBits, ownBits)) {
        writeStored(out, bytes);
    } else if (fixedBits <= ownBits) {
        out.write(1, 1);
        out.write(1, 2);
        writeSymbols(out, symbols, FIXED_LITERALS, FIXED_DISTANCES);
    } else {
        out.write(1, 1);
        out.write(2, 2);
        writeOwnHeader(out, own);
        writeSymbols(out, symbols, own.literals, own.distances);
    }
    return out.done();
}

// The stored blocks, not the last, that hold `dictionary` as it is: put
// in front of a raw deflate stream made with that dictionary, they make
// one that any raw inflate reads, its output the dictionary and then
// what was deflated.
export function storedPrefix(dictionary) {
    const pieces = Math.ceil(dictionary.length / 65535);
    const out = new Uint8Array(dictionary.length + 5 * pieces);
    for (let n = 0; n < pieces; n += 1) {
        const piece = dictionary.subarray(n * 65535, (n + 1) * 65535);
        const at = n * (65535 + 5);
        out.set([0, piece.length & 0xff, piece.length >>> 8, ~piece.length & 0xff, (~piece.length >>> 8) & 0xff], at);
        out.set(piece, at + 5);
    }
    return out;
}

// The CRC-32 of `bytes` (as zlib and PNG compute it).
const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k += 1) {
        c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    }
    return c >>> 0;
});

export function crc32(bytes) {
    let crc = 0xffffffff;
    bytes.forEach((byte) => {
        crc = CRC_TABLE[(crc ^ byte) & 0xff] ^ (crc >>> 8);
    });
    return (crc ^ 0xffffffff) >>> 0;
}
