// Compiles the learner's C++ off the page's own thread with clang and lld
// compiled to WebAssembly (the npm package @yowasp/clang, which the site
// build lays out in compiler/). Nothing of the compiler is fetched before
// the page starts this worker, which it does when the learner first
// presses Edit.
//
// It is sent { load: true } first, and answers with { progress: { done,
// total } } as the compiler's files come, then { ready: true } or
// { failed: { reason, message } }, reason 'missing' (the site was built
// without the compiler), 'download' or 'memory'. Then, for each
// { compile: { id, name, source } }, it answers { compiled: { id, ok,
// diagnostics, bytes, ranges } }: the compiler's messages as text, and
// when it succeeded the module and its line table (lines.js) for the
// file name.cpp.

import { lineRanges } from './lines.js';

let compiler;
let manifest;
const support = {}; // the files that every compile gets beside the source

// An error from the engine running out of memory, which says so in
// several ways.
const outOfMemory = (error) => error instanceof RangeError
    || /out of memory|could not allocate|allocation failed/i.test(String(error?.message));

async function fetchFile(name, as) {
    const response = await fetch(`compiler/${name}`);
    if (!response.ok) {
        throw Object.assign(new Error(`compiler/${name}: HTTP ${response.status}`),
            { status: response.status });
    }
    return response[as]();
}

async function load() {
    try {
        manifest = await fetchFile('manifest.json', 'json');
    } catch (error) {
        return { reason: error.status === 404 ? 'missing' : 'download', message: error.message };
    }
    try {
        compiler = await import('./compiler/bundle.js');
        let packageDone = 0;
        let supportDone = 0;
        const report = () => postMessage({ progress: {
            done: packageDone + supportDone, total: manifest.compilerBytes + manifest.supportBytes,
        } });
        const supportFiles = Promise.all(manifest.support.map(async (name) => {
            // A name with a folder in it (include/bits/stdc++.h) is a
            // file in that folder: the package takes a folder as an object.
            const bytes = new Uint8Array(await fetchFile(name, 'arrayBuffer'));
            const path = name.split('/');
            const folder = path.slice(0, -1).reduce((tree, part) => (tree[part] ??= {}), support);
            folder[path[path.length - 1]] = bytes;
            supportDone += bytes.length;
            report();
        }));
        // With no arguments the package only fetches its files.
        await compiler.runClang(null, {}, {
            fetchProgress: ({ doneLength }) => {
                packageDone = doneLength;
                report();
            },
        });
        await supportFiles;
    } catch (error) {
        return { reason: outOfMemory(error) ? 'memory' : 'download', message: String(error?.message ?? error) };
    }
    return null;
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

async function compile({ id, name, source }) {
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

onmessage = async ({ data }) => {
    if (data.load) {
        const failed = await load();
        postMessage(failed ? { failed } : { ready: true });
    } else if (data.compile) {
        try {
            const compiled = await compile(data.compile);
            postMessage({ compiled }, compiled.bytes ? [compiled.bytes.buffer] : []);
        } catch (error) {
            postMessage({ failed: {
                reason: outOfMemory(error) ? 'memory' : 'crash',
                message: String(error?.message ?? error),
                id: data.compile.id,
            } });
        }
    }
};
