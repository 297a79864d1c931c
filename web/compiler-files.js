// The compiler's files, for the compile worker (compile-worker.js): what
// fetches them from the site's compiler/ folder, decodes and checks them,
// keeps them in the browser's Cache Storage and checks them again each
// time it reads them from there, and what steers the package
// @yowasp/clang to take its files from here. What the worker relies on in
// the package is pinned in web/compiler/package-pins.mjs, which the site's
// build checks.
//
// Faults are data, { problem, ...values } with a problem of FileFault,
// which the page words (messages.js); the engine's own words, where a
// fault has them, go in `detail`.

import { BrotliDecoder } from './brotli.js';
import { CompilerFault, FileFault } from './editor-states.js';

// The page's own fetch, before loadCompiler puts the package's in its
// place.
const siteFetch = globalThis.fetch.bind(globalThis);

// The header that names a module in the empty answer to the package's
// fetch of it (see steerPackage); the service worker's headers: the
// worker's store, and the SHA-256 that a stored file must have.
const MODULE_HEADER = 'X-Compiler-Module';
const STORE_HEADER = 'X-Compiler-Store';
const SHA_HEADER = 'X-Compiler-Sha256';

const hex = (digest) => Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('');

// Whether `bytes`, the start of a body, are the start of the file whose
// first bytes are `start` (in hex, as the manifest has them), as a
// browser that decoded a .br copy hands it on, or of the copy itself.
const isFileStart = (bytes, start) => bytes.length >= start.length / 2
    && hex(bytes.subarray(0, start.length / 2)) === start;

// An error from the engine running out of memory, which says so in
// several ways. Running out of stack is a RangeError too, and no lack of
// memory.
const outOfStack = (error) => /call stack|too much recursion|stack overflow/i.test(String(error?.message));
export const outOfMemory = (error) => !outOfStack(error) && (error instanceof RangeError
    || /out of memory|could not allocate|allocation failed/i.test(String(error?.message)));

// A fault of the files, as the error that a fetch or a stream fails with.
class FileError extends Error {
    constructor(fault) {
        super(`${fault.problem}: ${fault.path ?? fault.file}`);
        this.fault = fault;
    }
}

// The first `count` bytes of `reader`, or all of it when it is shorter;
// rejects with what broke it off.
async function readStart(reader, count) {
    let start = new Uint8Array(0);
    let done = false;
    while (start.length < count && !done) {
        const chunk = await reader.read();
        done = chunk.done;
        if (chunk.value) {
            const joined = new Uint8Array(start.length + chunk.value.length);
            joined.set(start);
            joined.set(chunk.value, start.length);
            start = joined;
        }
    }
    return start;
}

// The compiler's files of one version of the site: `site` the address of
// its folder, `manifest` its compiler/manifest.json. `report({ done,
// total })` is told the bytes as they come over the network; `served`
// says whether the page's service worker answers for the stored modules
// (module-server.js). `fetch`, `subtle` (WebCrypto's) and the store are
// the browser's, or a test's.
export class CompilerFiles {
    constructor({ site, manifest, report = () => {}, served = false, fetch = siteFetch, subtle = globalThis.crypto?.subtle }) {
        Object.assign(this, { site, manifest, report, served, fetch, subtle });
        // What each file has fetched, and what it is to, in bytes as they
        // come over the network: for a file with a compressed copy, the
        // size of the copy.
        this.received = {};
        this.expected = {};
        // What went wrong, each fault with `stale` when a file was not as
        // the manifest says: most often a copy from an older version of the
        // site that the browser's cache still held. Kept here, since the
        // error that a body's stream fails with reaches
        // WebAssembly.compileStreaming, which throws one of its own.
        this.faults = [];
        // The default cache mode, in which the browser's cache and the
        // host's validators spare a second visit the download, until a stale
        // file is found; then each file is asked of the host again.
        this.cacheMode = 'default';
        this.store = null;
        this.storeName = '';
    }

    // The address of the site's file compiler/NAME.
    url(name) {
        return new URL(`compiler/${name}`, this.site);
    }

    // Each file is to come in whole, and none has come yet.
    expectAll() {
        for (const [name, { bytes, brotli }] of Object.entries(this.manifest.files)) {
            this.expected[name] = brotli ?? bytes;
            this.received[name] = 0;
        }
    }

    progress() {
        const sum = (sizes) => Object.values(sizes).reduce((all, size) => all + size, 0);
        this.report({ done: sum(this.received), total: sum(this.expected) });
    }

    // Notes `fault` and returns it as an error to throw.
    fault(fault, stale = false) {
        this.faults.push({ fault, stale });
        return new FileError(fault);
    }

    // Whether `bytes` are the file `name` that the manifest says.
    async isManifests(name, bytes) {
        return hex(await this.subtle.digest('SHA-256', bytes)) === this.manifest.files[name].sha256;
    }

    // A Response of the file compiler/NAME's own bytes, from the store when
    // it holds the file as the manifest says; else from the host, and when
    // it is the file that the manifest says, kept in the store.
    async file(name) {
        const kept = await this.storedFile(name);
        if (kept) {
            this.received[name] = this.expected[name];
            this.progress();
            return kept;
        }
        const response = await this.fromHost(name);
        if (!this.store) {
            return response;
        }
        const bytes = await response.arrayBuffer();
        if (!(await this.isManifests(name, bytes))) {
            throw this.fault({ problem: FileFault.CHANGED, file: name }, true);
        }
        return this.keep(name, bytes, response.headers.get('Content-Type'));
    }

    // Where the browser has Cache Storage (in a secure context: https, or
    // http from localhost), the compiler's files are kept there as they are,
    // inflated and checked against their SHA-256, each under its own URL, in
    // a store named by this folder and the manifest's own hash: a new version
    // of the site is a new store, and the older ones are deleted. A later
    // visit so inflates nothing and asks the host for nothing but the
    // manifest. Any page of the same origin can change the store, though (a
    // teacher's folder beside another's on a school's host, one github.io
    // for many sites), and every later visit would run what it put there:
    // so a file read from the store is checked against its SHA-256 each
    // time, here or by the page's service worker, and a copy that is not
    // the manifest's is deleted and fetched again, never used. Without Cache
    // Storage (plain http from another host) the files come from fromHost on
    // every visit, as the browser's own cache has them.

    // The store's name begins so: the site's compiler/ folder, then the hash.
    storePrefix() {
        return `compiler ${this.url('').href} `;
    }

    async openStore(caches, manifestText) {
        if (!caches || !this.subtle) {
            return;
        }
        try {
            const name = this.storePrefix() + hex(await this.subtle.digest('SHA-256',
                new TextEncoder().encode(manifestText)));
            for (const older of await caches.keys()) {
                if (older.startsWith(this.storePrefix()) && older !== name) {
                    await caches.delete(older);
                }
            }
            this.store = await caches.open(name);
            this.storeName = name;
        } catch {
            // Storage that the browser refuses (a private window, a full
            // disk) is as if there were none.
            this.store = null;
        }
    }

    // The stored file `name` as the manifest says it, as a Response, or
    // null. A module comes from the page's service worker where it answers
    // (see fromServiceWorker), which checks it there; else the bytes are
    // read and checked here, and a stored copy that is not the manifest's
    // is deleted.
    async storedFile(name) {
        if (!this.store) {
            return null;
        }
        const served = await this.fromServiceWorker(name);
        if (served) {
            return served;
        }
        const url = this.url(name).href;
        const kept = await this.store.match(url).catch(() => undefined);
        const bytes = await kept?.arrayBuffer().catch(() => null);
        if (bytes && await this.isManifests(name, bytes)) {
            return new Response(bytes, { headers: { 'Content-Type': kept.headers.get('Content-Type') } });
        }
        if (kept) {
            await this.store.delete(url).catch(() => {});
        }
        return null;
    }

    // Keeps the file `name`, its `bytes` checked, in the store, with its
    // SHA-256 beside it; resolves to a Response of it, the service
    // worker's where it answers.
    async keep(name, bytes, type) {
        try {
            await this.store.put(this.url(name).href, new Response(bytes, { headers: {
                'Content-Type': type, [SHA_HEADER]: this.manifest.files[name].sha256,
            } }));
            const served = await this.fromServiceWorker(name);
            if (served) {
                return served;
            }
        } catch {
            // No room in the store: this visit goes on without it.
            this.store = null;
        }
        return new Response(bytes, { headers: { 'Content-Type': type } });
    }

    // The stored module `name` as the page's service worker answers with
    // it, or null: Chromium keeps the code that it compiles of a module
    // answered so, beside the stored file, for the next visit. The service
    // worker answers compiler/NAME.wasm?checked, from the store named, with
    // the stored Response as it is once its bytes have the SHA-256 asked
    // for; the stored Response carries that SHA-256 too, which an answer
    // of the host's (or of an older service worker's) does not.
    async fromServiceWorker(name) {
        if (!this.served || !name.endsWith('.wasm')) {
            return null;
        }
        const { sha256 } = this.manifest.files[name];
        try {
            const response = await this.fetch(`${this.url(name).href}?checked`,
                { headers: { [STORE_HEADER]: this.storeName, [SHA_HEADER]: sha256 } });
            if (response.ok && response.headers.get(SHA_HEADER) === sha256) {
                return response;
            }
            await response.body?.cancel();
        } catch {
            // As if the page had no service worker.
        }
        return null;
    }

    // Fetching from the host. Each file comes from its compressed copy when
    // it has one, with a Response of the file's own bytes and type.
    // Whatever the host does, it works:
    //
    // - A host that sends the copy as it is (nginx, lighttpd, Apache and
    //   Python's http.server as installed) sends a fifth of the file's
    //   bytes, which the page's own decoder (brotli.js) decodes as they come.
    // - A host that sends a .br with "Content-Encoding: br", which a browser
    //   decodes itself over https, is told apart by the bytes, not by its
    //   headers: the file's own first bytes, which the manifest has, or not.
    //   So is one that compresses the copy again with gzip, which the
    //   browser takes off.
    // - A host that sends .wasm files as application/octet-stream, which
    //   WebAssembly.compileStreaming refuses, does not matter: the Response
    //   made here has the type that the file is.
    //
    // The package's own files are always taken from the copy, never from the
    // host's own compression of the file, since it wraps every response it
    // fetches in a stream of its own to count its progress (its
    // #fetchResources): a module compiled from it never has a URL, and so
    // Chromium's cache of compiled code never serves it, whatever the host
    // sends. Ordinary fetches with the default cache mode let the browser's
    // cache and the host's validators (ETag, Last-Modified) spare a second
    // visit the download; a file found stale is fetched again (see cacheMode).
    async fromHost(name) {
        const { brotli } = this.manifest.files[name];
        const path = `compiler/${name}${brotli === undefined ? '' : '.br'}`;
        let response;
        try {
            response = await this.fetch(new URL(path, this.site), { cache: this.cacheMode });
        } catch (error) {
            throw this.fault({ problem: FileFault.UNREACHABLE, path, detail: error.message });
        }
        if (!response.ok) {
            throw this.fault({ problem: FileFault.STATUS, path, status: response.status,
                statusText: response.statusText });
        }
        const body = await this.decoded(response.body, name, path);
        return new Response(body, { headers: {
            'Content-Type': name.endsWith('.wasm') ? 'application/wasm' : 'application/octet-stream',
        } });
    }

    // The body `stream` of `path`, compiler/NAME or its compressed copy
    // compiler/NAME.br, as a stream of the file's own bytes: it counts what
    // comes into received[name] and, when it is the copy, decodes it.
    async decoded(stream, name, path) {
        const { start: fileStart, brotli } = this.manifest.files[name];
        const reader = stream.getReader();
        const start = await readStart(reader, brotli === undefined ? 0 : fileStart.length / 2).catch((error) => {
            throw this.fault({ problem: FileFault.BROKEN, path, detail: error.message });
        });
        const files = this;
        const counted = new ReadableStream({
            start(controller) {
                files.received[name] = start.length;
                controller.enqueue(start);
            },
            async pull(controller) {
                const chunk = await reader.read();
                if (chunk.done) {
                    controller.close();
                    return;
                }
                files.received[name] += chunk.value.length;
                files.progress();
                controller.enqueue(chunk.value);
            },
            cancel: (reason) => reader.cancel(reason),
        });
        if (brotli !== undefined && !isFileStart(start, fileStart)) {
            return this.checked(this.unbrotli(counted, name, path), name, path);
        }
        // The file as it is, or the copy that the browser decoded already
        // ("Content-Encoding: br"): what comes is the whole file's size.
        this.expected[name] = this.manifest.files[name].bytes;
        return this.checked(counted, name, path);
    }

    // brotli's static dictionary, which the decoder needs, fetched once.
    dictionary() {
        this.words ??= this.file(this.manifest.dictionary)
            .then(async (response) => new Uint8Array(await response.arrayBuffer()));
        return this.words;
    }

    // The stream `copy` of a file's brotli copy, decoded as it comes, a
    // meta-block at a time; a copy that cannot be decoded is the host's.
    unbrotli(copy, name, path) {
        const reader = copy.getReader();
        const { bytes, brotli } = this.manifest.files[name];
        const files = this;
        let decoder;
        const damaged = (error) => this.fault({ problem: FileFault.DAMAGED, path, detail: error.message }, true);
        return new ReadableStream({
            async start() {
                decoder = new BrotliDecoder({ dictionary: await files.dictionary(), size: bytes, compressedSize: brotli });
            },
            async pull(controller) {
                for (;;) {
                    const chunk = await reader.read();
                    let decoded;
                    try {
                        if (!chunk.done) {
                            decoder.push(chunk.value);
                        }
                        decoded = decoder.take(chunk.done);
                    } catch (error) {
                        controller.error(damaged(error));
                        return;
                    }
                    if (decoded.length > 0) {
                        controller.enqueue(decoded);
                    }
                    if (chunk.done) {
                        controller.close();
                    }
                    if (chunk.done || decoded.length > 0) {
                        return;
                    }
                }
            },
            cancel: (reason) => reader.cancel(reason),
        });
    }

    // The stream `file` of the file `name` as it is, failing, with a fault
    // noted, when it breaks off, cannot be decoded or is not the size that
    // the manifest says.
    checked(file, name, path) {
        const reader = file.getReader();
        const expected = this.manifest.files[name].bytes;
        let size = 0;
        const fail = (controller, fault, stale) => controller.error(this.fault(fault, stale));
        return new ReadableStream({
            async pull(controller) {
                let chunk;
                try {
                    chunk = await reader.read();
                } catch (error) {
                    if (error instanceof FileError) {
                        controller.error(error);
                    } else {
                        fail(controller, { problem: FileFault.BROKEN, path, detail: error.message });
                    }
                    return;
                }
                if (!chunk.done) {
                    size += chunk.value.length;
                    controller.enqueue(chunk.value);
                } else if (size !== expected) {
                    fail(controller, { problem: FileFault.SIZE, file: name, bytes: size, expected }, true);
                } else {
                    controller.close();
                }
            },
            cancel: (reason) => reader.cancel(reason),
        });
    }
}

// The package compiles each of its modules with
// WebAssembly.compileStreaming from a Response of its own, which has no
// URL (see fromHost). So the fetch that it makes of a module answers with
// an empty Response that names the module in a header, and
// WebAssembly.compileStreaming, in this worker, compiles the module from
// files.file in its place. The fetch that the package keeps when its
// script is first run, globalThis.fetch then, has its files from
// files.file, its modules by way of WebAssembly.compileStreaming, all else
// as usual.
function steerPackage(files) {
    const compileStreaming = WebAssembly.compileStreaming?.bind(WebAssembly);
    const known = (name) => name !== null && Object.hasOwn(files.manifest.files, name);
    if (compileStreaming) {
        WebAssembly.compileStreaming = async (source) => {
            const response = await source;
            const name = response.headers.get(MODULE_HEADER);
            if (!known(name)) {
                return compileStreaming(response);
            }
            await response.body?.cancel();
            return compileStreaming(files.file(name));
        };
    }
    globalThis.fetch = (input, init) => {
        const folder = files.url('');
        const url = new URL(input instanceof Request ? input.url : input, folder);
        const name = url.href.startsWith(folder.href) ? url.href.slice(folder.href.length) : null;
        if (url.search === '' && known(name)) {
            if (compileStreaming && name.endsWith('.wasm')) {
                return Promise.resolve(new Response(new Uint8Array(0), { headers: { [MODULE_HEADER]: name } }));
            }
            return files.file(name);
        }
        return siteFetch(input, init);
    };
}

// Fetches the package's files and the support files; resolves to the
// support files as the package takes them, a name with a folder in it
// (include/bits/stdc++.h) a file in that folder.
async function fetchAll(files, compiler) {
    files.expectAll();
    const support = {};
    const supportFiles = Promise.all(files.manifest.support.map(async (name) => {
        const bytes = new Uint8Array(await (await files.file(name)).arrayBuffer());
        const path = name.split('/');
        const dir = path.slice(0, -1).reduce((tree, part) => (tree[part] ??= {}), support);
        dir[path[path.length - 1]] = bytes;
    }));
    supportFiles.catch(() => {}); // thrown below, after the package's files
    // With no arguments the package only fetches its files; their
    // progress is counted in fromHost, as they come over the network.
    await compiler.runClang(null, {}, { fetchProgress() {} });
    await supportFiles;
    return support;
}

// The manifest, which says what this version of the site holds, asked of
// the host each time (a few hundred bytes, or a 304 answer): { text,
// manifest }, or { failed } with the fault, 'missing' when the site has no
// compiler.
async function fetchManifest(site) {
    const path = 'compiler/manifest.json';
    let response;
    try {
        response = await siteFetch(new URL(path, site), { cache: 'no-cache' });
    } catch (error) {
        return { failed: { fault: CompilerFault.DOWNLOAD, problem: FileFault.UNREACHABLE, path, detail: error.message } };
    }
    if (response.status === 404) {
        return { failed: { fault: CompilerFault.MISSING } };
    }
    if (!response.ok) {
        await response.body?.cancel();
        return { failed: { fault: CompilerFault.DOWNLOAD, problem: FileFault.STATUS, path,
            status: response.status, statusText: response.statusText } };
    }
    let text;
    try {
        text = await response.text();
    } catch (error) {
        return { failed: { fault: CompilerFault.DOWNLOAD, problem: FileFault.BROKEN, path, detail: error.message } };
    }
    try {
        return { text, manifest: JSON.parse(text) };
    } catch (error) {
        return { failed: { fault: CompilerFault.DOWNLOAD, problem: FileFault.DAMAGED, path, detail: error.message } };
    }
}

// Loads the compiler from the site's folder `site`: resolves to {
// compiler, manifest, support }, the package's module, the manifest and
// the support files, or to { failed } with what failed, { fault, ...values
// } (CompilerFault, and a FileFault's values).
export async function loadCompiler({ site, served, report }) {
    const { text, manifest, failed } = await fetchManifest(site);
    if (failed) {
        return { failed };
    }
    const files = new CompilerFiles({ site, manifest, served, report });
    await files.openStore(globalThis.caches, text);
    try {
        steerPackage(files);
        const compiler = await import(files.url('bundle.js').href);
        let support;
        try {
            support = await fetchAll(files, compiler);
        } catch (error) {
            if (!files.faults.some(({ stale }) => stale)) {
                throw error;
            }
            // The site was changed since the browser cached its files:
            // once more, with each file asked of the host.
            files.faults.length = 0;
            files.cacheMode = 'no-cache';
            support = await fetchAll(files, compiler);
        }
        return { compiler, manifest, support };
    } catch (error) {
        if (files.faults.length > 0) {
            return { failed: { fault: CompilerFault.DOWNLOAD, ...files.faults[0].fault } };
        }
        return { failed: outOfMemory(error) ? { fault: CompilerFault.MEMORY }
            : { fault: CompilerFault.DOWNLOAD, detail: String(error?.message ?? error) } };
    }
}
