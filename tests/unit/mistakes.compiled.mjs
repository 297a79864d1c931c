// The common mistakes of mistakes.cases.mjs compiled for real, by the
// page's own clang under Node, as the compile worker runs it: the flags,
// the support files and the link of the site's compiler/manifest.json
// (but the precompiled header, for a case recorded without it). What
// clang says of each program must give the case's sentences, so that a
// clang or a flag that words a message otherwise is caught here, and the
// long notes of `cout << x > 3 ? ...` must still come from the library's
// headers, which the box folds away.
//
//   node mistakes.compiled.mjs COMPILER
//
// COMPILER is the site's compiler/ folder. Exits 77 when the site was
// laid out without it. The compiler's files are unpacked into a
// temporary folder (site-compiler.mjs), and its script run from there.

import assert from 'node:assert/strict';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { pathToFileURL } from 'node:url';
import { diagnosticsOf, messageLines } from '../../web/diagnostics.js';
import { MISTAKES } from './mistakes.cases.mjs';
import { unpackedCompiler } from './site-compiler.mjs';

const compiler = process.argv[2];
if (!compiler || !existsSync(join(compiler, 'manifest.json'))) {
    console.log(`SKIP: ${compiler}/manifest.json is missing: the site was laid out without its compiler `
        + '(DEMOS_EDITOR off, or no npm when it was built)');
    process.exit(77);
}
const FILE = 'maskdemo.cpp';

let folder;
let runClang;
let Exit;
let manifest;
let support;
before(async () => {
    ({ folder, manifest } = unpackedCompiler(compiler, 'mistakes-compiled-'));
    ({ runClang, Exit } = await import(pathToFileURL(join(folder, 'bundle.mjs')).href));
    support = Object.fromEntries(manifest.support.map((name) => [name, readFileSync(join(folder, name))]));
});
after(() => rmSync(folder, { recursive: true, force: true }));

// The flags that a case is compiled with: the page's, or the page's
// without its precompiled header, where they have one.
function flagsOf({ header = true }) {
    const at = manifest.flags.indexOf('-include');
    return header || at < 0 ? manifest.flags : manifest.flags.filter((flag, n) => n !== at && n !== at + 1);
}

// What clang says of `source`, compiled and linked as the page does.
async function messagesOf(mistake) {
    const said = [];
    const decoder = new TextDecoder();
    const collect = (bytes) => bytes && said.push(decoder.decode(bytes, { stream: true }));
    const quiet = { stdout: collect, stderr: collect, fetchProgress() {} };
    try {
        await runClang(['clang++', ...flagsOf(mistake), FILE, ...manifest.link, '-o', 'maskdemo.wasm'],
            { ...support, [FILE]: mistake.source }, quiet);
    } catch (error) {
        if (!(error instanceof Exit)) {
            throw error;
        }
    }
    return said.join('') + decoder.decode();
}

describe('the common mistakes, compiled by the page\'s clang', () => {
    for (const mistake of MISTAKES) {
        it(`are told for ${mistake.name}`, async () => {
            const messages = await messagesOf(mistake);
            const told = diagnosticsOf(messages, FILE, mistake.source).map(({ told }) => told?.key ?? null);
            assert.deepEqual(told, mistake.told, `clang now says:\n${messages}`);
            if (messages.replace(/ +$/gm, '') !== mistake.messages) {
                console.log(`note: clang's words for ${mistake.name} differ from the recording, `
                    + 'which may be recorded again');
            }
        });
    }

    it('fold the notes of `cout << x > 3 ? ...` away, all of them from the library\'s headers', async () => {
        const ternary = MISTAKES.find(({ name }) => name.startsWith('cout << x > 3'));
        const messages = await messagesOf(ternary);
        const folded = messageLines(messages, FILE).reduce((sum, { folded: notes }) => sum + (notes ?? 0), 0);
        // Each of the library's notes, and there are many.
        const notes = (messages.match(/^\/usr\/include\/[^\n]*: note: /gm) ?? []).length;
        assert.ok(folded === notes && notes >= 10, `${folded} notes folded of:\n${messages}`);
        assert.ok(messageLines(messages, FILE).every(({ text }) => !text?.includes('/usr/include/')));
    });
});
