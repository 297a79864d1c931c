// Compiles the learner's C++ off the page's own thread with clang and lld
// compiled to WebAssembly (the npm package @yowasp/clang, which the site
// build lays out in compiler/, and whose files compiler-files.js fetches,
// checks and keeps). Nothing of the compiler is fetched before the page
// starts this worker, which it does when the learner first presses Edit.
//
// The page starts it from a blob: URL (see compiler-client.js), where an
// address relative to the script's own would lead nowhere: it is sent
// { load: SITE, served } first, SITE the address of the site's folder,
// which holds compiler/, and `served` whether the page's service worker
// answers for the modules that it keeps (module-server.js), and answers
// with { progress: { done, total } } as the compiler's files come (in
// bytes over the network), then { ready: true } or { failed: { fault,
// ...values } } (CompilerFault, with a FileFault's values for 'download':
// the page words them). Then, for each { compile: { id, name, source,
// standard } }, standard one of standards.js's, it answers { compiled: {
// id, ok, diagnostics, bytes, ranges } }: the compiler's messages as
// text, and when it succeeded the module and its line table (lines.js)
// for the file name.cpp, or noMain: true when it failed only for want of
// a main function; reused: true when the source and standard had not
// changed since its last compile, whose module it is; or { failed: { id,
// fault, ...values } } when clang itself failed.

import { compileFlags, outOfFiles, usesHeader } from './compile-flags.js';
import { loadCompiler, outOfMemory } from './compiler-files.js';
import { CompilerFault } from './editor-states.js';
import { lineRanges } from './lines.js';
import { MAIN_TRACE, mainTraced } from './main-trace.js';
import { DEFAULT_STANDARD, standardOf } from './standards.js';

// What loadCompiler loaded: the package's module, the site's manifest and
// the files that every compile gets beside the source.
let compiler;
let manifest;
let support;


// Runs clang++ on `file` with `flags`; resolves to { tree, messages },
// tree undefined when the compile failed. Throws when clang itself does,
// with what it wrote until then in the error's `messages`.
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
            throw Object.assign(error, { messages: messages.join('') + decoder.decode() });
        }
    }
    return { tree, messages: messages.join('') + decoder.decode() };
}

// clang ran out of its own memory: LLVM says so before it aborts, which
// the engine reports as a trap ("unreachable").
const OWN_MEMORY = /^LLVM ERROR: out of memory$/m;

// What the page is told of an error that clang failed with: { fault,
// ...values }.
function compileFault(error) {
    if (OWN_MEMORY.test(error?.messages ?? '')) {
        return { fault: CompilerFault.COMPILER_MEMORY };
    }
    if (outOfMemory(error)) {
        return { fault: CompilerFault.MEMORY };
    }
    return { fault: CompilerFault.CRASH, detail: String(error?.message ?? error) };
}

// The last compile of each program, { source, standard, compiled }, by
// its name: a Run of a source unchanged since its last compile, in the
// same standard, is answered with the same module (a copy, since each
// answer hands its bytes to the page) and reused: true, and clang does
// not run.
const lastCompile = new Map();

async function compile(request) {
    const last = lastCompile.get(request.name);
    if (last?.source === request.source && last.standard === request.standard) {
        return { ...last.compiled, id: request.id, bytes: last.compiled.bytes?.slice(), reused: true };
    }
    const compiled = await compileAnew(request);
    lastCompile.set(request.name, { source: request.source, standard: request.standard,
        compiled: { ...compiled, bytes: compiled.bytes?.slice() } });
    return compiled;
}

async function compileAnew({ id, name, source, standard: asked }) {
    const file = `${name}.cpp`;
    const output = `${name}.wasm`;
    const standard = standardOf(asked);
    const withHeader = usesHeader(manifest.header, source, standard);
    const plainly = () => clang(compileFlags(manifest, { source, standard, header: false }), file, output, source);
    let compiled;
    try {
        compiled = await clang(compileFlags(manifest, { source, standard }), file, output, source);
    } catch (error) {
        if (compileFault(error).fault !== CompilerFault.CRASH || !withHeader) {
            throw error;
        }
        // clang runs out of descriptors in the package's WASI layer when a
        // source includes many headers beyond the precompiled ones, and
        // stops, or says that it cannot open the next (outOfFiles):
        // without the precompiled header it does not.
        compiled = await plainly();
    }
    if (!compiled.tree && withHeader && outOfFiles(compiled.messages)) {
        compiled = await plainly();
    }
    // The module's own bytes, in a buffer of their own, for the page to
    // take (the file's view lies in a larger buffer: growing-write.mjs).
    const bytes = compiled.tree?.[output]?.slice();
    // The linker traces the symbols that a main function is compiled to;
    // those lines are no messages of the compiler.
    const { messages, hasMain } = mainTraced(compiled.messages);
    if (!bytes) {
        return { id, ok: false, diagnostics: messages };
    }
    // A program without main links here, but natively it is a link
    // error, and so it is here (main-trace.js).
    if (!hasMain) {
        return { id, ok: false, diagnostics: messages, noMain: true };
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

// Loads the compiler and says whether it did; then, once the learner has
// had a moment, starts the warm-up.
async function load({ load: site, served }) {
    const loaded = await loadCompiler({ site, served: served === true,
        report: (progress) => postMessage({ progress }) });
    if (loaded.failed) {
        postMessage({ failed: loaded.failed });
        return;
    }
    ({ compiler, manifest, support } = loaded);
    postMessage({ ready: true });
    warmUpTimer = setTimeout(() => {
        const flags = compileFlags(manifest, { source: WARM_UP, standard: DEFAULT_STANDARD });
        warmUp = clang(flags, 'warm-up.cpp', 'warm-up.wasm', WARM_UP).catch(() => {});
    }, WARM_UP_AFTER_MS);
}

onmessage = async ({ data }) => {
    if (data.load) {
        await load(data);
    } else if (data.compile) {
        clearTimeout(warmUpTimer);
        try {
            await warmUp;
            const compiled = await compile(data.compile);
            postMessage({ compiled }, compiled.bytes ? [compiled.bytes.buffer] : []);
        } catch (error) {
            postMessage({ failed: { ...compileFault(error), id: data.compile.id } });
        }
    }
};
