// The compiler's large files, kept compressed with brotli in the site,
// for prepare.mjs: NAME.br in place of NAME, which the page fetches and
// decodes (compiler-files.js, with the page's own decoder, web/brotli.js,
// where the browser has not decoded it already), and brotli's static
// dictionary beside them, which that decoder needs.
//
// Debian's brotli program makes them, at quality 10 and with its largest
// standard window (16 MiB): the same bytes from the same file on any
// machine, as Node's own brotli, which changes with Node's version, does
// not promise. Quality 11 would make the download some 4 % smaller and
// take twice as long, some two minutes for the largest file, which each
// build of a fresh clone (CI's) would pay. Even so: a build
// keeps each copy that it makes in a folder, its own or the one that
// DEMOS_BROTLI_CACHE names (as CI's builds share one), under the SHA-256
// of what it compressed and of brotli's version and settings, and takes
// it from there the next time. Each copy, made or
// taken, is decoded with the page's own decoder and must be its file again,
// byte for byte, or the build stops.

import { execFile } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, renameSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { brotliDecode } from '../brotli.js';
import { dictionary } from './brotli-words.mjs';

const execFileAsync = promisify(execFile);

// The dictionary's file in compiler/, which the manifest names.
export const DICTIONARY = 'brotli.dict';
const SETTINGS = ['--quality=10', '--lgwin=24', '--no-copy-stat'];
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// The cache's file for `bytes` compressed by `version` of brotli, or
// null when there is no cache.
function cached(cache, version, bytes) {
    return cache ? join(cache, `${sha256(`${version}\n${SETTINGS.join(' ')}\n${sha256(bytes)}`)}.br`) : null;
}

// Compresses compiler/NAME (in `out`) into compiler/NAME.br with the
// brotli program `brotli`, or takes its copy from the cache; the file as
// it is goes.
async function compress(out, name, { brotli, version, cache, words }) {
    const file = join(out, name);
    const bytes = readFileSync(file);
    const kept = cached(cache, version, bytes);
    let copy = null;
    try {
        copy = kept && readFileSync(kept);
    } catch {
        // Not in the cache yet, or a cache that cannot be read.
    }
    const fromCache = Boolean(copy);
    if (!copy) {
        // brotli makes its file readable by its owner alone, which a web
        // host's server may not be: the copy is written again as every
        // other file of the site is.
        await execFileAsync(brotli, [...SETTINGS, '--force', `--output=${file}.br.new`, file]);
        copy = readFileSync(`${file}.br.new`);
        rmSync(`${file}.br.new`);
    }
    writeFileSync(`${file}.br`, copy);
    const decoded = brotliDecode(copy, { dictionary: words, size: bytes.length });
    // The page tells the copy from the file by their first bytes.
    if (copy.subarray(0, 8).equals(bytes.subarray(0, 8))) {
        throw new Error(`${name}.br begins as ${name} does`);
    }
    if (sha256(decoded) !== sha256(bytes)) {
        throw new Error(`${name}.br does not decode to ${name} with the page's decoder`);
    }
    if (kept && !fromCache) {
        keep(kept, copy);
    }
    rmSync(file);
    return statSync(`${file}.br`).size;
}

// Puts a copy in the cache, whole or not at all; a cache that cannot be
// written is passed over.
function keep(path, bytes) {
    try {
        mkdirSync(join(path, '..'), { recursive: true });
        writeFileSync(`${path}.new${process.pid}`, bytes);
        renameSync(`${path}.new${process.pid}`, path);
    } catch {
        // The next build compresses it again.
    }
}

// Compresses each of `names` in `out`, at the same time, and writes the
// dictionary there: resolves to the compressed size of each name.
export async function compressAll(out, names, brotli, cache) {
    const { stdout } = await execFileAsync(brotli, ['--version']);
    const version = stdout.trim();
    const words = dictionary();
    writeFileSync(join(out, DICTIONARY), words);
    const sizes = await Promise.all(names.map((name) => compress(out, name,
        { brotli, version, cache: cache || null, words })));
    return Object.fromEntries(names.map((name, at) => [name, sizes[at]]));
}
