// Writes numbers in LEB128, the form of the numbers of a WebAssembly
// module and of DWARF: seven bits a byte, the lowest first, with the
// 0x80 bit set in every byte but the last. The build writes the lesson's
// programs' custom section with it (site-program.mjs), and the unit tests
// their small modules (tests/unit/wasm.mjs). The page never writes one,
// so this stays out of the site; lines.js reads them.

// A whole number from 0 up to 2^53.
export const uleb = (value) => {
    const bytes = [];
    do {
        let byte = value % 128;
        value = Math.floor(value / 128);
        if (value) {
            byte |= 0x80;
        }
        bytes.push(byte);
    } while (value);
    return bytes;
};

// A signed 32-bit number; its last byte carries the sign in its 0x40 bit.
export const sleb = (value) => {
    const bytes = [];
    for (;;) {
        const byte = value & 0x7f;
        value >>= 7;
        if ((value === 0 && !(byte & 0x40)) || (value === -1 && byte & 0x40)) {
            bytes.push(byte);
            return bytes;
        }
        bytes.push(byte | 0x80);
    }
};
