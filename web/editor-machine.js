// The editor's state machine: which of its states (editor-states.js) each
// event leads to, and which events a state allows. It has two parts: the
// state that the status line shows, and where a run is, from Run to its
// end (a step: none, waiting for the compiler, compiling, running). Run is
// allowed only when no run is going on, and Stop only while one goes on;
// the buttons follow from the step.
//
// Each run has a ticket, the number of the run: Reset, or a link opened,
// overtakes a run going on, and the events of a run that was overtaken,
// which still come as its compile or its program ends, are refused, so
// that it shows nothing.

import { EditorState } from './editor-states.js';

// Where a run is.
export const RunStep = Object.freeze({
    NONE: 'none',
    // Run was pressed: the source and the compiler are to be had first.
    WAITING: 'waiting',
    COMPILING: 'compiling',
    RUNNING: 'running',
});

export const EditorEvent = Object.freeze({
    // The compiler, or the lesson's source, cannot be had.
    UNAVAILABLE: 'unavailable',
    // The compiler is loading, and then has loaded.
    LOAD: 'load',
    LOADED: 'loaded',
    // Run was pressed.
    RUN: 'run',
    // The source is too long to compile.
    REFUSE: 'refuse',
    // The compile starts; it ends with errors, is ended (by Stop or at its
    // time limit), or the program starts; the program ends.
    COMPILE: 'compile',
    COMPILE_FAILED: 'compile-failed',
    COMPILE_ENDED: 'compile-ended',
    START: 'start',
    RAN: 'ran',
    // Stop was pressed.
    STOP: 'stop',
    // The run is over, whatever became of it.
    END: 'end',
    // Reset, or a link opened, overtakes the run going on.
    CANCEL: 'cancel',
    // Reset has brought back the lesson's source, Link has made a link, a
    // link has opened the editor.
    RESET: 'reset',
    LINK: 'link',
    LINKED: 'linked',
    // The learner's own changes are back (kept in the browser, or brought
    // back after Reset or a link); a link asks before it replaces them.
    KEPT: 'kept',
    ASK: 'ask',
});

const { NONE, WAITING, COMPILING, RUNNING } = RunStep;
const ANY = Object.values(RunStep);
const S = EditorState;
const E = EditorEvent;

// For each event: the steps in which it is allowed (`from`), the step and
// the state that it leads to (none: they stay), whether it belongs to a
// run and so is refused when that run has been overtaken (`ticket`), and
// whether it begins a new run, or overtakes one (`next`).
const MOVES = {
    [E.UNAVAILABLE]: { from: ANY, state: S.UNAVAILABLE },
    [E.LOAD]: { from: [NONE, WAITING], state: S.LOADING },
    [E.LOADED]: { from: [NONE, WAITING], state: S.READY },
    [E.RUN]: { from: [NONE], step: WAITING, next: true },
    [E.REFUSE]: { from: [WAITING], state: S.FAILED, ticket: true },
    [E.COMPILE]: { from: [WAITING], step: COMPILING, state: S.COMPILING, ticket: true },
    [E.COMPILE_FAILED]: { from: [COMPILING], state: S.FAILED, ticket: true },
    [E.COMPILE_ENDED]: { from: [WAITING, COMPILING], state: S.STOPPED, ticket: true },
    [E.START]: { from: [COMPILING], step: RUNNING, state: S.RUNNING, ticket: true },
    [E.RAN]: { from: [RUNNING], state: S.DONE, ticket: true },
    [E.STOP]: { from: [WAITING, COMPILING, RUNNING] },
    [E.END]: { from: [WAITING, COMPILING, RUNNING], step: NONE, ticket: true },
    [E.CANCEL]: { from: ANY, step: NONE, next: true },
    [E.RESET]: { from: ANY, state: S.RESET },
    [E.LINK]: { from: ANY, state: S.LINK },
    [E.LINKED]: { from: ANY, state: S.LINKED },
    [E.KEPT]: { from: ANY, state: S.KEPT },
    [E.ASK]: { from: ANY, state: S.ASKING },
};

export class EditorMachine {
    // `changed(machine)` is called after each event that is allowed.
    constructor(changed = () => {}) {
        this.state = null; // no state yet: the status line as built
        this.step = NONE;
        this.ticket = 0; // the current run's
        this.changed = changed;
    }

    // Whether `event` is allowed now. One of a run's must come with that
    // run's ticket; any other event may come with one too, and is then
    // refused as well when that run has been overtaken.
    allows(event, ticket) {
        const move = MOVES[event];
        if (!move) {
            throw new Error(`the editor has no event ${JSON.stringify(event)}`);
        }
        const current = ticket === undefined ? !move.ticket : ticket === this.ticket;
        return move.from.includes(this.step) && current;
    }

    // Takes `event`, when it is allowed, and says whether it was.
    send(event, ticket) {
        if (!this.allows(event, ticket)) {
            return false;
        }
        const move = MOVES[event];
        if (move.next) {
            this.ticket += 1;
        }
        this.step = move.step ?? this.step;
        this.state = move.state ?? this.state;
        this.changed(this);
        return true;
    }
}
