// Reads a WebAssembly module's sections and the line table that a build
// with -g or -gline-tables-only leaves in its DWARF sections, so that an
// offset in the module's code can be told as a line of its source.
//
// The page uses it on the programs that the editor compiles; the build
// uses it, under Node, on the lesson's own programs, whose line table it
// writes out before the debugging sections are stripped.

const SECTION_CUSTOM = 0;
const SECTION_CODE = 10;

class Reader {
    constructor(bytes, at = 0, end = bytes.length) {
        this.bytes = bytes;
        this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
        this.at = at;
        this.end = end;
    }

    u8() {
        return this.bytes[this.at++];
    }

    u16() {
        const value = this.view.getUint16(this.at, true);
        this.at += 2;
        return value;
    }

    u32() {
        const value = this.view.getUint32(this.at, true);
        this.at += 4;
        return value;
    }

    // An unsigned number of `size` bytes, 8 at most; beyond 2^53 it is not
    // exact, which no offset here comes near.
    uint(size) {
        let value = 0;
        for (let i = size - 1; i >= 0; i--) {
            value = value * 256 + this.bytes[this.at + i];
        }
        this.at += size;
        return value;
    }

    uleb() {
        return this.leb().value;
    }

    // A signed number's last byte carries its sign in its 0x40 bit.
    sleb() {
        const { value, scale, last } = this.leb();
        return last & 0x40 ? value - scale : value;
    }

    // A LEB128 number's bits, seven a byte, the lowest first, with the
    // scale past its top bit and its last byte, which sleb needs.
    leb() {
        let value = 0;
        let scale = 1;
        let last;
        do {
            last = this.u8();
            value += (last & 0x7f) * scale;
            scale *= 128;
        } while (last & 0x80);
        return { value, scale, last };
    }

    // A string ended by a zero byte.
    cstring() {
        const end = this.bytes.indexOf(0, this.at);
        const text = new TextDecoder().decode(this.bytes.subarray(this.at, end));
        this.at = end + 1;
        return text;
    }
}

const asBytes = (bytes) => (bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes));

// The module's sections in order: { id, name, start, end }, start and end
// the offsets of the section's contents in the module (for a custom
// section, past its name), name only for custom sections.
export function sections(module) {
    const bytes = asBytes(module);
    const reader = new Reader(bytes, 8);
    const found = [];
    while (reader.at < bytes.length) {
        const id = reader.u8();
        const size = reader.uleb();
        const end = reader.at + size;
        let name;
        if (id === SECTION_CUSTOM) {
            const length = reader.uleb();
            name = new TextDecoder().decode(bytes.subarray(reader.at, reader.at + length));
            reader.at += length;
        }
        found.push({ id, name, start: reader.at, end });
        reader.at = end;
    }
    return found;
}

// Where the code section's contents begin in the module: DWARF counts its
// addresses from there, and a browser's stack traces count from the
// module's first byte.
export function codeStart(module) {
    return sections(module).find((section) => section.id === SECTION_CODE)?.start;
}

// The module without its custom sections (names, DWARF, producers), which
// nothing needs to run it.
export function withoutCustomSections(module) {
    const bytes = asBytes(module);
    const kept = [bytes.subarray(0, 8)];
    const reader = new Reader(bytes, 8);
    while (reader.at < bytes.length) {
        const from = reader.at;
        const id = reader.u8();
        const size = reader.uleb();
        reader.at += size;
        if (id !== SECTION_CUSTOM) {
            kept.push(bytes.subarray(from, reader.at));
        }
    }
    const out = new Uint8Array(kept.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of kept) {
        out.set(part, at);
        at += part.length;
    }
    return out;
}

const DW_FORM = {
    block: 0x09, data1: 0x0b, data2: 0x05, data4: 0x06, data8: 0x07, data16: 0x1e,
    string: 0x08, strp: 0x0e, line_strp: 0x1f, udata: 0x0f,
};
const DW_LNCT_PATH = 1;

// One value of the form `form` in a version 5 header's directory or file
// entry: a string for the string forms, a number or nothing otherwise.
function formValue(reader, form, offsetSize, strings) {
    switch (form) {
    case DW_FORM.string: return reader.cstring();
    case DW_FORM.line_strp:
    case DW_FORM.strp: {
        const table = form === DW_FORM.line_strp ? strings.line : strings.str;
        const offset = reader.uint(offsetSize);
        return table ? new Reader(table, offset).cstring() : '';
    }
    case DW_FORM.udata: return reader.uleb();
    case DW_FORM.data1: return reader.u8();
    case DW_FORM.data2: return reader.u16();
    case DW_FORM.data4: return reader.u32();
    case DW_FORM.data8: return reader.uint(8);
    case DW_FORM.data16: reader.at += 16; return undefined;
    case DW_FORM.block: reader.at += reader.uleb(); return undefined;
    default: throw new Error(`DWARF form 0x${form.toString(16)} in a line table header`);
    }
}

// The file names of a version 5 header: its entry formats, then entries.
function entries(reader, offsetSize, strings) {
    const formats = Array.from({ length: reader.u8() }, () => [reader.uleb(), reader.uleb()]);
    return Array.from({ length: reader.uleb() }, () => {
        let path = '';
        for (const [content, form] of formats) {
            const value = formValue(reader, form, offsetSize, strings);
            if (content === DW_LNCT_PATH) {
                path = value;
            }
        }
        return path;
    });
}

const baseName = (path) => path.slice(path.lastIndexOf('/') + 1);

// Runs one unit's DWARF line program (the line table's own small
// bytecode, not a program of the page) and calls row(address, line, file,
// column) for each row, and end(address) at the end of each sequence.
function runLineProgram(reader, unitEnd, header, row, end) {
    const { minLength, lineBase, lineRange, opcodeBase, opcodeLengths, defaultFile } = header;
    let address = 0;
    let line = 1;
    let column = 0;
    let file = defaultFile;
    const reset = () => {
        address = 0;
        line = 1;
        column = 0;
        file = defaultFile;
    };
    while (reader.at < unitEnd) {
        const opcode = reader.u8();
        if (opcode >= opcodeBase) {
            const adjusted = opcode - opcodeBase;
            address += Math.floor(adjusted / lineRange) * minLength;
            line += lineBase + (adjusted % lineRange);
            row(address, line, file, column);
            continue;
        }
        switch (opcode) {
        case 0: { // an extended opcode
            const length = reader.uleb();
            const next = reader.at + length;
            const sub = reader.u8();
            if (sub === 1) { // end_sequence
                end(address);
                reset();
            } else if (sub === 2) { // set_address
                address = reader.uint(length - 1);
            }
            reader.at = next;
            break;
        }
        case 1: row(address, line, file, column); break; // copy
        case 2: address += reader.uleb() * minLength; break; // advance_pc
        case 3: line += reader.sleb(); break; // advance_line
        case 4: file = reader.uleb(); break; // set_file
        case 5: column = reader.uleb(); break; // set_column
        case 8: // const_add_pc
            address += Math.floor((255 - opcodeBase) / lineRange) * minLength;
            break;
        case 9: address += reader.u16(); break; // fixed_advance_pc
        default: // the others change no address, line, column or file
            for (let i = 0; i < opcodeLengths[opcode - 1]; i++) {
                reader.uleb();
            }
        }
    }
}

// The lines of the source file named `fileName` (its name alone, without
// folders) that the module's code comes from, as a list of
// [start, end, line]: the code from start up to end, offsets in the
// module, comes from that line. Sorted by start. Empty when the module has
// no line table for the file.
export function lineRanges(module, fileName) {
    // Neighbours from the same line are one range.
    const merged = [];
    for (const [start, end, line] of fileRows(module, fileName)) {
        const last = merged[merged.length - 1];
        if (last && last[1] === start && last[2] === line) {
            last[1] = end;
        } else {
            merged.push([start, end, line]);
        }
    }
    return merged;
}

// The place in the source file `fileName` that the first of `offsets`
// (offsets in the module, a stack's innermost frame first) which comes
// from that file comes from: { line, column }, the column 1 where the
// table has none; or null when none of them does.
export function placeAt(module, fileName, offsets) {
    const rows = fileRows(module, fileName);
    for (const offset of offsets) {
        const row = rows.find(([start, end]) => offset >= start && offset < end);
        if (row) {
            return { line: row[2], column: row[3] || 1 };
        }
    }
    return null;
}

// The rows of the line table of the file `fileName`, as a list of
// [start, end, line, column], sorted by start.
function fileRows(module, fileName) {
    const bytes = asBytes(module);
    const found = sections(bytes);
    const custom = (name) => {
        const section = found.find((each) => each.name === name);
        return section && bytes.subarray(section.start, section.end);
    };
    const table = custom('.debug_line');
    const code = codeStart(bytes);
    if (!table || code === undefined) {
        return [];
    }
    const strings = { line: custom('.debug_line_str'), str: custom('.debug_str') };
    const rows = [];
    const reader = new Reader(table);
    while (reader.at < table.length) {
        unitRows(reader, strings, fileName, (address, end, line, column) => {
            rows.push([address + code, end + code, line, column]);
        });
    }
    return rows.sort((a, b) => a[0] - b[0]);
}

// Reads the line table's unit at `reader`, leaving it at the next unit,
// and calls add(start, end, line, column) for each of its rows in the file
// `fileName`, with the addresses in the code section.
function unitRows(reader, strings, fileName, add) {
    const { header, files, unitEnd } = unitHeader(reader, strings);
    if (files.some((name) => baseName(name) === fileName)) {
        let open = null; // the row that the next row or the sequence's end closes
        const close = (address) => {
            // wasm-ld marks the code that it left out with addresses
            // near 2^32, which are in no module.
            if (open && open.line > 0 && address > open.address && open.address < 0xfffffff0
                && baseName(files[open.file] ?? '') === fileName) {
                add(open.address, address, open.line, open.column);
            }
        };
        runLineProgram(reader, unitEnd, header, (address, line, file, column) => {
            close(address);
            open = { address, line, file, column };
        }, (address) => {
            close(address);
            open = null;
        });
    }
    reader.at = unitEnd;
}

// A unit's header, read up to its line program, where it leaves the
// reader: { header, files, unitEnd }, the header as runLineProgram takes
// it and the names of the unit's files by their numbers.
function unitHeader(reader, strings) {
    let unitLength = reader.u32();
    let offsetSize = 4;
    if (unitLength === 0xffffffff) {
        unitLength = reader.uint(8);
        offsetSize = 8;
    }
    const unitEnd = reader.at + unitLength;
    const version = reader.u16();
    if (version >= 5) {
        reader.at += 2; // address and segment selector sizes
    }
    const headerLength = reader.uint(offsetSize);
    const programStart = reader.at + headerLength;
    const header = { minLength: reader.u8(), defaultFile: 1 };
    if (version >= 4) {
        reader.u8(); // maximum operations per instruction
    }
    reader.u8(); // default is_stmt
    header.lineBase = (reader.u8() << 24) >> 24;
    header.lineRange = reader.u8();
    header.opcodeBase = reader.u8();
    header.opcodeLengths = Array.from({ length: header.opcodeBase - 1 }, () => reader.u8());
    const files = fileNames(reader, version, offsetSize, strings);
    reader.at = programStart;
    return { header, files, unitEnd };
}

// The file names of a unit's header, by their numbers in its line program.
function fileNames(reader, version, offsetSize, strings) {
    if (version >= 5) {
        entries(reader, offsetSize, strings); // the directories
        return entries(reader, offsetSize, strings);
    }
    while (reader.cstring() !== '') {
        // the directories, which the names are matched without
    }
    const files = [''];
    for (let name = reader.cstring(); name !== ''; name = reader.cstring()) {
        files.push(name);
        reader.uleb();
        reader.uleb();
        reader.uleb();
    }
    return files;
}
