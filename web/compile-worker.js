// Compiles the learner's C++ off the page's own thread with clang and lld
// compiled to WebAssembly (the npm package @yowasp/clang, which the site
// build lays out in compiler/). Nothing of the compiler is fetched before
// the page starts this worker, which it does when the learner first
// presses Edit.
//
// The page starts it from a blob: URL (see editor.js), where an address
// relative to the script's own would lead nowhere: it is sent
// { load: SITE, served } first, SITE the address of the site's folder,
// which holds compiler/, and `served` whether the page's service worker
// answers for the modules that it keeps (see storedModule), and answers
// with { progress: { done, total } } as the compiler's files come (in
// bytes over the network: see fetchCompilerFile), then { ready: true } or
// { failed: { fault, detail } }, fault 'missing' (the site was built
// without the compiler), 'download' or 'memory' (CompilerFault). Then, for each
// { compile: { id, name, source } }, it answers { compiled: { id, ok,
// diagnostics, bytes, ranges } }: the compiler's messages as text, and
// when it succeeded the module and its line table (lines.js) for the
// file name.cpp; reused: true when the source had not changed since its
// last compile, whose module it is.

import { lineRanges } from './lines.js';

let site;
let compiler;
let manifest;
const support = {}; // the files that every compile gets beside the source

// An error from the engine running out of memory, which says so in
// several ways. Running out of stack is a RangeError too, and no lack of
// memory.
const outOfStack = (error) => /call stack|too much recursion|stack overflow/i.test(String(error?.message));
const outOfMemory = (error) => !outOfStack(error) && (error instanceof RangeError
    || /out of memory|could not allocate|allocation failed/i.test(String(error?.message)));

// The page's own fetch, before load() puts compilerFetch in its place.
const siteFetch = globalThis.fetch.bind(globalThis);

// The address of the site's file compiler/NAME (or any path under it).
const compilerUrl = (name) => new URL(`compiler/${name}`, site);

async function fetchFile(name, as, init) {
    const response = await siteFetch(compilerUrl(name), init);
    if (!response.ok) {
        throw Object.assign(new Error(`compiler/${name}: HTTP ${response.status}`),
            { status: response.status });
    }
    return response[as]();
}

// What the loading has fetched of each file, and what it expects to, in
// bytes as they come over the network: for a file with a compressed copy,
// the size of the copy.
const received = {};
const expected = {};
const report = () => {
    const sum = (sizes) => Object.values(sizes).reduce((all, size) => all + size, 0);
    postMessage({ progress: { done: sum(received), total: sum(expected) } });
};

// The first two bytes of every gzip file, and of none of the compiler's
// own files (a WebAssembly module begins 00 61, a tar with a file's name,
// a precompiled header with "CPCH").
const isGzip = (bytes) => bytes.length >= 2 && bytes[0] === 0x1f && bytes[1] === 0x8b;

// The body `stream` of `path`, compiler/NAME or its compressed copy
// compiler/NAME.gz, as a stream of the file's own bytes: it counts what
// comes into received[name] and, when it is gzip's, inflates it.
async function inflated(stream, name, path) {
    const reader = stream.getReader();
    // Enough of the start to tell whether it is gzip.
    let start = new Uint8Array(0);
    let done = false;
    while (start.length < 2 && !done) {
        const chunk = await reader.read().catch((error) => {
            throw new Error(`${path} broke off (${error.message})`);
        });
        done = chunk.done;
        if (chunk.value) {
            const joined = new Uint8Array(start.length + chunk.value.length);
            joined.set(start);
            joined.set(chunk.value, start.length);
            start = joined;
        }
    }
    const counted = new ReadableStream({
        start(controller) {
            received[name] = start.length;
            controller.enqueue(start);
        },
        async pull(controller) {
            const chunk = await reader.read();
            if (chunk.done) {
                controller.close();
                return;
            }
            received[name] += chunk.value.length;
            report();
            controller.enqueue(chunk.value);
        },
        cancel: (reason) => reader.cancel(reason),
    });
    let file = counted;
    if (isGzip(start)) {
        file = counted.pipeThrough(new DecompressionStream('gzip'));
    } else {
        // The host sent the copy with "Content-Encoding: gzip", and the
        // browser inflated it already: what came was the whole file's size.
        expected[name] = manifest.files[name].bytes;
    }
    return checked(file, name, path);
}

// What went wrong with the compiler's files, each { message, stale }, as
// said to the learner: kept here, since the error that a body's stream
// fails with reaches WebAssembly.compileStreaming, which throws one of its
// own. `stale` when a file was not the size that the manifest says: most
// often a copy from an older version of the site that the browser's cache
// still held.
const faults = [];

// The stream `file` of the file `name` as it is, failing, with a fault
// said, when it breaks off, cannot be inflated or is not the size that
// the manifest says.
function checked(file, name, path) {
    const reader = file.getReader();
    let size = 0;
    const fault = (controller, message, stale = false) => {
        faults.push({ message, stale });
        controller.error(new Error(message));
    };
    return new ReadableStream({
        async pull(controller) {
            let chunk;
            try {
                chunk = await reader.read();
            } catch (error) {
                fault(controller, `${path} broke off or is damaged (${error.message})`);
                return;
            }
            if (!chunk.done) {
                size += chunk.value.length;
                controller.enqueue(chunk.value);
            } else if (size !== manifest.files[name].bytes) {
                fault(controller, `compiler/${name} has ${size} bytes, not the `
                    + `${manifest.files[name].bytes} that the site's manifest.json says`, true);
            } else {
                controller.close();
            }
        },
        cancel: (reason) => reader.cancel(reason),
    });
}

// The cache mode of the compiler's files: the default, in which the
// browser's cache and the host's validators spare a second visit the
// download, until a stale file is found; then each is asked of the host
// again.
let cacheMode = 'default';

// Fetches compiler/NAME for the package or for the support files, from
// its compressed copy when it has one, and answers with a Response of the
// file's own bytes and type. Whatever the host does, it works:
//
// - A host that sends the copy as it is (nginx, lighttpd and Python's
//   http.server as installed; Apache, which compresses .wasm but not a
//   .gz) sends a third of the bytes, which DecompressionStream inflates.
// - A host that compresses the copy again, or that sends a .gz with
//   "Content-Encoding: gzip" (so that the browser inflates it), is told
//   apart by the bytes, not by its headers: gzip's start, 1f 8b, or not.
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
async function fetchCompilerFile(name) {
    const { gzip } = manifest.files[name];
    const path = `compiler/${name}${gzip === undefined ? '' : '.gz'}`;
    let response;
    try {
        response = await siteFetch(new URL(path, site), { cache: cacheMode });
    } catch (error) {
        throw new Error(`${path} could not be fetched (${error.message})`);
    }
    if (!response.ok) {
        throw new Error(`the web host answered ${path} with ${response.status} ${response.statusText}`.trim());
    }
    const body = await inflated(response.body, name, path);
    return new Response(body, { headers: {
        'Content-Type': name.endsWith('.wasm') ? 'application/wasm' : 'application/octet-stream',
    } });
}

// Where the browser has Cache Storage (in a secure context: https, or
// http from localhost), the compiler's files are kept there as they are,
// inflated and checked against their SHA-256, each under its own URL, in
// a cache named by this folder and the manifest's own hash: a new version
// of the site is a new cache, and the older ones are deleted. A later
// visit so inflates nothing and asks the host for nothing but the
// manifest. (Chromium keeps no compiled code for a module compiled from a
// Response read from Cache Storage, though it has a URL; it does for one
// that a service worker answered from there: see storedModule. WARM_UP
// spares the learner what remains of that compile's cost.) Without Cache
// Storage (plain http from another host) the files come from
// fetchCompilerFile on every visit, as the browser's own cache has them.
let store = null;
let storeName = '';
// The store's name begins so: the site's compiler/ folder, then the hash.
const storePrefix = () => `compiler ${compilerUrl('').href} `;

async function openStore(manifestText) {
    if (!globalThis.caches || !globalThis.crypto?.subtle) {
        return null;
    }
    try {
        const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(manifestText));
        const name = storePrefix() + hex(digest);
        for (const older of await caches.keys()) {
            if (older.startsWith(storePrefix()) && older !== name) {
                await caches.delete(older);
            }
        }
        storeName = name;
        return await caches.open(name);
    } catch {
        // Storage that the browser refuses (a private window, a full
        // disk) is as if there were none.
        return null;
    }
}

const hex = (digest) => Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('');

// A Response of the file compiler/NAME's own bytes: from the store when
// it has it; else fetched, and when it is the file that the manifest
// says, put in the store and answered from there.
async function compilerFile(name) {
    const url = compilerUrl(name).href;
    const kept = await store?.match(url).catch(() => undefined);
    if (kept) {
        received[name] = expected[name];
        report();
        return await storedModule(name, kept);
    }
    const response = await fetchCompilerFile(name);
    if (!store) {
        return response;
    }
    const bytes = await response.arrayBuffer();
    if (hex(await crypto.subtle.digest('SHA-256', bytes)) !== manifest.files[name].sha256) {
        const message = `compiler/${name} is not the file that the site's manifest.json says`;
        faults.push({ message, stale: true });
        throw new Error(message);
    }
    const type = response.headers.get('Content-Type');
    try {
        await store.put(url, new Response(bytes, { headers: { 'Content-Type': type } }));
        const stored = await store.match(url);
        if (stored) {
            return await storedModule(name, stored);
        }
    } catch {
        // No room in the store: this visit goes on without it.
        store = null;
    }
    return new Response(bytes, { headers: { 'Content-Type': type } });
}

// Whether the page's service worker (module-server.js) answers for the
// modules in the store: then Chromium keeps the code that it compiles of
// them, beside the stored file, for the next visit.
let served = false;

// The stored Response `kept` of the file `name`, or, for a module, the
// same Response as the page's service worker answers with it: fetched by
// its URL, which only the service worker answers, from the store that
// this worker opened. Whatever goes wrong there, `kept` is as good.
async function storedModule(name, kept) {
    if (!served || !name.endsWith('.wasm')) {
        return kept;
    }
    try {
        const response = await siteFetch(`${compilerUrl(name).href}?stored`,
            { headers: { 'X-Compiler-Store': storeName } });
        if (response.ok) {
            await kept.body?.cancel();
            return response;
        }
        await response.body?.cancel();
    } catch {
        // As if the page had no service worker.
    }
    return kept;
}

// The package compiles each of its modules with
// WebAssembly.compileStreaming from a Response of its own, which has no
// URL (see fetchCompilerFile). So the fetch that it makes of a module
// answers with an empty Response that names the module in a header, and
// WebAssembly.compileStreaming, in this worker, compiles the module from
// compilerFile in its place.
const MODULE_HEADER = 'X-Compiler-Module';
const compileStreaming = WebAssembly.compileStreaming?.bind(WebAssembly);
if (compileStreaming) {
    WebAssembly.compileStreaming = async (source) => {
        const response = await source;
        const name = response.headers.get(MODULE_HEADER);
        if (name === null || !Object.hasOwn(manifest.files, name)) {
            return compileStreaming(response);
        }
        await response.body?.cancel();
        return compileStreaming(compilerFile(name));
    };
}

// The fetch that the package captures when its script is first run, and
// so sees as globalThis.fetch: its files come from compilerFile, its
// modules by way of WebAssembly.compileStreaming, all else as usual.
function compilerFetch(input, init) {
    const folder = compilerUrl('');
    const url = new URL(input instanceof Request ? input.url : input, folder);
    const name = url.href.startsWith(folder.href) ? url.href.slice(folder.href.length) : null;
    if (url.search === '' && Object.hasOwn(manifest.files, name ?? '')) {
        if (compileStreaming && name.endsWith('.wasm')) {
            return Promise.resolve(new Response(new Uint8Array(0), { headers: { [MODULE_HEADER]: name } }));
        }
        return compilerFile(name);
    }
    return siteFetch(input, init);
}

async function load() {
    // The manifest says what this version of the site holds, and is asked
    // of the host each time (a few hundred bytes, or a 304 answer).
    let manifestText;
    try {
        manifestText = await fetchFile('manifest.json', 'text', { cache: 'no-cache' });
        manifest = JSON.parse(manifestText);
    } catch (error) {
        return { fault: error.status === 404 ? 'missing' : 'download', detail: error.message };
    }
    store = await openStore(manifestText);
    try {
        globalThis.fetch = compilerFetch;
        compiler = await import(compilerUrl('bundle.js').href);
        try {
            await fetchAll();
        } catch (error) {
            if (!faults.some(({ stale }) => stale)) {
                throw error;
            }
            // The site was changed since the browser cached its files:
            // once more, with each file asked of the host.
            faults.length = 0;
            cacheMode = 'no-cache';
            await fetchAll();
        }
    } catch (error) {
        if (faults.length > 0) {
            return { fault: 'download', detail: faults[0].message };
        }
        return { fault: outOfMemory(error) ? 'memory' : 'download', detail: String(error?.message ?? error) };
    }
    return null;
}

// Fetches the package's files and the support files.
async function fetchAll() {
    for (const [name, { bytes, gzip }] of Object.entries(manifest.files)) {
        expected[name] = gzip ?? bytes;
        received[name] = 0;
    }
    const supportFiles = Promise.all(manifest.support.map(async (name) => {
        const bytes = new Uint8Array(await (await compilerFile(name)).arrayBuffer());
        // A name with a folder in it (include/bits/stdc++.h) is a file in
        // that folder: the package takes a folder as an object.
        const path = name.split('/');
        const dir = path.slice(0, -1).reduce((tree, part) => (tree[part] ??= {}), support);
        dir[path[path.length - 1]] = bytes;
    }));
    supportFiles.catch(() => {}); // thrown below, after the package's files
    // With no arguments the package only fetches its files; their
    // progress is counted in fetchCompilerFile, as they come over the
    // network.
    await compiler.runClang(null, {}, { fetchProgress() {} });
    await supportFiles;
}

// clang names a C++ main __main_void or __main_argc_argv, after its
// parameters; the linker says which file defines them. The source's own
// object is the one file that is neither in an archive nor the linker's.
const MAIN_TRACE = ['-Wl,--trace-symbol=__main_void', '-Wl,--trace-symbol=__main_argc_argv'];
const MAIN_TRACE_LINE = /^[^\n]*: (?:lazy )?(?:definition of|reference to) (?:undefined_weak:)?(?:__main_void|__main_argc_argv|main)\n/gm;
const SOURCE_MAIN = /^[^\n(<]*\.o: definition of __main_(?:void|argc_argv)$/m;

// Runs clang++ on `file` with `flags`; resolves to { tree, messages },
// tree undefined when the compile failed. Throws when clang itself does.
async function clang(flags, file, output, source) {
    const messages = [];
    const decoder = new TextDecoder();
    const collect = (bytes) => {
        if (bytes) {
            messages.push(decoder.decode(bytes, { stream: true }));
        }
    };
    let tree;
    try {
        tree = await compiler.runClang(['clang++', ...flags, file, ...manifest.link, ...MAIN_TRACE, '-o', output],
            { ...support, [file]: source }, { stdout: collect, stderr: collect });
    } catch (error) {
        if (!(error instanceof compiler.Exit)) {
            throw error;
        }
    }
    return { tree, messages: messages.join('') + decoder.decode() };
}

// The last compile of each program, { source, compiled }, by its name: a
// Run of a source unchanged since its last compile is answered with the
// same module (a copy, since each answer hands its bytes to the page)
// and reused: true, and clang does not run.
const lastCompile = new Map();

async function compile(request) {
    const last = lastCompile.get(request.name);
    if (last?.source === request.source) {
        return { ...last.compiled, id: request.id, bytes: last.compiled.bytes?.slice(), reused: true };
    }
    const compiled = await compileAnew(request);
    lastCompile.set(request.name, { source: request.source,
        compiled: { ...compiled, bytes: compiled.bytes?.slice() } });
    return compiled;
}

async function compileAnew({ id, name, source }) {
    const file = `${name}.cpp`;
    const output = `${name}.wasm`;
    let compiled;
    try {
        compiled = await clang(manifest.flags, file, output, source);
    } catch (error) {
        if (outOfMemory(error)) {
            throw error;
        }
        // clang runs out of descriptors in the package's WASI layer when a
        // source includes many headers beyond the precompiled ones, and
        // stops: without the precompiled header it does not.
        const header = manifest.flags.indexOf('-include');
        compiled = await clang(manifest.flags.filter((flag, n) => n !== header && n !== header + 1),
            file, output, source);
    }
    const bytes = compiled.tree?.[output];
    // The linker traces the symbols that a main function is compiled to
    // (see MAIN_TRACE); those lines are no messages of the compiler.
    const messages = compiled.messages.replace(MAIN_TRACE_LINE, '');
    if (!bytes) {
        return { id, ok: false, diagnostics: messages };
    }
    // Without a main, wasm-ld links wasi-libc's weak __main_void, which
    // calls main, an undefined weak symbol that traps: natively it is a
    // link error, and so it is here.
    if (!SOURCE_MAIN.test(compiled.messages)) {
        return { id, ok: false, diagnostics: `${messages}wasm-ld: error: undefined reference to `
            + `'main': ${file} has no main function, where a program starts\n` };
    }
    return { id, ok: true, diagnostics: messages, bytes, ranges: lineRanges(bytes, file) };
}

// A compile's first run of clang is about twice as slow as later ones: the
// engine compiles each of the compiler's functions when it is first
// called, and its faster code for those that run often only later. So
// once the compiler is loaded, it compiles a small program of its own
// while the learner edits, and the first Run is as quick as any other. A
// compile asked for meanwhile waits for it. It starts a moment after the
// compiler is loaded, so that a Run pressed at once is not kept waiting
// behind it, and not at all once a compile has been asked for: that
// compile is the first, and no warm-up would make it quicker.
const WARM_UP = '#include <iostream>\nint main() {\n    std::cout << "ready" << \'\\n\';\n}\n';
const WARM_UP_AFTER_MS = 500;
let warmUp = null; // the warm-up's compile, once it has started
let warmUpTimer;

onmessage = async ({ data }) => {
    if (data.load) {
        site = data.load;
        served = data.served === true;
        const failed = await load();
        postMessage(failed ? { failed } : { ready: true });
        if (!failed) {
            warmUpTimer = setTimeout(() => {
                warmUp = clang(manifest.flags, 'warm-up.cpp', 'warm-up.wasm', WARM_UP).catch(() => {});
            }, WARM_UP_AFTER_MS);
        }
    } else if (data.compile) {
        clearTimeout(warmUpTimer);
        try {
            await warmUp;
            const compiled = await compile(data.compile);
            postMessage({ compiled }, compiled.bytes ? [compiled.bytes.buffer] : []);
        } catch (error) {
            postMessage({ failed: {
                fault: outOfMemory(error) ? 'memory' : 'crash',
                detail: String(error?.message ?? error),
                id: data.compile.id,
            } });
        }
    }
};
