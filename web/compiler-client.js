// The editor's side of its two workers: the compiler (compile-worker.js),
// one for the page, loaded when Edit is first pressed, with its progress,
// and the worker that runs a compiled program (run-worker.js), one for
// each run; with the limits of what Run compiles and runs, and what Stop
// ends. It puts nothing in the page: the editor (editor.js) shows what
// happens, in the words that unavailableText gives for a compiler that
// cannot be had.

import { modulesServed, serveStoredModules } from './compiler-module.js';
import { OUTPUT_LIMIT, TIME_LIMIT_MS } from './run-program.js';

export const COMPILE_LIMIT_MS = 30000;
// The longest source that Run compiles: clang in the browser takes about
// 12 s for 5,000 lines, and many more would only meet the compile's limit.
export const SOURCE_LINES = 10000;
export const SOURCE_BYTES = 256 * 1024;

// The one compiler of the page, shared by the sections: a worker, started
// when first asked for, and a promise that is settled when it has loaded
// or failed, with null or { reason, message }.
let compiler = null;
let compilerLoaded = null;
let compilerReady = false; // whether `compiler` has loaded
let compilerStarted = false; // whether any worker has, in this page
const progressWatchers = new Set();
let compileId = 0;
const compileWaiters = new Map();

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
// fetched once, when first needed.
const workerScripts = new Map();
async function startWorker(file) {
    if (!workerScripts.has(file)) {
        const url = fetch(new URL(file, import.meta.url)).then(async (response) => {
            if (!response.ok) {
                throw new Error(`${file}: HTTP ${response.status}`);
            }
            return URL.createObjectURL(new Blob([await response.text()], { type: 'text/javascript' }));
        });
        url.catch(() => workerScripts.delete(file));
        workerScripts.set(file, url);
    }
    return new Worker(await workerScripts.get(file), { type: 'module' });
}

// Loads the compiler, if it is not loading or loaded, and resolves to null
// when it has loaded or to { reason, message } when it cannot be had.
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
        compilerLoaded = Promise.resolve({ reason: 'missing', message: 'a page opened from a file' });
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
            const failed = { reason: 'download', message: event.message || 'the compiler did not start' };
            resolve(failed);
            compileWaiters.forEach((waiter) => waiter.reject(failed));
            compileWaiters.clear();
        };
        compiler.postMessage({ load: new URL('./', import.meta.url).href, served: modulesServed() });
    }), (error) => ({ reason: 'download', message: error.message }));
    // A compiler that failed to load may load another time: the next Run
    // tries again, unless the site has none.
    compilerLoaded.then((failed) => {
        if (failed && failed.reason !== 'missing') {
            compiler?.terminate();
            compiler = null;
            compilerLoaded = null;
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
        compileWaiters.get(data.compiled.id)?.resolve(data.compiled);
        compileWaiters.delete(data.compiled.id);
    } else if (data.failed) {
        if (data.failed.id !== undefined) {
            compileWaiters.get(data.failed.id)?.reject(data.failed);
            compileWaiters.delete(data.failed.id);
        } else {
            loaded(data.failed);
        }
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

// Ends the compiler's worker, and with it any compile going on, which
// fails with `failed`. The next Run starts a worker afresh, which has the
// compiler's files from the browser's cache.
function endCompiler(failed) {
    compiler?.terminate();
    compiler = null;
    compilerLoaded = null;
    compilerReady = false;
    compileWaiters.forEach((waiter) => waiter.reject(failed));
    compileWaiters.clear();
}

// Compiles `source` within the page's time for a compile, with the
// compiler loaded; setStop is given what ends the compile from outside,
// with Stop or Reset. Resolves to what the compiler made, { ok, bytes,
// ranges, diagnostics, reused }; rejects with { reason } when the compile
// was ended ('time', 'stop') or the compiler failed.
export function compile(name, source, setStop) {
    const id = ++compileId;
    return new Promise((resolve, reject) => {
        const timer = setTimeout(() => endCompiler({ reason: 'time' }), COMPILE_LIMIT_MS);
        const settled = (settle) => (value) => {
            clearTimeout(timer);
            settle(value);
        };
        compileWaiters.set(id, { resolve: settled(resolve), reject: settled(reject) });
        setStop(() => endCompiler({ reason: 'stop' }));
        compiler.postMessage({ compile: { id, name, source } });
    });
}

// Runs the module `bytes` in a worker of its own, which is ended when the
// time limit is up or `stop` is called. Calls onWrite(write) for each
// write as it comes; resolves to { status } or { stopped, message }.
export async function runCompiled({ bytes, ranges, name, input, onWrite, setStop }) {
    let worker;
    try {
        worker = await startWorker('run-worker.js');
    } catch (error) {
        return { stopped: 'error', message: error.message };
    }
    return new Promise((resolve) => {
        const finish = (end) => {
            clearTimeout(timer);
            worker.terminate();
            resolve(end);
        };
        const timer = setTimeout(() => finish({ stopped: 'time' }), TIME_LIMIT_MS);
        setStop(() => finish({ stopped: 'stop' }));
        worker.onmessage = ({ data }) => {
            data.writes?.forEach(onWrite);
            if (data.end) {
                finish(data.end);
            }
        };
        worker.onerror = (event) => {
            event.preventDefault();
            finish({ stopped: 'error', message: event.message });
        };
        worker.postMessage({ bytes, ranges, name, input, outputLimit: OUTPUT_LIMIT }, [bytes.buffer]);
    });
}

// The number of lines of `text`, counted without splitting it.
export function lineCount(text) {
    let count = 1;
    for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) {
        count += 1;
    }
    return count;
}

// Why `text` is too long for Run to compile, or null when it is not.
export function tooLong(text, file) {
    const lines = lineCount(text);
    const bytes = new TextEncoder().encode(text).length;
    if (lines <= SOURCE_LINES && bytes <= SOURCE_BYTES) {
        return null;
    }
    const size = lines > SOURCE_LINES ? `${lines.toLocaleString('en')} lines`
        : `more than ${SOURCE_BYTES / 1024} KiB`;
    return `${file} has ${size}, and the editor compiles at most `
        + `${SOURCE_LINES.toLocaleString('en')} lines and ${SOURCE_BYTES / 1024} KiB.`;
}

// The limits, as the editor tells them under its text.
export function limitsText() {
    return `Run compiles at most ${SOURCE_LINES.toLocaleString('en')} `
        + `lines or ${SOURCE_BYTES / 1024} KiB, for at most ${COMPILE_LIMIT_MS / 1000} s, and the program `
        + `then runs for at most ${TIME_LIMIT_MS / 1000} s and writes at most ${OUTPUT_LIMIT / 1024} KiB.`;
}

// How many quarters of `total` bytes have come, 0 to 4: the status line
// tells each, not every piece of the download.
export function quarters(done, total) {
    return total > 0 ? Math.max(0, Math.min(4, Math.floor((4 * done) / total))) : 0;
}

// What the learner is told when the compiler cannot be had, or a compile
// was ended, from what failed, { reason, message }.
export function unavailableText({ reason, message }) {
    switch (reason) {
    case 'missing':
        return window.location.protocol === 'file:'
            ? 'Editing is not available in a page opened from a file, as the one-file lesson '
                + 'is: the compiler comes with the lesson\'s web site. The lesson itself works as before.'
            : 'Editing is not available in this copy of the page: it was built without '
                + 'the compiler. The lesson itself works as before.';
    case 'memory':
        return 'The browser ran out of memory for the compiler. Close other tabs and try '
            + 'again; the lesson itself works as before.';
    case 'time':
        return `Not run: compiling took longer than ${COMPILE_LIMIT_MS / 1000} s, the page's limit `
            + 'for a compile, and was stopped. A shorter source compiles sooner.';
    case 'stop':
        return 'Not run: compiling was stopped with the Stop button.';
    case 'crash':
        return `The compiler stopped with an error of its own (${message}). The lesson itself `
            + 'works as before; press Run to try again.';
    default:
        return `The compiler could not be loaded: ${message.replace(/\.$/, '')}. The lesson itself works as `
            + 'before. Press Run to try again; if it fails again, the web host may be at fault, '
            + 'with the site\'s compiler folder incomplete or damaged there: whoever looks after '
            + 'the site can check it as its HOSTING.md says.';
    }
}
