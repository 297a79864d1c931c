// Runs one program that the learner compiled, off the page's own thread,
// so that a program that never ends leaves the page working: the page ends
// this worker when its time is up or the learner stops it.
//
// It is sent { bytes, ranges, name, outputLimit, input }: the module, its
// line table (lines.js), the program's name, the most bytes that it may
// write and its standard input. It sends back { writes }, each write { fd, text, line } with the
// source line that it came from (see observe.js), as they come, and last
// { end: { status } } or { end: { stopped, message } }, stopped being
// 'output' (the output limit), 'undefined' (undefined behaviour that the
// program was compiled to check, see undefined.cpp: the message is
// "line N: what it did"), 'trap' (the program did what WebAssembly does
// not allow), 'signal', 'stack' (it ran out of stack) or 'refused' (it
// imports what the page does not give a program, and did not run).

import { writerFinder } from './observe.js';
import { Raised } from './wasi-more.js';
import { Refused, run, StackOverflow } from './wasi.js';

// The writes are sent as they come, but after the first few a burst of
// them goes in one message, so that a program that writes a character at
// a time does not flood the page with messages. A burst goes when a write
// comes BATCH_MS after the last one sent, or when the program ends: one
// that the page stops (at its time limit or with Stop) while it writes no
// more loses the writes of its last BATCH_MS, which no timer can send
// while the program holds the worker's thread.
const SENT_ONE_BY_ONE = 200;
const BATCH_MS = 30;

// The line that undefined.cpp writes to standard error before it stops a
// program: "file.cpp:LINE:COLUMN: runtime error: WHAT".
const RUNTIME_ERROR = /^([^\n:]*):(\d+):\d+: runtime error: ([^\n]*)$/gm;

class OutputLimit {}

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
        const { status } = await run(module, { name, onWrite, input });
        end = { status };
    } catch (error) {
        if (error instanceof OutputLimit) {
            end = { stopped: 'output' };
        } else if (error instanceof Refused) {
            end = { stopped: 'refused', message: error.message };
        } else if (error instanceof StackOverflow) {
            end = { stopped: 'stack', message: error.message };
        } else if (error instanceof WebAssembly.RuntimeError && errors.match(RUNTIME_ERROR)) {
            // The last such line is the one written just before the trap;
            // a place in a header of the library is named with its file.
            const [, file, line, what] = [...errors.matchAll(RUNTIME_ERROR)].pop();
            const where = file === `${name}.cpp` ? `line ${line}` : `line ${line} of ${file}`;
            end = { stopped: 'undefined', message: `${where}: ${what}` };
        } else if (error instanceof Raised) {
            end = { stopped: 'signal', message: `signal ${error.signal}` };
        } else if (error instanceof WebAssembly.RuntimeError) {
            end = { stopped: 'trap', message: error.message };
        } else if (error instanceof RangeError || error?.name === 'InternalError') {
            // The engine's own stack ran out: endless recursion, most often.
            // Firefox says so with an error of its own, "too much recursion";
            // the page says it in its own words.
            end = { stopped: 'stack' };
        } else {
            end = { stopped: 'error', message: String(error?.message ?? error) };
        }
    }
    send();
    postMessage({ end });
};
