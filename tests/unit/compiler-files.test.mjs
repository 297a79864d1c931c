// web/compiler-files.js, the compile worker's files, and web/module-server.js,
// the page's service worker: a copy of a file in the store that another
// page of the origin changed, or that is damaged, is never used but
// fetched again from the host; and what is wrong with a file is sent as
// data, which the page words in messages.js as it did before.

import assert from 'node:assert/strict';
import { createHash, webcrypto } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { runInNewContext } from 'node:vm';
import { brotliCompressSync } from 'node:zlib';
import { describe, it } from 'node:test';
import { dictionary } from '../../web/compiler/brotli-words.mjs';
import { CompilerFiles } from '../../web/compiler-files.js';
import { CompilerFault, FileFault } from '../../web/editor-states.js';
import { words } from '../../web/messages.js';

const SITE = 'https://school.example/alice/';
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// The site's compiler: a small object, kept as it is, a module large
// enough to be kept compressed, its words taken from brotli's dictionary
// too, and the dictionary.
const object = new TextEncoder().encode('\0asm an object of the site\'s own');
const module = new Uint8Array(Buffer.from(`\0asm${Array.from({ length: 400 }, (unused, at) => `the ${at % 7} of them`)}`));
const copy = brotliCompressSync(module);
const words8 = dictionary();
const manifest = { files: {
    'unbuffered.o': { bytes: object.length, sha256: sha256(object) },
    'llvm.core.wasm': { bytes: module.length, brotli: copy.length, start: Buffer.from(module.subarray(0, 8)).toString('hex'),
        sha256: sha256(module) },
    'brotli.dict': { bytes: words8.length, sha256: sha256(words8) },
}, support: ['unbuffered.o'], dictionary: 'brotli.dict' };
const siteFiles = { 'compiler/unbuffered.o': object, 'compiler/llvm.core.wasm.br': copy, 'compiler/brotli.dict': words8 };

// A body that breaks off after its first bytes, as a dropped connection.
const brokenOff = (bytes) => new Response(new ReadableStream({
    start(controller) {
        controller.enqueue(bytes.subarray(0, 20));
        controller.error(new TypeError('network error'));
    },
}));

// The web host: its files by path, each a body or a Response to answer
// with, and the paths that it was asked for.
function host(files = siteFiles) {
    const asked = [];
    const fetch = async (url) => {
        const path = new URL(url).href.slice(SITE.length);
        asked.push(path);
        const file = files[path];
        if (file instanceof Error) {
            throw file;
        }
        return file instanceof Response ? file
            : new Response(file ?? 'not found', { status: file ? 200 : 404, statusText: file ? 'OK' : 'Not Found' });
    };
    return { fetch, asked };
}

// Cache Storage's one store, as the compile worker uses it.
function store(entries = {}) {
    const kept = new Map(Object.entries(entries).map(([name, bytes]) => [`${SITE}compiler/${name}`, bytes]));
    return {
        kept,
        match: async (url) => (kept.has(url) ? new Response(kept.get(url), { headers: { 'Content-Type': 'x/y' } }) : undefined),
        put: async (url, response) => kept.set(url, new Uint8Array(await response.arrayBuffer())),
        delete: async (url) => kept.delete(url),
    };
}

function filesOf(web, storeOf = null, more = {}) {
    const files = new CompilerFiles({ site: SITE, manifest, fetch: web.fetch, subtle: webcrypto.subtle, ...more });
    files.expectAll();
    files.store = storeOf;
    files.storeName = `compiler ${SITE}compiler/ 0123`;
    return files;
}

const bytesOf = async (response) => new Uint8Array(await response.arrayBuffer());

describe('a file kept in the store', () => {
    it('is used as it is when it is the manifest\'s, and the host is not asked', async () => {
        const web = host();
        const files = filesOf(web, store({ 'unbuffered.o': object }));
        assert.deepEqual(await bytesOf(await files.file('unbuffered.o')), object);
        assert.deepEqual(web.asked, []);
    });

    const changes = [
        ['changed by another page of the origin', new TextEncoder().encode('\0asm an object that writes a line')],
        ['cut short', object.subarray(0, 10)],
        ['empty', new Uint8Array(0)],
    ];
    for (const [what, tampered] of changes) {
        it(`is fetched again from the host when it was ${what}, and kept anew`, async () => {
            const web = host();
            const kept = store({ 'unbuffered.o': tampered });
            const files = filesOf(web, kept);
            assert.deepEqual(await bytesOf(await files.file('unbuffered.o')), object);
            assert.deepEqual(web.asked, ['compiler/unbuffered.o']);
            assert.deepEqual(kept.kept.get(`${SITE}compiler/unbuffered.o`), object);
        });
    }

    it('is checked here when the answer to ?checked is not the service worker\'s', async () => {
        // An older service worker, or none, leaves ?checked to the host,
        // whose answer carries no SHA-256.
        const web = host({ ...siteFiles, 'compiler/llvm.core.wasm?checked': new Uint8Array([1, 2, 3]) });
        const files = filesOf(web, store({ 'llvm.core.wasm': module.subarray(1) }), { served: true });
        assert.deepEqual(await bytesOf(await files.file('llvm.core.wasm')), module);
        assert.deepEqual(web.asked, ['compiler/llvm.core.wasm?checked', 'compiler/llvm.core.wasm.br',
            'compiler/brotli.dict', 'compiler/llvm.core.wasm?checked']);
    });

    it('comes from the service worker when it answers with the file\'s SHA-256', async () => {
        const answer = new Response(module, { headers: { 'X-Compiler-Sha256': sha256(module) } });
        const web = host({ 'compiler/llvm.core.wasm?checked': answer });
        const files = filesOf(web, store(), { served: true });
        assert.equal(await files.file('llvm.core.wasm'), answer);
    });
});

describe('a file kept compressed', () => {
    // The host sends the .br copy as it is, or the browser has decoded it
    // already ("Content-Encoding: br" over https), so that the file itself
    // comes; either way the file is the manifest's, counted against the
    // bytes that came.
    const sent = [['as it is, decoded by the page', copy], ['decoded by the browser', module]];
    for (const [what, body] of sent) {
        it(`comes whole when the host sends it ${what}`, async () => {
            const reports = [];
            const files = filesOf(host({ ...siteFiles, 'compiler/llvm.core.wasm.br': body }), null,
                { report: (done) => reports.push(done) });
            files.expectAll();
            assert.deepEqual(await bytesOf(await files.file('llvm.core.wasm')), module);
            assert.equal(files.received['llvm.core.wasm'], body.length);
            assert.equal(files.expected['llvm.core.wasm'], body.length);
        });
    }
});

describe('what is wrong with a file', () => {
    // The host's answer for compiler/unbuffered.o (or the copy of
    // llvm.core.wasm), the fault sent, how the page words it, and whose
    // fault it says it is: the network's or the web host's.
    const network = /The network failed: .* no fault of the site's files/;
    const webHost = /the web host is at fault/;
    const cases = [
        ['the host cannot be reached', { 'compiler/unbuffered.o': new TypeError('Failed to fetch') },
            { problem: FileFault.UNREACHABLE, path: 'compiler/unbuffered.o', detail: 'Failed to fetch' },
            'compiler/unbuffered.o could not be fetched (Failed to fetch)', network],
        ['a file that breaks off as it comes', { 'compiler/unbuffered.o': brokenOff(object) },
            { problem: FileFault.BROKEN, path: 'compiler/unbuffered.o' },
            'compiler/unbuffered.o broke off as it came (network error)', network],
        ['a copy that breaks off as it comes', { ...siteFiles, 'compiler/llvm.core.wasm.br': brokenOff(copy) },
            { problem: FileFault.BROKEN, path: 'compiler/llvm.core.wasm.br' },
            'compiler/llvm.core.wasm.br broke off as it came (network error)', network],
        ['the host has no such file', {},
            { problem: FileFault.STATUS, path: 'compiler/unbuffered.o', status: 404, statusText: 'Not Found' },
            'the web host answered compiler/unbuffered.o with 404 Not Found', webHost],
        ['a file of another size', { 'compiler/unbuffered.o': object.subarray(1) },
            { problem: FileFault.SIZE, file: 'unbuffered.o', bytes: object.length - 1, expected: object.length },
            `compiler/unbuffered.o has ${object.length - 1} bytes, not the ${object.length} that the site's `
            + 'manifest.json says', webHost],
        ['a copy cut short on the host', { ...siteFiles, 'compiler/llvm.core.wasm.br': copy.subarray(0, 40) },
            { problem: FileFault.DAMAGED, path: 'compiler/llvm.core.wasm.br' },
            'the web host\'s compiler/llvm.core.wasm.br is damaged or cut short (', webHost],
        ['a damaged copy', { ...siteFiles, 'compiler/llvm.core.wasm.br': copy.map((byte, at) => (at === 9 ? byte ^ 0x55 : byte)) },
            { problem: FileFault.DAMAGED, path: 'compiler/llvm.core.wasm.br' },
            'the web host\'s compiler/llvm.core.wasm.br is damaged or cut short (', webHost],
        ['another file of the same size', { 'compiler/unbuffered.o': object.map((byte) => byte ^ 1) },
            { problem: FileFault.CHANGED, file: 'unbuffered.o' },
            'compiler/unbuffered.o is not the file that the site\'s manifest.json says', webHost],
    ];
    for (const [what, answers, fault, told, whose] of cases) {
        it(`is sent as data and worded by the page: ${what}`, async () => {
            const name = fault.path?.includes('llvm') ? 'llvm.core.wasm' : 'unbuffered.o';
            const files = filesOf(host(answers), store());
            await assert.rejects(async () => bytesOf(await files.file(name)));
            const [{ fault: sent }] = files.faults;
            const { detail, ...rest } = sent;
            assert.deepEqual(rest, Object.fromEntries(Object.entries(fault).filter(([key]) => key !== 'detail')));
            assert.equal(typeof (detail ?? ''), 'string');
            const said = words('compilerNotLoaded', { fault: CompilerFault.DOWNLOAD, ...sent });
            assert.ok(said.startsWith(`The compiler could not be loaded: ${told}`), said);
            assert.match(said, whose);
        });
    }
});

// The service worker, run as a browser runs it, on a store of one module.
function serviceWorker(stored) {
    const listeners = {};
    const returned = [];
    const caches = {
        match: async (url, { cacheName }) => {
            const bytes = cacheName === 'compiler https://school.example/alice/compiler/ 0123'
                ? stored[url] : undefined;
            const response = bytes && new Response(bytes);
            returned.push(response);
            return response;
        },
    };
    runInNewContext(readFileSync(new URL('../../web/module-server.js', import.meta.url), 'utf8'), {
        self: { location: { href: `${SITE}module-server.js` }, addEventListener: (type, listener) => {
            listeners[type] = listener;
        } },
        caches, crypto: webcrypto, Response, URL,
    });
    // Fetches `url` through it: resolves to its answer, or undefined when
    // it leaves the request to the network.
    return async (url, headers) => {
        let answer;
        listeners.fetch({ request: new Request(url, { headers }), respondWith: (promise) => {
            answer = promise;
        } });
        return { answer: await answer, returned };
    };
}

describe('the service worker', () => {
    const url = `${SITE}compiler/llvm.core.wasm`;
    const asked = { 'X-Compiler-Store': 'compiler https://school.example/alice/compiler/ 0123',
        'X-Compiler-Sha256': sha256(module) };

    it('answers with the stored module as it is when it is the manifest\'s', async () => {
        const { answer, returned } = await serviceWorker({ [url]: module })(`${url}?checked`, asked);
        assert.equal(answer, returned[0]);
        assert.deepEqual(await bytesOf(answer), module);
    });

    for (const [what, stored] of [['changed', module.map((byte) => byte + 1)], ['missing', undefined]]) {
        it(`answers 404 for a stored module ${what}`, async () => {
            const { answer } = await serviceWorker({ [url]: stored })(`${url}?checked`, asked);
            assert.equal(answer.status, 404);
        });
    }

    it('leaves every other request to the network', async () => {
        const fetch = serviceWorker({ [url]: module });
        const others = [
            [`${url}?stored`, asked],
            [`${url}?checked`, { 'X-Compiler-Store': asked['X-Compiler-Store'] }],
            [`${SITE}compiler/llvm-resources.tar?checked`, asked],
            [`https://school.example/evil/compiler/llvm.core.wasm?checked`, asked],
            [url, asked],
        ];
        for (const [other, headers] of others) {
            assert.equal((await fetch(other, headers)).answer, undefined, other);
        }
    });
});
