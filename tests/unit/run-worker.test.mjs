// web/run-worker.js, run in a thread of its own as the page runs it in a
// worker (in-worker.mjs): it is sent a module and sends back its writes
// and its end. The output limit holds whatever the module does: the end
// comes as soon as the program writes past it, though the module catches
// the exception and goes on for ever, and nothing comes after it; and
// every write is sent as it comes, so that a program stopped while it
// runs on has all of it shown.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { Worker } from 'node:worker_threads';
import { StopReason } from '../../web/editor-states.js';
import { text, u32, wasiProgram } from './wasm.mjs';

// What the worker sent for a run of `bytes` with the output limit
// `outputLimit`, in order, until a while after its end, when the page
// would have ended it, or until the page's time limit (5 s, or `stopMs`,
// as Stop would) without an end: { writes } and { end } messages.
function runInWorker(bytes, outputLimit, stopMs = 5000) {
    const worker = new Worker(new URL('./in-worker.mjs', import.meta.url));
    const messages = [];
    return new Promise((resolve, reject) => {
        const stop = () => worker.terminate().then(() => resolve(messages));
        const timer = setTimeout(stop, stopMs);
        worker.on('error', reject);
        worker.on('message', (message) => {
            messages.push(message);
            if (message.end) {
                clearTimeout(timer);
                setTimeout(stop, 100);
            }
        });
        worker.postMessage({ bytes, ranges: [], name: 'demo', outputLimit, input: '' });
    });
}

// A write to standard output of the iovec at 16: 60 bytes, the last two an é.
const write = { call: 'fd_write', args: [1, 16, 1, 8] };
const data = { 16: u32(64, 60), 64: text(`${'x'.repeat(58)}é`) };
const written = (messages) => messages.flatMap(({ writes = [] }) => writes).map((each) => each.text).join('');
const bytesOf = (string) => new TextEncoder().encode(string).length;

describe('the output limit', () => {
    it('holds for a program that catches its exception and writes on for ever', async () => {
        const caught = (step) => ({ catching: [step] });
        const messages = await runInWorker(wasiProgram([caught(write), caught(write), caught(write),
            caught({ exitWith: 0 }), { spin: true }], data), 100);
        assert.equal(bytesOf(written(messages)), 100);
        assert.deepEqual(messages.filter((message) => message.end), [{ end: { stopped: StopReason.OUTPUT } }]);
        assert.ok(messages.at(-1).end, 'nothing sent after the end');
    });

    // Stopped by the page while it runs on without writing, a program has
    // had each of its writes sent: none waits to go with a later one.
    it('sends every write of a program that writes a burst and then runs on, stopped', async () => {
        const burst = Array.from({ length: 250 }, () => write);
        const messages = await runInWorker(wasiProgram([...burst, { spin: true }], data), 64 * 1024, 1000);
        assert.equal(bytesOf(written(messages)), 250 * 60);
        assert.equal(messages.some((message) => message.end), false);
    });

    it('lets a program write up to it', async () => {
        const messages = await runInWorker(wasiProgram([write, write], data), 120);
        assert.equal(bytesOf(written(messages)), 120);
        assert.deepEqual(messages.at(-1), { end: { status: 0 } });
    });
});
