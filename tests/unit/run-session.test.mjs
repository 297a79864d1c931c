// A Run as data, with no browser: web/run-session.js's RunSession driven
// with a stand-in for the compiler and the run worker, through the
// editor's own state machine; web/compile-queue.js, which takes the
// page's compiles one at a time, each its own; and web/diagnostics.js,
// which reads the compiler's messages about a source.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { CompileQueue } from '../../web/compile-queue.js';
import { diagnosticsOf, listed } from '../../web/diagnostics.js';
import { EditorEvent, EditorMachine } from '../../web/editor-machine.js';
import { CompilerFault, EditorState, StopReason } from '../../web/editor-states.js';
import { Outcome, RunSession } from '../../web/run-session.js';

// A promise and what settles it.
function later() {
    let settle;
    const promise = new Promise((resolve, reject) => {
        settle = { resolve, reject };
    });
    return { promise, ...settle };
}

// A stand-in for compiler-client.js: `load` and `compiled` settle what
// it gives, `runs` what its program writes and how it ends; `asked`
// notes each call.
function standIn({ ready = true, load = Promise.resolve(null), compiled, writes = [], end = { status: 0 } } = {}) {
    const asked = [];
    let stop = null;
    return {
        asked,
        stopRun: () => stop?.(),
        isCompilerReady: () => ready,
        loadCompiler: (watch) => {
            asked.push('load');
            watch({ done: 5, total: 10 });
            return load;
        },
        tooLong: (source) => (source.length > 20 ? 'too long' : null),
        compile: (name, source, told) => {
            asked.push(`compile ${name}`);
            told({});
            const done = typeof compiled === 'function' ? compiled() : Promise.resolve(compiled);
            return { done, stop: () => asked.push('stop compile') };
        },
        runCompiled: ({ onWrite, setStop }) => {
            asked.push('run');
            writes.forEach(onWrite);
            return new Promise((resolve) => {
                stop = () => resolve({ stopped: StopReason.STOP });
                setStop(stop);
                if (end) {
                    resolve(end);
                }
            });
        },
    };
}

// A session of `client`, the events it told and the machine's states.
function session(client) {
    const machine = new EditorMachine();
    const told = [];
    const runSession = new RunSession({ name: 'maskdemo', client, machine,
        onStep: (event, values) => told.push([event, machine.state, values]) });
    const run = (source = 'int main() {}', input = '') => {
        assert.ok(machine.send(EditorEvent.RUN));
        return runSession.run({ source, input, ticket: machine.ticket });
    };
    return { machine, told, runSession, run, events: () => told.map(([event]) => event) };
}

const MODULE = { ok: true, bytes: new Uint8Array(8), ranges: [], diagnostics: '' };

describe('RunSession', () => {
    it('compiles and runs, telling each step and the writes, to an outcome of data', async () => {
        const writes = [{ fd: 1, text: 'a\n', line: 3 }, { fd: 2, text: 'oops', line: null }, { fd: 1, text: 'b', line: 4 }];
        const { run, events, machine } = session(standIn({ compiled: MODULE, writes, end: { status: 3 } }));
        const outcome = await run();
        assert.deepEqual(events(), [EditorEvent.COMPILE, EditorEvent.START, 'write', 'write', 'write', EditorEvent.RAN]);
        assert.equal(machine.state, EditorState.DONE);
        assert.equal(outcome.kind, Outcome.RAN);
        assert.deepEqual([outcome.stdout, outcome.stderr, outcome.end], ['a\nb', 'oops', { status: 3 }]);
        assert.deepEqual(outcome.writes.list, [{ text: 'a\n', line: 3 }, { text: 'b', line: 4 }]);
    });

    it('refuses a source too long, and compiles nothing', async () => {
        const client = standIn({ compiled: MODULE });
        const { run, machine } = session(client);
        assert.deepEqual(await run('x'.repeat(30)), { kind: Outcome.REFUSED, why: 'too long' });
        assert.equal(machine.state, EditorState.FAILED);
        assert.deepEqual(client.asked, []);
    });

    it('gives a source that did not compile with its messages about it, and runs nothing', async () => {
        const failed = { ok: false, diagnostics: 'maskdemo.cpp:2:5: error: expected \';\'\n' };
        const client = standIn({ compiled: failed });
        const { run, machine } = session(client);
        const outcome = await run();
        assert.equal(outcome.kind, Outcome.COMPILE_FAILED);
        assert.deepEqual(outcome.found.map(({ line, column, kind }) => [line, column, kind]), [[2, 5, 'error']]);
        assert.equal(machine.state, EditorState.FAILED);
        assert.ok(!client.asked.includes('run'));
    });

    it('gives each message the page\'s sentence for it, read with the source at its column', async () => {
        const failed = { ok: false, diagnostics: 'maskdemo.cpp:1:8: error: invalid operands to binary expression '
            + "('std::ostream' (aka 'basic_ostream<char>') and 'int')\n" };
        const outcome = await session(standIn({ compiled: failed })).run('x << 1 ^ 2;');
        assert.deepEqual(outcome.found.map(({ told }) => told), [{ key: 'mistakeStreamFirst', values: { op: '^' } }]);
    });

    const ended = [
        ['its time limit', CompilerFault.TIME, Outcome.COMPILE_ENDED, EditorState.STOPPED],
        ['Stop', CompilerFault.STOP, Outcome.COMPILE_ENDED, EditorState.STOPPED],
        ['a crash of the compiler', CompilerFault.CRASH, Outcome.UNAVAILABLE, EditorState.UNAVAILABLE],
        // A source too large for the compiler's memory is the source's fault.
        ['the compiler\'s own memory', CompilerFault.COMPILER_MEMORY, Outcome.REFUSED, EditorState.FAILED],
    ];
    for (const [what, fault, kind, state] of ended) {
        it(`tells a compile ended by ${what}`, async () => {
            const { run, machine } = session(standIn({ compiled: () => Promise.reject({ fault }) }));
            assert.deepEqual(await run(), { kind, fault: { fault } });
            assert.equal(machine.state, state);
        });
    }

    it('loads the compiler first, with its progress, and says when it cannot be had', async () => {
        const fault = { fault: CompilerFault.DOWNLOAD, detail: 'HTTP 404' };
        const { run, told, machine } = session(standIn({ ready: false, load: Promise.resolve(fault) }));
        const outcome = await run();
        assert.deepEqual(told.slice(0, 2).map(([event, state]) => [event, state]),
            [[EditorEvent.LOAD, EditorState.LOADING], ['progress', EditorState.LOADING]]);
        assert.deepEqual(told[1][2], { progress: { done: 5, total: 10 } });
        assert.deepEqual(outcome, { kind: Outcome.UNAVAILABLE, fault });
        assert.equal(machine.state, EditorState.UNAVAILABLE);
    });

    it('ends the wait for the compiler\'s download at Stop, which goes on loading', async () => {
        const load = later();
        const client = standIn({ ready: false, load: load.promise });
        const { run, machine, runSession } = session(client);
        const outcome = run();
        await Promise.resolve();
        assert.ok(machine.send(EditorEvent.STOP));
        runSession.stop();
        assert.deepEqual(await outcome, { kind: Outcome.COMPILE_ENDED,
            fault: { fault: CompilerFault.STOP, before: true } });
        assert.equal(machine.state, EditorState.STOPPED);
        assert.ok(!client.asked.some((asked) => asked.startsWith('compile')));
    });

    it('shows nothing of a run that Reset overtook, and ends what it was doing', async () => {
        const compiled = later();
        const client = standIn({ compiled: () => compiled.promise });
        const { run, machine, runSession, told } = session(client);
        const outcome = run();
        await Promise.resolve();
        machine.send(EditorEvent.CANCEL);
        runSession.stop();
        compiled.resolve(MODULE);
        assert.deepEqual(await outcome, { kind: Outcome.OVERTAKEN });
        assert.ok(client.asked.includes('stop compile'));
        assert.ok(!client.asked.includes('run'));
        assert.deepEqual(told.map(([event]) => event), [EditorEvent.COMPILE]);
    });

    // What the editor does meanwhile: Link tells its link; Reset, and a
    // link opened, take the place of any run (CANCEL) and end what the
    // session waits for, as editor.js does, and then tell theirs.
    const meanwhile = {
        none: () => {},
        link: (machine) => machine.send(EditorEvent.LINK),
        reset: (machine, runSession) => {
            machine.send(EditorEvent.CANCEL);
            runSession.stop();
            machine.send(EditorEvent.RESET);
        },
        linked: (machine, runSession) => {
            machine.send(EditorEvent.CANCEL);
            runSession.stop();
            machine.send(EditorEvent.LINKED);
        },
    };
    const loads = [
        ['loaded', null, EditorState.READY],
        ['failed', { fault: CompilerFault.DOWNLOAD, detail: 'HTTP 404' }, EditorState.UNAVAILABLE],
    ];
    for (const [what, said] of [['none', null], ['link', EditorState.LINK], ['reset', EditorState.RESET],
        ['linked', EditorState.LINKED]]) {
        for (const [how, fault, told] of loads) {
            it(`says that the compiler has ${how} when Edit loads it${said ? `, but not over ${what}` : ''}`, async () => {
                const load = later();
                const { machine, runSession, told: steps } = session(standIn({ ready: false, load: load.promise }));
                const prepared = runSession.prepare();
                meanwhile[what](machine, runSession);
                load.resolve(fault);
                await prepared;
                assert.equal(machine.state, said ?? told);
                assert.deepEqual(steps.map(([event]) => event), [EditorEvent.LOAD, 'progress',
                    ...(said ? [] : [fault ? EditorEvent.UNAVAILABLE : EditorEvent.LOADED])]);
            });
        }
    }
});

// A stand-in for the compile worker, which notes what it was sent and
// ends, and timers that run when told.
function worker() {
    const log = [];
    const timers = { due: [], setTimeout: (run) => timers.due.push(run) && timers.due.length,
        clearTimeout: (n) => { timers.due[n - 1] = null; } };
    const compiler = {
        ensure: async () => null,
        send: (request) => log.push(`send ${request.name}`),
        end: () => log.push('end'),
    };
    return { log, timers, compiler };
}

// A compile's outcome, taken at once, so that no rejection goes unheard.
const settled = (promise) => promise.then((value) => ['done', value], (fault) => ['failed', fault]);
const adding = (queue, job) => {
    const added = queue.add(job);
    return { ...added, done: settled(added.done) };
};
const tick = () => new Promise((resolve) => setTimeout(resolve));

describe('CompileQueue', () => {
    it('sends the compiler the standard that a Run compiles in', async () => {
        const sent = [];
        const queue = new CompileQueue({ ...worker().compiler, send: (request) => sent.push(request) },
            { limitMs: 30000, timers: worker().timers });
        const client = { ...standIn(), compile: (name, source, told, standard) => queue.add({ name, source, told,
            standard }) };
        const { machine, runSession } = session(client);
        assert.ok(machine.send(EditorEvent.RUN));
        runSession.run({ source: 'int main() {}', input: '', ticket: machine.ticket, standard: '20' });
        await tick();
        assert.deepEqual(sent, [{ id: 1, name: 'maskdemo', source: 'int main() {}', standard: '20' }]);
    });

    it('compiles one source at a time, telling one that waits whose compile it waits for', async () => {
        const { log, timers, compiler } = worker();
        const queue = new CompileQueue(compiler, { limitMs: 30000, timers });
        const told = [];
        const first = queue.add({ name: 'arithdemo', source: 'a' });
        const second = queue.add({ name: 'maskdemo', source: 'm', told: (what) => told.push(what) });
        await tick();
        assert.deepEqual(log, ['send arithdemo']);
        assert.deepEqual(told, [{ waiting: 'arithdemo' }]);
        queue.answered(1, 'first module');
        await tick();
        assert.deepEqual(await settled(first.done), ['done', 'first module']);
        assert.deepEqual(log, ['send arithdemo', 'send maskdemo']);
        assert.deepEqual(told, [{ waiting: 'arithdemo' }, { compiling: true }]);
        queue.answered(2, 'second module');
        assert.deepEqual(await settled(second.done), ['done', 'second module']);
    });

    it('ends only the compile that is stopped: one going on, and one waiting', async () => {
        const { log, timers, compiler } = worker();
        const queue = new CompileQueue(compiler, { limitMs: 30000, timers });
        const first = adding(queue, { name: 'arithdemo', source: 'a' });
        const second = adding(queue, { name: 'truthdemo', source: 't' });
        const third = adding(queue, { name: 'maskdemo', source: 'm' });
        await tick();
        second.stop();
        first.stop();
        await tick();
        assert.deepEqual(await first.done, ['failed', { fault: CompilerFault.STOP }]);
        assert.deepEqual(await second.done, ['failed', { fault: CompilerFault.STOP, before: true }]);
        // The worker ended with the compile going on, and the next one
        // started it again.
        assert.deepEqual(log, ['send arithdemo', 'end', 'send maskdemo']);
        queue.answered(3, 'module');
        assert.deepEqual(await third.done, ['done', 'module']);
    });

    it('ends a compile at its time limit, counted from its start, and goes on with the next', async () => {
        const { log, timers, compiler } = worker();
        const queue = new CompileQueue(compiler, { limitMs: 30000, timers });
        const first = adding(queue, { name: 'arithdemo', source: 'a' });
        const second = adding(queue, { name: 'maskdemo', source: 'm' });
        await tick();
        assert.equal(timers.due.filter(Boolean).length, 1);
        timers.due[0]();
        await tick();
        assert.deepEqual(await first.done, ['failed', { fault: CompilerFault.TIME }]);
        assert.deepEqual(log, ['send arithdemo', 'end', 'send maskdemo']);
        queue.answered(1, 'late answer of the ended compile');
        queue.answered(2, 'module');
        assert.deepEqual(await second.done, ['done', 'module']);
    });

    it('tells one that waited that the compiler starts again for it, after the compile before was ended', async () => {
        const { log, timers, compiler } = worker();
        let ready = true;
        compiler.isReady = () => ready;
        compiler.end = () => {
            ready = false;
            log.push('end');
        };
        const queue = new CompileQueue(compiler, { limitMs: 30000, timers });
        const told = [];
        const first = adding(queue, { name: 'arithdemo', source: 'a' });
        adding(queue, { name: 'maskdemo', source: 'm', told: (what) => told.push(what) });
        await tick();
        first.stop();
        await tick();
        assert.deepEqual(told, [{ waiting: 'arithdemo' }, { starting: true }, { compiling: true }]);
    });

    it('fails a compile whose compiler cannot be had, and tries again for the next', async () => {
        const { log, timers, compiler } = worker();
        const faults = [{ fault: CompilerFault.DOWNLOAD }, null];
        compiler.ensure = async () => faults.shift();
        const queue = new CompileQueue(compiler, { limitMs: 30000, timers });
        const first = adding(queue, { name: 'arithdemo', source: 'a' });
        const second = adding(queue, { name: 'maskdemo', source: 'm' });
        assert.deepEqual(await first.done, ['failed', { fault: CompilerFault.DOWNLOAD }]);
        await tick();
        assert.deepEqual(log, ['send maskdemo']);
        queue.failed(2, { fault: CompilerFault.CRASH });
        assert.deepEqual(await second.done, ['failed', { fault: CompilerFault.CRASH }]);
    });
});

describe('diagnosticsOf', () => {
    const messages = [
        'In file included from maskdemo.cpp:1:',
        '/usr/include/c++/v1/iostream:10:3: error: in a header',
        'maskdemo.cpp:4:12: warning: unused variable \'x\' [-Wunused-variable]',
        'maskdemo.cpp:5:1: error: expected \';\' after expression',
        './maskdemo.cpp:6:2: fatal error: \'nofile.h\' file not found',
        'xmaskdemo.cpp:7:1: error: another file\'s',
        'maskdemo.cpp:9:20: runtime error: 2147483647 + 1 does not fit in an int',
        'maskdemo.cpp:10: error: no column',
        '    4 |     int x;',
    ].join('\n');

    it('reads the messages about the file, with their line, column and kind, and no other', () => {
        assert.deepEqual(diagnosticsOf(messages, 'maskdemo.cpp').map(({ line, column, kind, text }) =>
            [line, column, kind, text.slice(0, 20)]), [
            [4, 12, 'warning', 'maskdemo.cpp:4:12: w'],
            [5, 1, 'error', 'maskdemo.cpp:5:1: er'],
            [6, 2, 'fatal error', './maskdemo.cpp:6:2: '],
            [9, 20, 'runtime error', 'maskdemo.cpp:9:20: r'],
        ]);
    });
});

describe('listed', () => {
    const message = (kind, line) => ({ line, column: 1, kind, text: `a.cpp:${line}:1: ${kind}: …` });
    it('lists the errors first, however many warnings came before them, each in its order', () => {
        const found = [...Array.from({ length: 60 }, (unused, n) => message('warning', n + 1)),
            message('error', 70), message('runtime error', 71), message('fatal error', 72)];
        const shown = listed(found, 50);
        assert.equal(shown.length, 50);
        assert.deepEqual(shown.slice(0, 4).map(({ kind, line }) => [kind, line]),
            [['error', 70], ['runtime error', 71], ['fatal error', 72], ['warning', 1]]);
    });

    it('lists all of a few, in the compiler\'s order but for the errors first', () => {
        const found = [message('warning', 1), message('error', 2), message('warning', 3)];
        assert.deepEqual(listed(found, 50).map(({ line }) => line), [2, 1, 3]);
    });
});
