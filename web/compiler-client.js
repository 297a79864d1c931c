// The editor's side of its two workers: the compiler (compile-worker.js),
// one for the page, loaded when Edit is first pressed, with its progress,
// and the worker that runs a compiled program (run-worker.js), one for
// each run; with the limits of what Run compiles and runs, and what Stop
// ends. It puts nothing in the page: the editor (editor.js) shows what
// happens, in the words that unavailableText gives for a compiler that
// cannot be had.

import { modulesServed, serveStoredModules } from './compiler-module.js';
import { CompileQueue } from './compile-queue.js';
import { CompilerFault, FileFault, StopReason } from './editor-states.js';
import { LIMITS } from './limits.js';
import { words } from './messages.js';

// The one compiler of the page, shared by the sections: a worker, started
// when first asked for, and a promise that is settled when it has loaded
// or failed, with null or { fault, detail }.
let compiler = null;
let compilerLoaded = null;
let compilerReady = false; // whether `compiler` has loaded
let compilerStarted = false; // whether any worker has, in this page
const progressWatchers = new Set();

// Whether the compiler is loaded, and whether one has been in this page
// (so that a compiler ended by Stop or a limit starts again).
export function isCompilerReady() {
    return compilerReady;
}
export function hasCompilerStarted() {
    return compilerStarted;
}

// The editor's workers start from blob: URLs of their scripts, each of
// them joined into one file by the build (worker-file.mjs): a worker
// started so keeps the page's Content-Security-Policy, the <meta> element
// of index.html, which one loaded from the site's address would not have
// on a host that sends no policy of its own. So neither worker can
// evaluate code nor load anything from another site. Each script is
// fetched once, when first needed; one that cannot be fetched rejects
// with what was wrong, { problem, ... } as a FileFault has it.
const workerScripts = new Map();
async function startWorker(file) {
    if (!workerScripts.has(file)) {
        const url = fetch(new URL(file, import.meta.url)).catch((error) => {
            throw { problem: FileFault.UNREACHABLE, path: file, detail: error.message };
        }).then(async (response) => {
            if (!response.ok) {
                throw { problem: FileFault.STATUS, path: file, status: response.status, statusText: response.statusText };
            }
            return URL.createObjectURL(new Blob([await response.text()], { type: 'text/javascript' }));
        });
        url.catch(() => workerScripts.delete(file));
        workerScripts.set(file, url);
    }
    return new Worker(await workerScripts.get(file), { type: 'module' });
}

// Loads the compiler, if it is not loading or loaded, and resolves to null
// when it has loaded or to { fault, detail } when it cannot be had.
// `watch({ done, total })` is told how many bytes of it have come, until
// then.
export async function loadCompiler(watch) {
    progressWatchers.add(watch);
    try {
        return await startCompiler();
    } finally {
        progressWatchers.delete(watch);
    }
}

function startCompiler() {
    if (compilerLoaded) {
        return compilerLoaded;
    }
    // A page opened from a file, as the one-file lesson is, has no site
    // beside it to load the compiler from.
    if (window.location.protocol === 'file:') {
        compilerLoaded = Promise.resolve({ fault: CompilerFault.FILE });
        return compilerLoaded;
    }
    // In Chromium the page's service worker hands the compile worker the
    // compiler's modules (compiler-module.js); it is registered first.
    const started = serveStoredModules().then(() => startWorker('compile-worker.js'));
    compilerLoaded = started.then((worker) => new Promise((resolve) => {
        compiler = worker;
        compiler.onmessage = ({ data }) => heard(data, resolve);
        compiler.onerror = (event) => {
            event.preventDefault();
            const failed = { fault: CompilerFault.DOWNLOAD, detail: event.message };
            resolve(failed);
            endCompiler();
            compiles.failed(undefined, failed);
        };
        compiler.postMessage({ load: new URL('./', import.meta.url).href, served: modulesServed() });
    }), (problem) => ({ fault: CompilerFault.DOWNLOAD, ...problem }));
    // A compiler that failed to load may load another time: the next Run
    // tries again, unless the site has none.
    compilerLoaded.then((failed) => {
        if (failed && failed.fault !== CompilerFault.MISSING && failed.fault !== CompilerFault.FILE) {
            endCompiler();
        }
    });
    return compilerLoaded;
}

// What the compile worker says: how much of the compiler has come, that
// it has loaded (`loaded` is then called with null) or failed to (with
// what failed), or how a compile went.
function heard(data, loaded) {
    if (data.progress) {
        progressWatchers.forEach((watch) => watch(data.progress));
    } else if (data.ready) {
        compilerReady = true;
        compilerStarted = true;
        loaded(null);
    } else if (data.compiled) {
        compiles.answered(data.compiled.id, data.compiled);
    } else if (data.failed?.id !== undefined) {
        compiles.failed(data.failed.id, data.failed);
    } else if (data.failed) {
        loaded(data.failed);
    }
}

// Whether the site was built without the compiler, asked once, when Edit
// is first pressed: then the lesson stays as it is, without an editor.
let missing = null;
export function compilerMissing() {
    missing ??= fetch('compiler/manifest.json', { method: 'HEAD' })
        .then((response) => response.status === 404, () => false);
    return missing;
}

// Ends the compiler's worker, and with it the compile going on. The next
// compile starts a worker afresh, which has the compiler's files from the
// browser's cache.
function endCompiler() {
    compiler?.terminate();
    compiler = null;
    compilerLoaded = null;
    compilerReady = false;
}

// The page's compiles, one at a time (compile-queue.js).
const compiles = new CompileQueue({
    ensure: () => startCompiler(),
    isReady: () => compilerReady,
    send: (request) => compiler.postMessage({ compile: request }),
    end: endCompiler,
}, { limitMs: LIMITS.compileMs });

// Compiles `source` of the program `name` in the C++ `standard`
// (standards.js), after the compiles asked for before it, within the
// page's time for a compile. Returns { done, stop }:
// done resolves to what the compiler made, { ok, bytes, ranges,
// diagnostics, reused }, or rejects with { fault } when the compile was
// ended (CompilerFault TIME or STOP) or the compiler failed; stop ends
// it, with Stop or Reset. told is as CompileQueue's add has it.
export function compile(name, source, told, standard) {
    return compiles.add({ name, source, standard, told });
}

// The worker that the next run takes, started while its source compiles
// (prepareRun), so that its start costs the run no time of its own.
let nextRunner = null;

// Starts the worker for the next run, unless one is waiting already.
export function prepareRun() {
    nextRunner ??= startWorker('run-worker.js');
    nextRunner.catch(() => {
        nextRunner = null;
    });
}

// Runs the module `bytes` in a worker of its own, which is ended when the
// time limit is up or `stop` is called. Calls onWrite(write) for each
// write as it comes; resolves to { status } or { stopped, ... }.
export async function runCompiled({ bytes, ranges, name, input, onWrite, setStop }) {
    const started = nextRunner ?? startWorker('run-worker.js');
    nextRunner = null;
    let worker;
    try {
        worker = await started;
    } catch (problem) {
        return { stopped: StopReason.ERROR, ...problem };
    }
    return new Promise((resolve) => {
        // The first end is the run's: nothing that the worker sends after
        // it is taken.
        const finish = (end) => {
            clearTimeout(timer);
            worker.onmessage = null;
            worker.terminate();
            resolve(end);
        };
        const timer = setTimeout(() => finish({ stopped: StopReason.TIME }), LIMITS.runMs);
        setStop(() => finish({ stopped: StopReason.STOP }));
        worker.onmessage = ({ data }) => {
            data.writes?.forEach(onWrite);
            if (data.end) {
                finish(data.end);
            }
        };
        worker.onerror = (event) => {
            event.preventDefault();
            finish({ stopped: StopReason.ERROR, detail: event.message });
        };
        worker.postMessage({ bytes, ranges, name, input, outputLimit: LIMITS.outputBytes }, [bytes.buffer]);
    });
}

// The number of lines of `text` as the editor numbers them, counted
// without splitting it: a text that ends with a line end has an empty
// line after it, where the caret can be.
export function lineCount(text) {
    let count = 1;
    for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) {
        count += 1;
    }
    return count;
}

// The number of lines of a source file `text`, as a compiler counts them:
// a line end ends a line, and begins none.
export function sourceLines(text) {
    return text === '' ? 0 : lineCount(text) - (text.endsWith('\n') ? 1 : 0);
}

// Why `text` is too long for Run to compile, or null when it is not.
export function tooLong(text, file) {
    const lines = sourceLines(text);
    const bytes = new TextEncoder().encode(text).length;
    if (lines <= LIMITS.sourceLines && bytes <= LIMITS.sourceBytes) {
        return null;
    }
    return words('tooLong', { file, lines });
}

// How many quarters of `total` bytes have come, 0 to 4: the status line
// tells each, not every piece of the download.
export function quarters(done, total) {
    return total > 0 ? Math.max(0, Math.min(4, Math.floor((4 * done) / total))) : 0;
}

// What the learner is told when the compiler cannot be had, or a compile
// was ended, from what failed, { fault, ...values }.
export function unavailableText(failed) {
    const { fault, detail } = failed;
    switch (fault) {
    case CompilerFault.FILE: return words('unavailableFile');
    case CompilerFault.MISSING: return words('unavailableMissing');
    case CompilerFault.MEMORY: return words('compilerMemory');
    case CompilerFault.COMPILER_MEMORY: return words('compilerOwnMemory');
    case CompilerFault.TIME: return words('compileTime');
    case CompilerFault.STOP: return words(failed.before ? 'stoppedBeforeCompile' : 'compileStopped');
    case CompilerFault.CRASH: return words('compilerCrashed', { detail });
    default: return words('compilerNotLoaded', failed);
    }
}
