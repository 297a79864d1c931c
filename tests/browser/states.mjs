// The states that the browser tests and the page's benchmark wait for and
// compare, never the words that the page shows with them, which are
// written for readers and may change.
//
// EditorState is the editor's, in the `data-state` of each program's
// status line (`.editor-status`), as web/editor-states.js names them for
// the editor itself. PageState is the page's, in the `data-state` of its
// <body>: `running` while it runs the three programs when it opens, and
// `done` once every output is shown (set by web/lesson.js).

import { EditorState } from '../../web/editor-states.js';

export { EditorState };

export const PageState = Object.freeze({
    RUNNING: 'running',
    DONE: 'done',
});

// Every state in which a Run has ended, however it ended: the program
// ran (to its end, or until a limit or Stop stopped it), the source did
// not compile, its compile was stopped (by its time limit or Stop), or
// the compiler could not be had.
export const RUN_ENDS = Object.freeze([
    EditorState.DONE, EditorState.FAILED, EditorState.STOPPED, EditorState.UNAVAILABLE,
]);
