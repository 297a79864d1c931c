// One Run of a program's editor, as data: the source checked against the
// limits, the compiler loaded, the source compiled, the program run, and
// how it all went, with no part of the page in it. The editor's view
// (editor.js) starts a session with Run, is told of each step as it comes
// (`onStep`) and shows the outcome; the editor's state machine
// (editor-machine.js) says which steps are allowed, and a session that
// Reset or a link overtook shows nothing more.
//
// The compiler and the run worker come from compiler-client.js, or from
// a stand-in with the same functions for the tests.

import { EditorEvent } from './editor-machine.js';
import { CompilerFault, EditorState } from './editor-states.js';
import { diagnosticsOf } from './diagnostics.js';
import { Writes } from './observe.js';

// How a Run went, in the `kind` of its outcome.
export const Outcome = Object.freeze({
    // The source is too long to compile, { why }, or too large for the
    // compiler's memory, { fault }.
    REFUSED: 'refused',
    // The compiler cannot be had: { fault }.
    UNAVAILABLE: 'unavailable',
    // The compile was ended, by its time limit or Stop: { fault }.
    COMPILE_ENDED: 'compile-ended',
    // The source did not compile: { compiled, found }.
    COMPILE_FAILED: 'compile-failed',
    // The program ran, to its end or until it was stopped: { compiled,
    // found, end, stdout, stderr, writes }.
    RAN: 'ran',
    // Reset or a link took the run's place: it shows nothing.
    OVERTAKEN: 'overtaken',
});

export class RunSession {
    // `client` gives loadCompiler, isCompilerReady, compile, runCompiled,
    // tooLong and, if it can, prepareRun, as compiler-client.js does; `machine` is the editor's
    // state machine; onStep(event, values) is told of each step that the
    // machine allows, with what the view shows of it.
    constructor({ name, client, machine, onStep }) {
        this.name = name;
        this.file = `${name}.cpp`;
        this.client = client;
        this.machine = machine;
        this.onStep = onStep;
        this.stopNow = null; // ends the step going on: the wait, the compile or the run
    }

    // Takes `event` of the run `ticket` when the machine allows it, and
    // tells the view; returns whether it was allowed.
    step(event, ticket, values = {}) {
        if (!this.machine.send(event, ticket)) {
            return false;
        }
        this.onStep(event, values);
        return true;
    }

    // Ends the wait, compile or run going on (Stop, Reset, a link).
    stop() {
        this.stopNow?.();
    }

    // Loads the compiler if it is not loaded, with the view told how much
    // of it has come; resolves to null, or to { fault } when it cannot be
    // had. A Run's wait for it (`stoppable`) is ended by Stop, before its
    // source compiles, and the compiler goes on loading for the next Run.
    async ensureCompiler(stoppable = false) {
        if (this.client.isCompilerReady()) {
            return null;
        }
        const progress = { done: 0, total: 0 };
        this.step(EditorEvent.LOAD, undefined, { progress });
        const loaded = this.client.loadCompiler((now) => {
            Object.assign(progress, now);
            this.onStep('progress', { progress });
        });
        if (!stoppable) {
            return loaded;
        }
        let stop;
        const stopped = new Promise((resolve) => {
            stop = () => resolve({ fault: CompilerFault.STOP, before: true });
        });
        this.stopNow = stop;
        try {
            return await Promise.race([loaded, stopped]);
        } finally {
            if (this.stopNow === stop) {
                this.stopNow = null;
            }
        }
    }

    // Loads the compiler when the editor opens, and says that it has
    // loaded or cannot be had, unless something else has been said since
    // it began to load (a link opened or made, Reset, a Run), which stays.
    async prepare() {
        const loading = !this.client.isCompilerReady();
        const fault = await this.ensureCompiler();
        if (loading && this.machine.state !== EditorState.LOADING) {
            return;
        }
        if (fault) {
            this.step(EditorEvent.UNAVAILABLE, undefined, { kind: Outcome.UNAVAILABLE, fault });
        } else {
            this.step(EditorEvent.LOADED);
        }
    }

    // Runs `source`, compiled in the C++ `standard` (standards.js), with
    // `input` as its standard input; resolves to the outcome, { kind, ...
    // } (Outcome). `ticket` is the run's (the machine's, once Run was
    // allowed).
    async run({ source, input, ticket, standard }) {
        const why = this.client.tooLong(source, this.file);
        if (why) {
            return this.outcome(ticket, EditorEvent.REFUSE, { kind: Outcome.REFUSED, why });
        }
        const fault = await this.ensureCompiler(true);
        if (fault) {
            return this.compileFault(ticket, fault);
        }
        const compiled = await this.compile(source, ticket, standard);
        if (compiled.kind) {
            return compiled;
        }
        const found = diagnosticsOf(compiled.diagnostics, this.file, source);
        if (!compiled.ok) {
            return this.outcome(ticket, EditorEvent.COMPILE_FAILED, { kind: Outcome.COMPILE_FAILED, compiled, found });
        }
        return this.runCompiled(compiled, found, input, ticket);
    }

    // The outcome `outcome`, told with `event` when the run was not
    // overtaken.
    outcome(ticket, event, outcome) {
        return this.step(event, ticket, outcome) ? outcome : { kind: Outcome.OVERTAKEN };
    }

    // Compiles `source`: resolves to what the compiler made, or to an
    // outcome when nothing is to run.
    async compile(source, ticket, standard) {
        if (!this.step(EditorEvent.COMPILE, ticket)) {
            return { kind: Outcome.OVERTAKEN };
        }
        // The program's worker starts while its source compiles.
        this.client.prepareRun?.();
        // A compile that waits behind another program's is told so, and
        // told again when it starts.
        let waited = false;
        const job = this.client.compile(this.name, source, (told) => {
            if (told.waiting || waited) {
                const step = (told.waiting && 'waiting') || (told.starting && 'starting') || 'compiling';
                this.onStep(step, { behind: told.waiting });
            }
            waited ||= Boolean(told.waiting);
        }, standard);
        this.stopNow = job.stop;
        try {
            return await job.done;
        } catch (fault) {
            return this.compileFault(ticket, fault);
        } finally {
            this.stopNow = null;
        }
    }

    // How a compile that did not end by itself went, or one that did not
    // begin: ended by its time limit or Stop; refused, when the source is
    // too large for the compiler's memory, which is the source's doing; or
    // the compiler could not be had.
    compileFault(ticket, fault) {
        if (fault.fault === CompilerFault.TIME || fault.fault === CompilerFault.STOP) {
            return this.outcome(ticket, EditorEvent.COMPILE_ENDED, { kind: Outcome.COMPILE_ENDED, fault });
        }
        if (fault.fault === CompilerFault.COMPILER_MEMORY) {
            return this.outcome(ticket, EditorEvent.COMPILE_FAILED, { kind: Outcome.REFUSED, fault });
        }
        return this.outcome(ticket, EditorEvent.UNAVAILABLE, { kind: Outcome.UNAVAILABLE, fault });
    }

    // Runs the compiled program, the view told of each write as it comes.
    async runCompiled(compiled, found, input, ticket) {
        if (!this.step(EditorEvent.START, ticket, { reused: Boolean(compiled.reused) })) {
            return { kind: Outcome.OVERTAKEN };
        }
        const written = { 1: '', 2: '' };
        const writes = new Writes();
        const end = await this.client.runCompiled({
            bytes: compiled.bytes,
            ranges: compiled.ranges,
            name: this.name,
            input,
            onWrite: (write) => {
                written[write.fd] += write.text;
                if (write.fd === 1) {
                    writes.add(write.text, write.line);
                }
                this.onStep('write', write);
            },
            setStop: (stopper) => {
                this.stopNow = stopper;
            },
        });
        this.stopNow = null;
        return this.outcome(ticket, EditorEvent.RAN, {
            kind: Outcome.RAN, compiled, found, end, stdout: written[1], stderr: written[2], writes,
        });
    }
}
