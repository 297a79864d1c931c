// Makes the module that the lesson page runs for one program:
//
//   node site-program.mjs IN.wasm SOURCE OUT.wasm
//
// IN.wasm is the program linked with its line table (-gline-tables-only),
// SOURCE its source file. OUT.wasm is the same program without its custom
// sections (names and DWARF, several times the size of its code, most of
// them the C++ library's), and with one custom section of its own,
// "lines", in JSON: { file, ranges, statements }, the source's file name,
// the line table of that file alone, as lines.js's lineRanges gives it
// for OUT.wasm, and the first and last line of each output statement of
// the source, as observe.js's statementLines gives them. The page tells
// from it which statement wrote which output.

import { readFileSync, writeFileSync } from 'node:fs';
import { basename } from 'node:path';
import { uleb } from './leb128.mjs';
import { codeStart, lineRanges, withoutCustomSections } from './lines.js';
import { splitSource, statementLines } from './statements.js';

const [input, sourceFile, output] = process.argv.slice(2);
const sourceName = basename(sourceFile);
const linked = readFileSync(input);
const stripped = withoutCustomSections(linked);
const shift = codeStart(stripped) - codeStart(linked);
const ranges = lineRanges(linked, sourceName).map(([start, end, line]) => [start + shift, end + shift, line]);
if (ranges.length === 0) {
    console.error(`site-program: ${input} has no line table for ${sourceName}`);
    process.exit(1);
}

const name = new TextEncoder().encode('lines');
const statements = statementLines(splitSource(readFileSync(sourceFile, 'utf8')));
const table = { file: sourceName, ranges, statements };
const payload = new TextEncoder().encode(JSON.stringify(table));
const body = [...uleb(name.length), ...name];
const section = Uint8Array.from([0, ...uleb(body.length + payload.length), ...body]);
writeFileSync(output, Buffer.concat([stripped, section, payload]));
