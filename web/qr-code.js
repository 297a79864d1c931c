// QR codes (ISO/IEC 18004), the page's own, for the editor's links: Link
// draws the link as a QR code, which a pupil's phone or tablet reads off
// a projector or a printed sheet. It is made here, in the page, from the
// link's bytes alone: nothing is sent anywhere.
//
// Byte mode only, which holds any link; error correction M, which still
// reads with some 15 % of the code damaged, or L for a link too long for
// M; the smallest version (size) that holds the link, and of the eight
// masks the one that the standard's penalty rules score lowest.

// Error correction codewords per block, and blocks, for each version
// (1 to 40, index 0 unused), at levels L and M.
const LEVELS = {
    L: {
        format: 1,
        perBlock: [0, 7, 10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28, 28, 28, 30,
            30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30],
        blocks: [0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 6, 6, 6, 6, 7, 8, 8, 9, 9, 10, 12, 12, 12, 13, 14, 15,
            16, 17, 18, 19, 19, 20, 21, 22, 24, 25],
    },
    M: {
        format: 0,
        perBlock: [0, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26, 26, 28, 28,
            28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28],
        blocks: [0, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16, 17, 17, 18, 20, 21, 23, 25, 26,
            28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49],
    },
};

// The eight masks: whether the module at column x, row y is flipped.
const MASKS = [
    (x, y) => (x + y) % 2 === 0,
    (x, y) => y % 2 === 0,
    (x) => x % 3 === 0,
    (x, y) => (x + y) % 3 === 0,
    (x, y) => (Math.floor(x / 3) + Math.floor(y / 2)) % 2 === 0,
    (x, y) => ((x * y) % 2) + ((x * y) % 3) === 0,
    (x, y) => (((x * y) % 2) + ((x * y) % 3)) % 2 === 0,
    (x, y) => (((x + y) % 2) + ((x * y) % 3)) % 2 === 0,
];

// GF(256) with the polynomial x^8 + x^4 + x^3 + x^2 + 1, as logarithms.
const EXP = new Array(512);
const LOG = new Array(256);
for (let n = 0, value = 1; n < 255; n += 1) {
    EXP[n] = value;
    LOG[value] = n;
    value <<= 1;
    if (value & 0x100) {
        value ^= 0x11d;
    }
}
for (let n = 255; n < 512; n += 1) {
    EXP[n] = EXP[n - 255];
}
const times = (a, b) => (a === 0 || b === 0 ? 0 : EXP[LOG[a] + LOG[b]]);

// The Reed-Solomon error correction codewords of `data`, `count` of them:
// the remainder of data times x^count divided by the generator
// polynomial (x - 1)(x - a)...(x - a^(count - 1)).
export function errorCorrection(data, count) {
    let generator = [1];
    for (let n = 0; n < count; n += 1) {
        const next = new Array(generator.length + 1).fill(0);
        generator.forEach((coefficient, at) => {
            next[at] ^= coefficient;
            next[at + 1] ^= times(coefficient, EXP[n]);
        });
        generator = next;
    }
    const remainder = new Array(count).fill(0);
    for (const byte of data) {
        const factor = byte ^ remainder.shift();
        remainder.push(0);
        for (let n = 0; n < count; n += 1) {
            remainder[n] ^= times(generator[n + 1], factor);
        }
    }
    return remainder;
}

// A version's grid of modules: its size, the modules (true for dark),
// and which of them are the function patterns' rather than the data's.
class Grid {
    constructor(version) {
        this.version = version;
        this.size = 17 + 4 * version;
        this.dark = Array.from({ length: this.size }, () => new Array(this.size).fill(false));
        this.fixed = Array.from({ length: this.size }, () => new Array(this.size).fill(false));
    }

    set(x, y, dark) {
        this.dark[y][x] = dark;
        this.fixed[y][x] = true;
    }

    // The finder pattern centred at (x, y) with its light border, as far
    // as it lies in the grid.
    finder(x, y) {
        for (let dy = -4; dy <= 4; dy += 1) {
            for (let dx = -4; dx <= 4; dx += 1) {
                const ring = Math.max(Math.abs(dx), Math.abs(dy));
                if (x + dx >= 0 && x + dx < this.size && y + dy >= 0 && y + dy < this.size) {
                    this.set(x + dx, y + dy, ring !== 2 && ring !== 4);
                }
            }
        }
    }

    alignment(x, y) {
        for (let dy = -2; dy <= 2; dy += 1) {
            for (let dx = -2; dx <= 2; dx += 1) {
                this.set(x + dx, y + dy, Math.max(Math.abs(dx), Math.abs(dy)) !== 1);
            }
        }
    }
}

// The centres of the alignment patterns along each side of `version`.
export function alignmentCentres(version) {
    if (version === 1) {
        return [];
    }
    const count = Math.floor(version / 7) + 2;
    const step = version === 32 ? 26 : Math.floor((version * 4 + count * 2 + 1) / (count * 2 - 2)) * 2;
    const centres = [6];
    for (let at = 17 + 4 * version - 7; centres.length < count; at -= step) {
        centres.splice(1, 0, at);
    }
    return centres;
}

// The 15 bits of the format: the level's and the mask's 5 bits with
// their BCH code, masked as the standard says.
export function formatBits(level, mask) {
    const data = (LEVELS[level].format << 3) | mask;
    let remainder = data;
    for (let n = 0; n < 10; n += 1) {
        remainder = (remainder << 1) ^ ((remainder >>> 9) * 0x537);
    }
    return ((data << 10) | remainder) ^ 0x5412;
}

// The 18 bits of the version, from version 7 on: its 6 bits and their
// Golay code.
export function versionBits(version) {
    let remainder = version;
    for (let n = 0; n < 12; n += 1) {
        remainder = (remainder << 1) ^ ((remainder >>> 11) * 0x1f25);
    }
    return (version << 12) | remainder;
}

const bit = (value, n) => ((value >>> n) & 1) === 1;

// Draws the function patterns: the finders, the timing lines, the
// alignment patterns, room for the format (drawn with its mask later),
// the dark module and the version.
function drawPatterns(grid) {
    const { size, version } = grid;
    grid.finder(3, 3);
    grid.finder(size - 4, 3);
    grid.finder(3, size - 4);
    for (let n = 8; n < size - 8; n += 1) {
        grid.set(6, n, n % 2 === 0);
        grid.set(n, 6, n % 2 === 0);
    }
    // Every pair of centres but the three in the finders' corners; those
    // on the timing lines agree with them.
    const centres = alignmentCentres(version);
    const last = centres.length - 1;
    centres.forEach((x, i) => centres.forEach((y, j) => {
        if (!(i === 0 && j === 0) && !(i === 0 && j === last) && !(i === last && j === 0)) {
            grid.alignment(x, y);
        }
    }));
    drawFormat(grid, 0);
    if (version >= 7) {
        const bits = versionBits(version);
        for (let n = 0; n < 18; n += 1) {
            grid.set(size - 11 + (n % 3), Math.floor(n / 3), bit(bits, n));
            grid.set(Math.floor(n / 3), size - 11 + (n % 3), bit(bits, n));
        }
    }
}

// The format's two copies, `bits` of formatBits, and the dark module.
function drawFormat(grid, bits) {
    const { size } = grid;
    for (let n = 0; n < 15; n += 1) {
        const dark = bit(bits, n);
        // Around the top left finder: down column 8, then left along row 8.
        if (n < 6) {
            grid.set(8, n, dark);
        } else if (n < 8) {
            grid.set(8, n + 1, dark);
        } else if (n === 8) {
            grid.set(7, 8, dark);
        } else {
            grid.set(14 - n, 8, dark);
        }
        // Split between the other two finders.
        if (n < 8) {
            grid.set(size - 1 - n, 8, dark);
        } else {
            grid.set(8, size - 15 + n, dark);
        }
    }
    grid.set(8, size - 8, true);
}

// The number of codewords that a version's data modules hold, counted
// once for each version.
const CODEWORDS = [];
function codewordsOf(version) {
    if (CODEWORDS[version] === undefined) {
        const grid = new Grid(version);
        drawPatterns(grid);
        CODEWORDS[version] = Math.floor(grid.fixed.flat().filter((fixed) => !fixed).length / 8);
    }
    return CODEWORDS[version];
}

// How many data codewords a version holds at a level, and its blocks.
function capacity(version, level) {
    const { perBlock, blocks } = LEVELS[level];
    const total = codewordsOf(version);
    return { total, data: total - perBlock[version] * blocks[version], perBlock: perBlock[version],
        blocks: blocks[version] };
}

// The data codewords of `bytes` in byte mode, padded to `count`.
function dataCodewords(bytes, version, count) {
    const bits = [];
    const put = (value, length) => {
        for (let n = length - 1; n >= 0; n -= 1) {
            bits.push(bit(value, n));
        }
    };
    put(0b0100, 4);
    put(bytes.length, version < 10 ? 8 : 16);
    bytes.forEach((byte) => put(byte, 8));
    put(0, Math.min(4, count * 8 - bits.length));
    put(0, (8 - (bits.length % 8)) % 8);
    const codewords = [];
    for (let at = 0; at < bits.length; at += 8) {
        codewords.push(bits.slice(at, at + 8).reduce((byte, dark) => (byte << 1) | (dark ? 1 : 0), 0));
    }
    for (let pad = 0; codewords.length < count; pad += 1) {
        codewords.push(pad % 2 === 0 ? 0xec : 0x11);
    }
    return codewords;
}

// The codewords in the order they are placed: the data split into
// blocks, the shorter blocks first, each with its error correction, and
// the blocks interleaved codeword by codeword.
function interleaved(data, { total, perBlock, blocks }) {
    const short = Math.floor(total / blocks) - perBlock;
    const longCount = total % blocks;
    const parts = [];
    for (let n = 0, at = 0; n < blocks; n += 1) {
        const length = short + (n >= blocks - longCount ? 1 : 0);
        const part = data.slice(at, at + length);
        at += length;
        parts.push({ part, check: errorCorrection(part, perBlock) });
    }
    const out = [];
    for (let n = 0; n <= short; n += 1) {
        parts.forEach(({ part }) => n < part.length && out.push(part[n]));
    }
    for (let n = 0; n < perBlock; n += 1) {
        parts.forEach(({ check }) => out.push(check[n]));
    }
    return out;
}

// Places the codewords in the data modules: up and down two columns at a
// time from the right, passing over the vertical timing line.
function place(grid, codewords) {
    const { size } = grid;
    let n = 0;
    for (let right = size - 1; right >= 1; right -= 2) {
        if (right === 6) {
            right = 5;
        }
        const upward = ((right + 1) & 2) === 0;
        for (let step = 0; step < size; step += 1) {
            const y = upward ? size - 1 - step : step;
            for (const x of [right, right - 1]) {
                if (!grid.fixed[y][x]) {
                    grid.dark[y][x] = n < codewords.length * 8 && bit(codewords[n >>> 3], 7 - (n & 7));
                    n += 1;
                }
            }
        }
    }
}

function applyMask(grid, mask) {
    const flip = MASKS[mask];
    grid.dark.forEach((row, y) => row.forEach((dark, x) => {
        if (!grid.fixed[y][x] && flip(x, y)) {
            row[x] = !dark;
        }
    }));
}

// The standard's penalty of a grid: runs of five or more, 2 x 2 blocks,
// patterns like a finder's, and dark modules far from half.
export function penalty(dark) {
    const size = dark.length;
    const columns = dark.map((_, x) => dark.map((row) => row[x]));
    let score = 0;
    for (const line of [...dark, ...columns]) {
        score += runPenalty(line) + finderPenalty(line);
    }
    for (let y = 0; y + 1 < size; y += 1) {
        for (let x = 0; x + 1 < size; x += 1) {
            const d = dark[y][x];
            if (dark[y][x + 1] === d && dark[y + 1][x] === d && dark[y + 1][x + 1] === d) {
                score += 3;
            }
        }
    }
    const darkCount = dark.flat().filter(Boolean).length;
    const total = size * size;
    score += 10 * Math.max(0, Math.ceil(Math.abs(darkCount * 20 - total * 10) / total) - 1);
    return score;
}

function runPenalty(line) {
    let score = 0;
    for (let at = 0; at < line.length;) {
        let run = 1;
        while (at + run < line.length && line[at + run] === line[at]) {
            run += 1;
        }
        if (run >= 5) {
            score += run - 2;
        }
        at += run;
    }
    return score;
}

// 1:1:3:1:1 dark and light, with four light modules on one side (the
// light beyond the grid's edge counts).
function finderPenalty(line) {
    const text = `0000${line.map((dark) => (dark ? '1' : '0')).join('')}0000`;
    let score = 0;
    for (let at = text.indexOf('1011101'); at >= 0; at = text.indexOf('1011101', at + 1)) {
        if (text.slice(at - 4, at) === '0000' || text.slice(at + 7, at + 11) === '0000') {
            score += 40;
        }
    }
    return score;
}

// How many bytes a version holds at a level, in byte mode.
export function qrCapacity(version, level) {
    return Math.floor((capacity(version, level).data * 8 - 4 - (version < 10 ? 8 : 16)) / 8);
}

// The smallest version, and its level, that holds `length` bytes: M if
// any does, else L, or the level `levels` names; or null when none does.
function fitting(length, levels) {
    for (const level of levels) {
        for (let version = 1; version <= 40; version += 1) {
            if (length <= qrCapacity(version, level)) {
                return { version, level };
            }
        }
    }
    return null;
}

// The QR code of `bytes` (a Uint8Array): { version, level, mask, size,
// dark }, dark[y][x] true for a dark module, without the quiet zone; or
// null when the bytes are more than a QR code holds. `level` and `mask`
// choose them, rather than the smallest code and the penalty rules.
export function qrCode(bytes, { level: only, mask: chosen } = {}) {
    const fit = fitting(bytes.length, only ? [only] : ['M', 'L']);
    if (!fit) {
        return null;
    }
    const { version, level } = fit;
    const blocks = capacity(version, level);
    const codewords = interleaved(dataCodewords(bytes, version, blocks.data), blocks);
    const made = (mask) => {
        const grid = new Grid(version);
        drawPatterns(grid);
        place(grid, codewords);
        applyMask(grid, mask);
        drawFormat(grid, formatBits(level, mask));
        return grid;
    };
    const masks = chosen === undefined ? MASKS.map((_, mask) => mask) : [chosen];
    const scored = masks.map((mask) => ({ mask, grid: made(mask) }))
        .map((entry) => ({ ...entry, score: penalty(entry.grid.dark) }));
    const best = scored.reduce((a, b) => (b.score < a.score ? b : a));
    return { version, level, mask: best.mask, size: best.grid.size, dark: best.grid.dark };
}

// The dark modules of `code` as an SVG path, in modules, the quiet zone
// of four modules around it: one rectangle for each run of dark modules
// along a row.
export function qrPath(code) {
    const quiet = 4;
    const parts = [];
    code.dark.forEach((row, y) => {
        for (let x = 0; x < row.length; x += 1) {
            if (row[x]) {
                const start = x;
                while (row[x + 1]) {
                    x += 1;
                }
                parts.push(`M${start + quiet} ${y + quiet}h${x - start + 1}v1h${start - x - 1}z`);
            }
        }
    });
    return { path: parts.join(''), width: code.size + 2 * quiet };
}
