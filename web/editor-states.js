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
    // long to compile.
    FAILED: 'failed',
    // Stopped a compile, with Stop or at the compile's time limit.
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
});

// The page's own states, in the `data-state` of its <body>: running while
// it runs the three programs when it opens, done once every output is
// shown (set by lesson.js).
export const PageState = Object.freeze({
    RUNNING: 'running',
    DONE: 'done',
});
