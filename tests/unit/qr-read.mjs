// web/qr-code.js's codes read back by a reader of its own, zbar's
// zbarimg: every version from 1 to 40 at both levels, filled to what it
// holds, each mask in turn, so that every table entry, every pattern and
// every mask is read; and links as Link makes them, the mask chosen by the
// penalty rules, one from an address past ASCII among them, which a URL
// writes in ASCII.
//
//   node qr-read.mjs
//
// Each code is drawn as the page's SVG path draws it (qrPath), into a
// grey map (PGM) of three pixels a module, in a folder of its own.
// Exits 77 without zbarimg (Debian package zbar-tools).

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, it } from 'node:test';
import { qrCapacity, qrCode, qrPath } from '../../web/qr-code.js';

if (spawnSync('zbarimg', ['--version']).error) {
    console.log('SKIP: zbarimg is not installed (Debian package zbar-tools)');
    process.exit(77);
}
const folder = mkdtempSync(join(tmpdir(), 'qr-read-'));
after(() => rmSync(folder, { recursive: true, force: true }));

// The code as a PGM file, its modules drawn from the SVG path's
// rectangles, `scale` pixels each, light around them.
function drawn(code, file, scale = 3) {
    const { path, width } = qrPath(code);
    const side = width * scale;
    const pixels = Buffer.alloc(side * side, 255);
    for (const [, x, y, run] of path.matchAll(/M(\d+) (\d+)h(\d+)/g)) {
        for (let dy = 0; dy < scale; dy += 1) {
            const row = (Number(y) * scale + dy) * side;
            pixels.fill(0, row + Number(x) * scale, row + (Number(x) + Number(run)) * scale);
        }
    }
    writeFileSync(file, Buffer.concat([Buffer.from(`P5\n${side} ${side}\n255\n`), pixels]));
    return file;
}

// What zbarimg reads from `files`, one symbol's bytes each, in their
// order; a file that it cannot read gives nothing.
function read(files) {
    const run = spawnSync('zbarimg', ['--quiet', '--raw', '--nodbus', '-Sdisable', '-Sqrcode.enable', ...files],
        { encoding: 'buffer', maxBuffer: 1 << 24 });
    return run.stdout.toString('latin1').split('\n').slice(0, -1);
}

// `length` bytes of a link's characters, unlike from one version to the next.
const filler = (length, seed) => Array.from({ length },
    (_, n) => 'abcdefghijklmnopqrstuvwxyz0123456789-_.~'[(n * 7 + seed) % 40]).join('');

describe('zbarimg reads back', () => {
    it('every version at levels M and L, filled, with each mask in turn', () => {
        const made = [];
        for (const level of ['M', 'L']) {
            for (let version = 1; version <= 40; version += 1) {
                const text = filler(qrCapacity(version, level), version);
                const mask = version % 8;
                const code = qrCode(new TextEncoder().encode(text), { level, mask });
                assert.deepEqual([code.version, code.level, code.mask], [version, level, mask]);
                made.push({ text, file: drawn(code, join(folder, `${level}-${version}.pgm`)) });
            }
        }
        const texts = read(made.map(({ file }) => file));
        assert.deepEqual(texts, made.map(({ text }) => text));
    });

    it('links as Link makes them, each with the mask of the lowest penalty', () => {
        const links = [
            'https://school.example/lesson/#v=3&program=arithdemo&source=Kd3a.c8gzLS4pysxLVwhKLUlN0UhKLSlK1bRSqOZSUFDI',
            'http://192.168.1.20:8000/#v=3&program=maskdemo&source=U87MS84pTUlVsMnMLy4pSk3MtePKzCtRyE3MzNPQVKhW&input=M1Yw4QIA',
            'https://schüle.example/lektion/ü/#v=3&program=truthdemo&source=VYgxCoAwDEX3nOJTFwVP0IaexCVWh4CNoHES7y51c3m89zq1',
        ].map((link) => new URL(link).href);
        const files = links.map((link, n) => drawn(qrCode(new TextEncoder().encode(link)), join(folder, `link-${n}.pgm`)));
        assert.deepEqual(read(files), links);
    });
});
