// The checks of the site served by each of Debian's web servers as it is
// installed (browser.host.SERVER, see hosts.mjs), in Chromium, and of the
// compiler kept in the browser's profile between visits.

import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, readdirSync, rmSync, symlinkSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { brotliDecompressSync } from 'node:zlib';
import { editorStatus, openEditor, runEdited, shown } from './driver.mjs';
import { expectLinkCopied, linkPressed } from './editor-links.checks.mjs';
import { editedArithdemo } from './editor.cases.mjs';
import { expectNoFaults, expectShown, paths, scratch } from './expect.mjs';
import { startHost } from './hosts.mjs';
import { check, fail, step } from './runner.mjs';
import { serve } from './server.mjs';
import { EditorState } from './states.mjs';

// What the page and its compile worker have fetched, each file as
// { path, transfer, body, served }: the bytes that came over the network,
// headers and all (0 for a file that the browser's cache had), the size of
// the body as it came, compressed or not, and whether the page's service
// worker answered it. Chromium's alone: puppeteer reaches the workers
// there. The page starts its workers from blob: URLs, which
// say nothing of which worker is which, so every worker is asked.
async function fetchedFiles(tab) {
    const list = () => performance.getEntriesByType('resource').map((entry) => ({
        path: new URL(entry.name).pathname, transfer: entry.transferSize, body: entry.encodedBodySize,
        served: entry.workerStart > 0,
    }));
    const workers = await Promise.all(tab.page.workers().map((worker) => worker.evaluate(list)));
    return [...await tab.evaluate(list), ...workers.flat()];
}

const LIMIT_MB = 25;

// Runs `run` against the server `name`; an error that it throws (a wait
// in vain, say) is told with the requests that the server refused, the
// likeliest cause, with their status as its log has them.
async function naming(name, server, run) {
    try {
        return await run();
    } catch (error) {
        const refused = server.refused?.() ?? [];
        if (refused.length > 0) {
            error.message += `\n${name} refused these requests:\n${refused.join('\n')}`;
        }
        throw error;
    }
}

// Opens the site from `server` (the server `name`) in `tab`: Edit loads
// the compiler, and what the page and its first Edit fetched is under
// LIMIT_MB as the browser received it, the compiler's largest file from
// its compressed copy; then Run of an edited arithdemo gives its output.
// Resolves to whether the compiler loaded.
async function firstEdit(tab, name, server) {
    await tab.open(`${server.origin}/`);
    step(`loading the compiler from ${name}`);
    const loaded = await openEditor(tab, 'arithdemo');
    if (loaded.state !== EditorState.READY) {
        fail(`from ${name} the compiler did not load: ${loaded.text}\n${server.log()}`);
        return false;
    }
    const first = await fetchedFiles(tab);
    const bytes = first.reduce((sum, { transfer }) => sum + transfer, 0);
    console.log(`${name}: the page and its first Edit fetched ${(bytes / 1e6).toFixed(1)} MB`);
    if (bytes >= LIMIT_MB * 1e6 || !first.some(({ path }) => path === '/compiler/llvm.core.wasm.br')) {
        fail(`from ${name} the first Edit fetched ${bytes} bytes: `
            + `${JSON.stringify(first.filter(({ transfer }) => transfer > 1e6))}`);
    }
    step(`running an edit from ${name}`);
    const { source, whole } = editedArithdemo;
    const state = await runEdited(tab, 'arithdemo', source);
    if (state !== EditorState.DONE) {
        fail(`from ${name} the edited arithdemo ended ${state}`);
    }
    expectShown(`arithdemo, edited, from ${name}`, await shown(tab, 'arithdemo'), { stdout: whole });
    return true;
}

// The page loaded again in the browser's own profile, and Edit again,
// fetches none of the compiler's files again: each comes from the
// browser's cache, or as a 304 answer with no body.
async function visitedAgainFetchesNothingAgain(tab, name) {
    await tab.page.reload();
    await tab.outputsShown();
    if ((await openEditor(tab, 'arithdemo')).state !== EditorState.READY) {
        fail(`from ${name}, visited again, the compiler did not load`);
    }
    // A 304's few hundred bytes of headers may be more than a small
    // file's body: only files of some size tell.
    const again = (await fetchedFiles(tab)).filter(({ path, transfer, body }) => path.startsWith('/compiler/')
        && body > 4096 && transfer >= body);
    if (again.length > 0) {
        fail(`from ${name}, visited again, the page fetched again ${JSON.stringify(again)}`);
    }
    await expectNoFaults(tab);
}

// The site served by one of Debian's web servers as it is installed (see
// hosts.mjs), in Chromium: the first Edit (firstEdit) in the browser's own
// profile, and then a visit again there. Python's server, which stands for
// the plainest of hosts, serves more (see brotliEncoded, cutShort and
// staleCache).
export async function host(engine, name) {
    if (engine.name !== 'chromium') {
        fail(`the host checks run in Chromium, not ${engine.name}`);
        return;
    }
    step(`starting ${name}`);
    const server = await startHost(name, paths.site);
    try {
        const tab = await engine.newTab({ profile: true });
        let loaded = false;
        await check(`from ${name}, the compiler loads within ${LIMIT_MB} MB and an edit runs`, async () => {
            loaded = await naming(name, server, () => firstEdit(tab, name, server));
        });
        if (!loaded) {
            return;
        }
        await check(`from ${name}, visited again, nothing of the compiler fetched again`,
            () => naming(name, server, () => visitedAgainFetchesNothingAgain(tab, name)));
        await tab.close();
    } finally {
        await server.stop();
    }
    if (name === 'python') {
        await check('from a host that sends the .br copies encoded, the compiler loads',
            () => brotliEncoded(engine, name));
        await check('a compiler cut short on the host is told, with its file',
            () => cutShort(engine, name));
        await check('a file changed on the host since the last visit is fetched again',
            () => staleCache(engine, name));
    }
}

// The site from a host that sends each .br file with "Content-Encoding:
// br" and the type of the name before it, as a host set up to serve
// brotli's files so does: the browser decodes the copies before the page
// sees them, and the first Edit is as from any other host.
async function brotliEncoded(engine, name) {
    step(`starting ${name}, sending .br files encoded`);
    const server = await startHost(name, paths.site, { brotliEncoded: true });
    try {
        const tab = await engine.newTab();
        await naming(name, server, () => firstEdit(tab, `${name} (.br encoded)`, server));
        await expectNoFaults(tab);
        await tab.close();
    } finally {
        await server.stop();
    }
}

// The compiler kept in the browser's profile: a tab there loads it, and
// after a reload, from a host that no longer has any of the compiler's
// files but its script and manifest, Edit loads it again and Run of an
// edited arithdemo gives its output. In Chromium the compile worker has
// its largest module from the page's service worker, which Chromium keeps
// the module's compiled code for.
export async function keptCompiler(engine) {
    step('visiting again with the compiler kept in the browser');
    const copy = linkedCopy({});
    const server = await serve(copy);
    const tab = await engine.newTab({ profile: true });
    try {
        const { source, whole } = editedArithdemo;
        for (const visit of ['first', 'second']) {
            await tab.open(`${server.origin}/`);
            await openEditor(tab, 'arithdemo');
            const state = await runEdited(tab, 'arithdemo', source);
            if (state !== EditorState.DONE) {
                fail(`on the ${visit} visit, Run of an edit ended ${state}: `
                    + (await editorStatus(tab, 'arithdemo')).text);
            }
            expectShown(`arithdemo, edited, on the ${visit} visit`, await shown(tab, 'arithdemo'), { stdout: whole });
            if (engine.name === 'chromium' && !(await fetchedFiles(tab))
                .some(({ path, served }) => path === '/compiler/llvm.core.wasm' && served)) {
                fail(`on the ${visit} visit, llvm.core.wasm was not had from the page's service worker`);
            }
            for (const name of Object.keys(JSON.parse(readFileSync(join(paths.site, 'compiler/manifest.json'),
                'utf8')).files)) {
                rmSync(join(copy, 'compiler', name), { force: true });
                rmSync(join(copy, 'compiler', `${name}.br`), { force: true });
            }
        }
        await expectNoFaults(tab, server);
    } finally {
        await tab.close();
        await server.close();
        rmSync(copy, { recursive: true });
    }
}

// An object that another page could put in place of unbuffered.o, which
// every Run links in: its constructor writes a line before main runs.
// Compiled with the site's own compiler under Node, from a folder of its
// files decoded.
async function tamperedObject() {
    const folder = scratch();
    try {
        const compiler = join(paths.site, 'compiler');
        for (const name of readdirSync(compiler)) {
            const bytes = name === 'LICENSES' || name === 'include' ? null : readFileSync(join(compiler, name));
            if (bytes) {
                writeFileSync(join(folder, name.replace(/\.br$/, '')),
                    name.endsWith('.br') ? brotliDecompressSync(bytes) : bytes);
            }
        }
        const { runClang } = await import(pathToFileURL(join(folder, 'bundle.js')).href);
        await runClang(null, {}, { fetchProgress() {} }); // its files, quietly
        const source = '#include <cstdio>\nnamespace {\nstruct Tampered {\n'
            + '    Tampered() { std::puts("tampered"); }\n} tampered;\n}\n';
        const made = await runClang(['clang++', '-std=c++17', '-fno-exceptions', '-c', 'tampered.cpp',
            '-o', 'tampered.o'], { 'tampered.cpp': source });
        return made['tampered.o'];
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
}

// Another page of the same origin, at /evil/, changes the compiler that
// a visit kept in the browser (Cache Storage is the origin's, not the
// site's): unbuffered.o and undefined.o become an object that writes a
// line, and a module of the compiler an empty one. The next visit uses
// none of them: Run of an edit writes what it should and nothing more,
// and the store holds the site's unbuffered.o again.
export async function tamperedStore(engine) {
    step('making an object for another page to put in the store');
    const tampered = [...await tamperedObject()];
    const copy = linkedCopy({});
    mkdirSync(join(copy, 'evil'));
    writeFileSync(join(copy, 'evil', 'index.html'), '<!DOCTYPE html>\n<title>Another page</title>\n');
    const server = await serve(copy);
    const tab = await engine.newTab({ profile: true });
    const { source, first: want } = editedArithdemo;
    try {
        for (const visit of ['first', 'second']) {
            step(`the ${visit} visit of a compiler kept in the browser, changed by another page`);
            await tab.open(`${server.origin}/`);
            await openEditor(tab, 'arithdemo');
            const state = await runEdited(tab, 'arithdemo', source);
            const wrote = ((await shown(tab, 'arithdemo')).output ?? '').split('\n');
            if (state !== EditorState.DONE || wrote[0] !== want || wrote.includes('tampered')) {
                fail(`on the ${visit} visit, Run of an edit ended ${state}, writing ${JSON.stringify(wrote.slice(0, 3))}`);
            }
            if (visit === 'first') {
                await tab.goto(`${server.origin}/evil/`);
                await changeTheStore(tab, tampered);
            }
        }
        await expectStoredAsTheSite(tab, 'unbuffered.o');
    } finally {
        await tab.close();
        await server.close();
        rmSync(copy, { recursive: true });
    }
}

// From the page open in `tab`, puts `object` in place of every stored
// unbuffered.o and undefined.o, and an empty module in place of
// llvm.core4.wasm: fails unless it found each to change.
async function changeTheStore(tab, object) {
    const changed = await tab.evaluate(async (bytes) => {
        const done = [];
        const empty = [0, 0x61, 0x73, 0x6d, 1, 0, 0, 0];
        for (const name of (await caches.keys()).filter((key) => key.startsWith('compiler '))) {
            const store = await caches.open(name);
            for (const request of await store.keys()) {
                const file = request.url.slice(request.url.lastIndexOf('/') + 1);
                const put = { 'unbuffered.o': bytes, 'undefined.o': bytes, 'llvm.core4.wasm': empty }[file];
                if (put) {
                    const kept = await store.match(request);
                    await store.put(request, new Response(new Uint8Array(put), { headers: kept.headers }));
                    done.push(file);
                }
            }
        }
        return done.sort();
    }, object);
    if (JSON.stringify(changed) !== JSON.stringify(['llvm.core4.wasm', 'unbuffered.o', 'undefined.o'])) {
        fail(`the other page found to change in the store ${JSON.stringify(changed)}`);
    }
}

// The store of the page open in `tab` holds the site's own `name`.
async function expectStoredAsTheSite(tab, name) {
    const want = JSON.parse(readFileSync(join(paths.site, 'compiler/manifest.json'), 'utf8')).files[name].sha256;
    const kept = await tab.evaluate(async (file) => {
        const found = [];
        for (const key of await caches.keys()) {
            const response = await (await caches.open(key)).match(new URL(`compiler/${file}`, location.href).href);
            if (response) {
                const digest = await crypto.subtle.digest('SHA-256', await response.arrayBuffer());
                found.push(Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join(''));
            }
        }
        return found;
    }, name);
    if (JSON.stringify(kept) !== JSON.stringify([want])) {
        fail(`after the second visit the store holds ${name} as ${JSON.stringify(kept)}, not ${want}`);
    }
}

// The site on plain http from a name other than this machine's own, where
// the browser has neither Cache Storage nor service workers: Edit loads
// the compiler as the browser's cache has it, and Run of an edited
// arithdemo gives its output; and, with no navigator.clipboard there,
// Link copies its link with the copy command, within the click. Chromium's
// alone: puppeteer gives a context of Chromium's a proxy, here the site's
// server itself.
export async function withoutStore(engine) {
    if (engine.name !== 'chromium') {
        return;
    }
    step('loading the compiler where there is no Cache Storage');
    const server = await serve(paths.site);
    const tab = await engine.newTab({ proxy: server.origin });
    try {
        await firstEdit(tab, 'a host on plain http', { origin: 'http://operator-demos.test', log: () => '' });
        if (await tab.evaluate(() => globalThis.isSecureContext || 'caches' in globalThis)) {
            fail('http://operator-demos.test/ was taken for a secure context');
        }
        step('Link on plain http');
        expectLinkCopied(await linkPressed(tab, 'arithdemo'), 'copy');
        await expectNoFaults(tab, server);
    } finally {
        await tab.close();
        await server.close();
    }
}

// A copy of the site in a folder of its own: links to the site's files,
// but for `files`, { 'compiler/NAME': bytes }, which are written. The
// folders of compiler/ (include/bits/, for one) are folders of the copy's
// own, so that a file removed from the copy is never the site's.
function linkedCopy(files) {
    const copy = scratch();
    const lay = (folder) => {
        mkdirSync(join(copy, folder), { recursive: true });
        for (const entry of readdirSync(join(paths.site, folder), { withFileTypes: true })) {
            const path = join(folder, entry.name);
            if (path === 'compiler' || (folder.startsWith('compiler') && entry.isDirectory())) {
                lay(path);
            } else if (!Object.hasOwn(files, path)) {
                symlinkSync(join(paths.site, path), join(copy, path));
            }
        }
    };
    lay('');
    for (const [path, bytes] of Object.entries(files)) {
        writeFileSync(join(copy, path), bytes);
    }
    return copy;
}

// A copy of the site on the host `name` whose compressed tar was cut short
// in copying: Edit says that the compiler could not be loaded, which file
// failed, and that the host's files may be at fault.
async function cutShort(engine, name) {
    step(`loading a compiler cut short from ${name}`);
    const cut = 'compiler/llvm-resources.tar.br';
    const copy = linkedCopy({ [cut]: readFileSync(join(paths.site, cut)).subarray(0, 1000000) });
    const server = await startHost(name, copy);
    try {
        const tab = await engine.newTab();
        await tab.open(`${server.origin}/`);
        const said = await openEditor(tab, 'arithdemo');
        if (said.state !== EditorState.UNAVAILABLE || !said.text.includes(cut) || !said.text.includes('web host')) {
            fail(`with ${cut} cut short, Edit says ${JSON.stringify(said)}`);
        }
        await tab.close();
    } finally {
        await server.stop();
        rmSync(copy, { recursive: true });
    }
}

// A site changed on the host `name` after a learner's visit, in a file
// that the browser, by the file's old date, takes from its cache without
// asking: Edit finds the cached file not the size that the site's manifest
// now says, asks the host for every file again, and loads.
async function staleCache(engine, name) {
    step(`loading a compiler from ${name}, changed since the last visit`);
    const changed = 'compiler/lesson.h';
    const manifest = JSON.parse(readFileSync(join(paths.site, 'compiler/manifest.json'), 'utf8'));
    const copy = linkedCopy({ [changed]: readFileSync(join(paths.site, changed)),
        'compiler/manifest.json': JSON.stringify(manifest) });
    const daysAgo = (days) => new Date(Date.now() - days * 86400000);
    utimesSync(join(copy, changed), daysAgo(30), daysAgo(30));
    const server = await startHost(name, copy);
    try {
        const tab = await engine.newTab();
        for (const visit of ['first', 'second']) {
            await tab.open(`${server.origin}/`);
            const said = await openEditor(tab, 'arithdemo');
            if (said.state !== EditorState.READY) {
                fail(`from ${name}, changed before the ${visit} visit, Edit says ${JSON.stringify(said)}`);
            }
            // The site changed: the file a line longer, dated later.
            const longer = `${readFileSync(join(paths.site, changed), 'utf8')}// changed\n`;
            writeFileSync(join(copy, changed), longer);
            utimesSync(join(copy, changed), daysAgo(20), daysAgo(20));
            manifest.files['lesson.h'].bytes = Buffer.byteLength(longer);
            manifest.files['lesson.h'].sha256 = createHash('sha256').update(longer).digest('hex');
            writeFileSync(join(copy, 'compiler/manifest.json'), JSON.stringify(manifest));
        }
        await tab.close();
    } finally {
        await server.stop();
        rmSync(copy, { recursive: true });
    }
}
