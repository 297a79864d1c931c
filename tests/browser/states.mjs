// The states that the browser tests and the page's benchmark wait for and
// compare, never the words that the page shows with them, which are
// written for readers and may change.
//
// EditorState is the editor's, in the `data-state` of each program's
// status line (`.editor-status`), and PageState the page's, in the
// `data-state` of its <body>, both as web/editor-states.js names them for
// the page itself.

import { EditorState, PageState } from '../../web/editor-states.js';

export { EditorState, PageState };

// Every state in which a Run has ended, however it ended: the program
// ran (to its end, or until a limit or Stop stopped it), the source did
// not compile, its compile was stopped (by its time limit or Stop), or
// the compiler could not be had.
export const RUN_ENDS = Object.freeze([
    EditorState.DONE, EditorState.FAILED, EditorState.STOPPED, EditorState.UNAVAILABLE,
]);
