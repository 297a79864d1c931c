// Runs one program that the learner compiled, off the page's own thread,
// so that a program that never ends leaves the page working: the page ends
// this worker when its time is up or the learner stops it.
//
// It is sent { bytes, ranges, name, outputLimit, input }: the module, its
// line table (lines.js), the program's name, the most bytes that it may
// write and its standard input. It sends back { writes }, each write
// { fd, text, line } with the source line that it came from (see
// observe.js), as they come, and last { end: { status } } or
// { end: { stopped, ... } }, as run-program.js's runProgram gives it.

import { StopReason } from './editor-states.js';
import { writerFinder } from './observe.js';
import { OutputLimit, runProgram } from './run-program.js';

// The writes are sent as they come, but after the first few a burst of
// them goes in one message, so that a program that writes a character at
// a time does not flood the page with messages. A burst goes when a write
// comes BATCH_MS after the last one sent, or when the program ends: one
// that the page stops (at its time limit or with Stop) while it writes no
// more loses the writes of its last BATCH_MS, which no timer can send
// while the program holds the worker's thread.
const SENT_ONE_BY_ONE = 200;
const BATCH_MS = 30;

onmessage = async ({ data: { bytes, ranges, name, outputLimit, input } }) => {
    const finder = writerFinder(ranges);
    let pending = [];
    let sent = 0;
    let lastSent = 0;
    let size = 0;
    let errors = ''; // what the program wrote to standard error
    const send = () => {
        if (pending.length > 0) {
            postMessage({ writes: pending });
            sent += pending.length;
            pending = [];
            lastSent = performance.now();
        }
    };
    const onWrite = (fd, text, length) => {
        let kept = text;
        if (size + length > outputLimit) {
            // The text that still fits, counted in bytes.
            const encoded = new TextEncoder().encode(text).subarray(0, outputLimit - size);
            kept = new TextDecoder().decode(encoded).replace(/\uFFFD$/, '');
        }
        size += length;
        if (fd === 2) {
            errors += kept;
        }
        pending.push({ fd, text: kept, line: fd === 1 ? finder() : null });
        if (sent < SENT_ONE_BY_ONE || performance.now() - lastSent > BATCH_MS) {
            send();
        }
        if (size > outputLimit) {
            throw new OutputLimit();
        }
    };
    let end;
    try {
        const module = await WebAssembly.compile(bytes);
        const ran = await runProgram(module, { name, input, onWrite, errors: () => errors });
        end = ran.stopped ? ran : { status: ran.status };
    } catch (error) {
        end = { stopped: StopReason.ERROR, detail: String(error?.message ?? error) };
    }
    send();
    postMessage({ end });
};
