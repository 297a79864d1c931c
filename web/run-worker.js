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

// Sends each write to the page as it comes, and the end, once: what comes
// after the end is not sent. No write waits to go with the next: a
// program that the page stops (at its time limit or with Stop) while it
// writes no more holds the worker's thread, and no timer could send a
// write kept back then. The output limit bounds the messages: at most one
// a byte.
class Sender {
    constructor() {
        this.ended = false;
    }

    add(write) {
        if (!this.ended) {
            postMessage({ writes: [write] });
        }
    }

    end(end) {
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
