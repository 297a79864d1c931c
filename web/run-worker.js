// Runs one program that the learner compiled, off the page's own thread,
// so that a program that never ends leaves the page working: the page ends
// this worker when its time is up or the learner stops it.
//
// It is sent { bytes, ranges, name, outputLimit, input }: the module, its
// line table (lines.js), the program's name, the most bytes that it may
// write and its standard input. It sends back { writes }, each write
// { fd, text, line } with the source line that it came from (see
// observe.js), as they come, and last { end: { status } } or
// { end: { stopped, ... } }, as run-program.js's runProgram gives it: at
// the output limit, as soon as the program writes past it.

import { StopReason } from './editor-states.js';
import { placeAt } from './lines.js';
import { wasmOffsets, writerFinder } from './observe.js';
import { errorsSeen, OutputBudget, OutputLimit, runProgram } from './run-program.js';

// The writes are sent as they come, but after the first few a burst of
// them goes in one message, so that a program that writes a character at
// a time does not flood the page with messages. A burst goes when a write
// comes BATCH_MS after the last one sent, or when the program ends: one
// that the page stops (at its time limit or with Stop) while it writes no
// more loses the writes of its last BATCH_MS, which no timer can send
// while the program holds the worker's thread.
const SENT_ONE_BY_ONE = 200;
const BATCH_MS = 30;

// Sends the writes to the page as they come, or in bursts, and the end,
// once: what comes after the end is not sent.
class Sender {
    constructor() {
        this.pending = [];
        this.sent = 0;
        this.lastSent = 0;
        this.ended = false;
    }

    add(write) {
        this.pending.push(write);
        if (this.sent < SENT_ONE_BY_ONE || performance.now() - this.lastSent > BATCH_MS) {
            this.send();
        }
    }

    send() {
        if (this.pending.length > 0 && !this.ended) {
            postMessage({ writes: this.pending });
            this.sent += this.pending.length;
            this.pending = [];
            this.lastSent = performance.now();
        }
    }

    end(end) {
        this.send();
        if (!this.ended) {
            this.ended = true;
            postMessage({ end });
        }
    }
}

onmessage = async ({ data: { bytes, ranges, name, outputLimit, input } }) => {
    const finder = writerFinder(ranges);
    const sender = new Sender();
    const budget = new OutputBudget(outputLimit);
    const file = `${name}.cpp`;
    let errors = ''; // what the program wrote to standard error, for endOf
    // Past the limit nothing more is kept or sent, and the run ends there
    // and then, whatever the program does with the exception (a module may
    // catch it): the page ends the worker at the end it is sent. What
    // undefined.cpp writes is sent in the page's words, at the program's
    // own line, which its frames on the stack tell.
    const onWrite = (fd, text, length) => {
        if (budget.over) {
            throw new OutputLimit();
        }
        let kept = budget.take(text, length);
        if (fd === 2) {
            const seen = errorsSeen(kept, file, () => placeAt(bytes, file, wasmOffsets()));
            errors += seen.read;
            kept = seen.shown;
        }
        sender.add({ fd, text: kept, line: fd === 1 ? finder() : null });
        if (budget.over) {
            sender.end({ stopped: StopReason.OUTPUT });
            throw new OutputLimit();
        }
    };
    try {
        const module = await WebAssembly.compile(bytes);
        const ran = await runProgram(module, { name, input, onWrite, errors: () => errors });
        sender.end(ran.stopped ? ran : { status: ran.status });
    } catch (error) {
        sender.end({ stopped: StopReason.ERROR, detail: String(error?.message ?? error) });
    }
};
