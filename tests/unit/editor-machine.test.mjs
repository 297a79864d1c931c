// web/editor-machine.js: which events each state of the editor allows,
// the states that a run goes through, and a run that Reset or a link
// overtakes, whose later events are refused.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { EditorState } from '../../web/editor-states.js';
import { EditorEvent as E, EditorMachine, RunStep } from '../../web/editor-machine.js';

// A machine after `events`, each sent with the ticket of the run then
// going on, each of which must be allowed.
function after(events) {
    const machine = new EditorMachine();
    for (const event of events) {
        const { ticket } = machine;
        assert.ok(machine.send(event, ticket), `${event} after ${events.join(', ')}`);
    }
    return machine;
}

const WAITING = [E.RUN];
const COMPILING = [E.RUN, E.LOAD, E.COMPILE];
const RUNNING = [...COMPILING, E.START];
const DONE = [...RUNNING, E.RAN, E.END];

describe('EditorMachine', () => {
    // [where the editor is, the events that took it there, the event, allowed]
    const cases = [
        ['as the page opens', [], E.RUN, true],
        ['as the page opens', [], E.STOP, false],
        ['as the compiler loads after Edit', [E.LOAD], E.RUN, true],
        ['waiting for the compiler after Run (a double click)', WAITING, E.RUN, false],
        // Stop ends the wait for the compiler's download, as it ends a compile.
        ['waiting for the compiler after Run', WAITING, E.STOP, true],
        ['waiting for the compiler after Run, when Stop ends it', WAITING, E.COMPILE_ENDED, true],
        ['compiling', COMPILING, E.RUN, false],
        ['compiling', COMPILING, E.STOP, true],
        ['compiling', COMPILING, E.LOAD, false],
        ['compiling', COMPILING, E.RAN, false],
        ['running', RUNNING, E.RUN, false],
        ['running', RUNNING, E.STOP, true],
        ['running', RUNNING, E.COMPILE, false],
        ['done', DONE, E.RUN, true],
        ['done', DONE, E.STOP, false],
        ['done', DONE, E.RAN, false],
        ['failed to compile', [...COMPILING, E.COMPILE_FAILED, E.END], E.RUN, true],
        ['with a compile stopped', [...COMPILING, E.COMPILE_ENDED, E.END], E.RUN, true],
        ['with a source too long', [...WAITING, E.REFUSE, E.END], E.RUN, true],
        ['with no compiler', [E.LOAD, E.UNAVAILABLE], E.RUN, true],
    ];
    for (const [where, events, event, allowed] of cases) {
        it(`${allowed ? 'allows' : 'refuses'} ${event} ${where}`, () => {
            const machine = after(events);
            const before = { state: machine.state, step: machine.step };
            assert.equal(machine.send(event, machine.ticket), allowed);
            if (!allowed) {
                assert.deepEqual({ state: machine.state, step: machine.step }, before);
            }
        });
    }

    it('goes through the states that the status line shows, and says when the buttons change', () => {
        const seen = [];
        const machine = new EditorMachine((changed) => seen.push([changed.state, changed.step]));
        for (const event of [E.LOAD, E.LOADED, E.RUN, E.COMPILE, E.START, E.RAN, E.END]) {
            machine.send(event, machine.ticket);
        }
        const S = EditorState;
        assert.deepEqual(seen, [
            [S.LOADING, RunStep.NONE], [S.READY, RunStep.NONE], [S.READY, RunStep.WAITING],
            [S.COMPILING, RunStep.COMPILING], [S.RUNNING, RunStep.RUNNING], [S.DONE, RunStep.RUNNING],
            [S.DONE, RunStep.NONE],
        ]);
    });

    for (const overtaker of [E.RESET, E.LINKED]) {
        it(`refuses the events of a run that a ${overtaker} overtook, but not the next run's`, () => {
            const machine = after(COMPILING);
            const old = machine.ticket;
            assert.ok(machine.send(E.CANCEL));
            assert.ok(machine.send(overtaker));
            assert.equal(machine.state, overtaker === E.RESET ? EditorState.RESET : EditorState.LINKED);
            assert.ok(machine.send(E.RUN));
            for (const event of [E.COMPILE, E.COMPILE_ENDED, E.UNAVAILABLE, E.END]) {
                assert.equal(machine.send(event, old), false, event);
            }
            assert.equal(machine.step, RunStep.WAITING);
            assert.ok(machine.send(E.COMPILE, machine.ticket));
        });
    }

    // Link pressed, or a link that asks before it replaces the learner's
    // changes, or the changes kept when it asked: the run goes on.
    for (const [event, state] of [[E.LINK, EditorState.LINK], [E.ASK, EditorState.ASKING],
        [E.KEPT, EditorState.KEPT]]) {
        it(`keeps a run going through ${event}`, () => {
            const machine = after([...COMPILING, event]);
            assert.equal(machine.state, state);
            assert.ok(machine.send(E.START, machine.ticket));
            assert.equal(machine.state, EditorState.RUNNING);
        });
    }

    it('leads to the states that the tests wait for alone, and knows no other event', () => {
        const machine = after([...COMPILING, E.COMPILE_ENDED]);
        assert.equal(machine.state, 'stopped');
        assert.ok(Object.values(EditorState).includes(machine.state));
        assert.throws(() => machine.send('compiled'), /no event "compiled"/);
    });
});
