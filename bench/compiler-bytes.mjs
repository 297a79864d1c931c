// The editor's compiler, for bench/page-figures.mjs: what its files are,
// what a learner's first Edit fetches from a host that compresses
// nothing and from one that compresses what it sends, and how fast the
// page's own brotli decoder (web/brotli.js) decodes the copies, under
// Node, whole and as they come over the network, in pieces of 64 KiB.

import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { BrotliDecoder } from '../web/brotli.js';

const PIECE = 64 * 1024;
const gzipped = (bytes) => gzipSync(bytes, { level: 9 }).length;

// The seconds that `decode` takes, the best of `runs`.
function seconds(decode, runs) {
    let best = Infinity;
    for (let run = 0; run < runs; run++) {
        const start = process.hrtime.bigint();
        decode();
        best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e9);
    }
    return best;
}

// `copy` decoded into a file of `size` bytes, given whole or a piece at a
// time.
function decode(copy, size, dictionary, piece) {
    const decoder = new BrotliDecoder({ dictionary, size, compressedSize: copy.length });
    for (let at = 0; at < copy.length; at += piece) {
        decoder.push(copy.subarray(at, at + piece));
        decoder.take();
    }
    decoder.take(true);
}

// Prints the compiler's lines, or that the site `site` has none, each
// speed the best of `runs`.
export function printCompiler(site, runs) {
    const folder = join(site, 'compiler');
    const manifestPath = join(folder, 'manifest.json');
    if (!existsSync(manifestPath)) {
        console.log('the editor\'s compiler: not in this site');
        return;
    }
    const manifest = JSON.parse(readFileSync(manifestPath, 'utf8'));
    const files = Object.entries(manifest.files);
    const raw = files.reduce((sum, [, { bytes }]) => sum + bytes, 0);
    // What the first Edit fetches: bundle.js, manifest.json and each file,
    // its .br copy where it has one.
    const fetched = [['bundle.js', {}], ['manifest.json', {}], ...files].map(([name, { brotli }]) => {
        const bytes = readFileSync(join(folder, brotli === undefined ? name : `${name}.br`));
        return { plain: bytes.length, compressing: brotli === undefined ? Math.min(bytes.length, gzipped(bytes)) : bytes.length };
    });
    const sum = (key) => fetched.reduce((total, file) => total + file[key], 0);
    console.log(`the editor's compiler, ${files.length} files in compiler/: ${raw} bytes, `
        + `its large files as brotli's copies (loaded only when Edit is pressed)`);
    console.log(`the editor's first Edit fetches ${sum('plain')} bytes from a host that compresses nothing, `
        + `${sum('compressing')} from one that compresses (gzip of the files that are not .br copies)`);
    const dictionary = readFileSync(join(folder, manifest.dictionary));
    for (const [name, { bytes, brotli }] of files) {
        if (brotli === undefined) {
            continue;
        }
        const copy = readFileSync(join(folder, `${name}.br`));
        const rate = (piece) => (bytes / 1e6 / seconds(() => decode(copy, bytes, dictionary, piece), runs)).toFixed(0);
        console.log(`the page's brotli decoder, ${name}.br (${brotli} to ${bytes} bytes): `
            + `${rate(copy.length)} MB/s whole, ${rate(PIECE)} MB/s in pieces of 64 KiB`);
    }
}
