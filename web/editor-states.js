// The editor's states, one named set. The editor's status line carries its
// state in `data-state`; the browser tests and the page's benchmark wait for
// these values and compare them, never the status line's words, which are
// written for readers and may change. A new state is added here, and
// editor-machine.js says which events lead to it.
export const EditorState = Object.freeze({
    // Cannot edit or run here: no compiler in this copy, a page opened from
    // a file, a compiler that failed to load or to start, a source that
    // could not be loaded.
    UNAVAILABLE: 'unavailable',
    // Loading the compiler, with a progress bar.
    LOADING: 'loading',
    // The compiler is loaded.
    READY: 'ready',
    // Compiling the source.
    COMPILING: 'compiling',
    // Compiled a source with errors, which did not run, or refused one too
    // long to compile, or too large for the compiler's memory.
    FAILED: 'failed',
    // Stopped a compile, or a Run's wait for the compiler's download, with
    // Stop or at the compile's time limit.
    STOPPED: 'stopped',
    // Running the compiled program.
    RUNNING: 'running',
    // Ran it, to its end or until it was stopped.
    DONE: 'done',
    // Brought back the lesson's source and output.
    RESET: 'reset',
    // Made a link (Link).
    LINK: 'link',
    // Opened by a link, with nothing run yet.
    LINKED: 'linked',
    // Has the learner's own changes back, unrun: kept in the browser from
    // an earlier visit (Edit opens them), brought back after Reset or a
    // link replaced them, or kept when a link asked to replace them.
    KEPT: 'kept',
    // Asks whether a link's version may replace the learner's changes.
    ASKING: 'asking',
});

// The page's own states, in the `data-state` of its <body>: running while
// it runs the three programs when it opens, done once every output is
// shown (set by lesson.js).
export const PageState = Object.freeze({
    RUNNING: 'running',
    DONE: 'done',
});

// Why a learner's program stopped before its end, in the `stopped` of a
// run's end (run-program.js), the values that go with each beside it.
export const StopReason = Object.freeze({
    // The page's time limit, or the Stop button.
    TIME: 'time',
    STOP: 'stop',
    // It wrote as much as the page lets it.
    OUTPUT: 'output',
    // Undefined behaviour that it was compiled to check: { file, line,
    // column, kind, values } from the line that undefined.cpp writes.
    UNDEFINED: 'undefined',
    // It did what WebAssembly does not allow: { rule, detail }, rule one
    // of the rules of run-program.js or null, detail the engine's words.
    TRAP: 'trap',
    // It raised a signal: { signal }.
    SIGNAL: 'signal',
    // It ran out of stack: { mib } when its stack pointer tells, else the
    // engine's own recursion limit.
    STACK: 'stack',
    // It imports what the page does not give a program, and did not run:
    // { module, name }.
    REFUSED: 'refused',
    // The page failed to run it: { detail }.
    ERROR: 'error',
});

// Why the compiler cannot be had, or a compile did not end by itself, in
// the `fault` of what compiler-client.js rejects or resolves with, the
// values that go with each beside it.
export const CompilerFault = Object.freeze({
    // A page opened from a file, which has no site beside it.
    FILE: 'file',
    // A site laid out without the compiler.
    MISSING: 'missing',
    // The browser had no memory for the compiler.
    MEMORY: 'memory',
    // The compiler ran out of its own memory, the most that WebAssembly
    // gives a module, as a global array of some 2 GB makes it do: it
    // writes each byte of such an array into the object that it makes.
    COMPILER_MEMORY: 'compiler-memory',
    // A compile ended at the page's time limit, or with Stop or Reset; a
    // STOP before the compile began (while the compiler loaded, or while it
    // waited for another program's compile) has before: true.
    TIME: 'time',
    STOP: 'stop',
    // The compiler failed with an error of its own: { detail }, the
    // engine's words.
    CRASH: 'crash',
    // Its files could not be fetched or were damaged: { problem, ...values
    // } with a problem of FileFault, or { detail }, the engine's words.
    DOWNLOAD: 'download',
});

// What was wrong with one of the compiler's files (compiler-files.js), in
// the `problem` of a CompilerFault.DOWNLOAD, with its values beside it:
// each is the key of its words in messages.js. `path` is the file asked
// of the host, as compiler/NAME.br; `file` the file itself, as NAME. The
// first two are the network's faults, the others the host's
// (NETWORK_FAULTS).
export const FileFault = Object.freeze({
    // The host could not be reached for it: { path, detail }.
    UNREACHABLE: 'fileUnreachable',
    // The host answered with an error: { path, status, statusText }.
    STATUS: 'fileStatus',
    // It broke off as it came: { path, detail }.
    BROKEN: 'fileBroken',
    // It came whole but could not be decoded, a copy that the host holds
    // damaged or cut short: { path, detail }.
    DAMAGED: 'fileDamaged',
    // It came whole, but not the size that the manifest says: { file,
    // bytes, expected }.
    SIZE: 'fileSize',
    // It is not the file that the manifest says, by its SHA-256: { file }.
    CHANGED: 'fileChanged',
});

// The faults of the network, between the browser and the host, rather than
// of the host's files: the host could not be reached, or a file broke off.
export const NETWORK_FAULTS = Object.freeze([FileFault.UNREACHABLE, FileFault.BROKEN]);
