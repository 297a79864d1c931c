// The page's limits, each written here alone: what the editor compiles,
// how long a compile and a program may take, how much a program may
// write, what a link may carry and how much of a long output or of the
// compiler's messages is shown. The page words them from here
// (messages.js), so that a limit changed here is changed everywhere.

export const LIMITS = Object.freeze({
    // The longest source that Run compiles, in lines and in bytes (UTF-8):
    // clang in the browser compiles a few thousand lines within its time,
    // and many more would only meet that limit. A link carries no more
    // than this of a source or of its standard input either.
    sourceLines: 10000,
    sourceBytes: 256 * 1024,
    // How long a compile may take before the page ends it.
    compileMs: 30000,
    // How long a learner's program may run, and how many bytes it may
    // write to its standard output and error together.
    runMs: 5000,
    outputBytes: 64 * 1024,
    // The most output lines shown as lines of their own, to be paired: a
    // browser takes about a second to lay out 30,000 of them, and no one
    // follows so many one by one. The rest is plain text.
    pairedLines: 1000,
    // The compiler's messages: how many lines of them are shown before a
    // button shows the rest, and how many are listed under the editor,
    // each taking the caret to its line. A few lines of a source can make
    // thousands of messages (nested macros), which would hold the page up.
    messageLines: 200,
    messagesListed: 50,
    // The most inputs, each with its expected output, that an exercise in
    // a link has: each is a run of its own, a row of the teacher's form
    // and a box of the pupil's, and a short link could ask for thousands.
    exerciseChecks: 20,
});
