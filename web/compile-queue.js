// The compiles that the page's one compiler is asked for, one at a time
// and each its own: a program whose Run comes while another program's
// source compiles waits for it, and is told so; Stop, Reset or the time
// limit of one compile ends that compile alone. The compiler is a worker
// that cannot be interrupted, so ending the compile going on ends the
// worker, and the next compile starts it again (from the browser's
// cache); one waiting is taken off the queue and nothing else.
//
// It knows nothing of workers or the page: `compiler` is
// { ensure(), isReady(), send(request), end() }, where ensure() resolves,
// once the worker is loaded, to null, or to { fault, ... } when it cannot
// be had; isReady() says whether it is loaded; send posts { id, name,
// source } to it, which answers through answered or failed; end ends it.

import { CompilerFault } from './editor-states.js';

export class CompileQueue {
    constructor(compiler, { limitMs, timers = globalThis }) {
        this.compiler = compiler;
        this.limitMs = limitMs;
        this.timers = timers;
        this.waiting = [];
        this.current = null;
        this.lastId = 0;
    }

    // Queues a compile of `source` of the program `name`, in the C++
    // `standard` (standards.js). Returns
    // { done, stop }: done resolves to what the compiler made, or rejects
    // with { fault }; stop() ends this compile, however far it has come.
    // told({ waiting }) says which program's compile it waits for,
    // told({ starting: true }) that the compiler starts again for it, and
    // told({ compiling: true }) that it has started.
    add({ name, source, standard, told = () => {} }) {
        const job = { id: ++this.lastId, name, source, standard, told };
        job.done = new Promise((resolve, reject) => {
            job.resolve = resolve;
            job.reject = reject;
        });
        this.waiting.push(job);
        if (this.current) {
            told({ waiting: this.current.name });
        }
        this.next();
        return { done: job.done, stop: () => this.stop(job) };
    }

    // The compiler's answer to the compile `id`, or its failure at it.
    answered(id, compiled) {
        if (this.current?.id === id) {
            this.settle((job) => job.resolve(compiled));
        }
    }

    failed(id, fault) {
        if (this.current?.id === id || id === undefined) {
            this.settle((job) => job.reject(fault));
        }
    }

    // Ends `job`, with Stop or Reset.
    stop(job) {
        this.end(job, { fault: CompilerFault.STOP });
    }

    end(job, fault) {
        if (this.current === job) {
            this.compiler.end();
            this.settle((current) => current.reject(fault));
        } else if (this.waiting.includes(job)) {
            // One that waited was ended before it began.
            this.waiting.splice(this.waiting.indexOf(job), 1);
            job.reject({ ...fault, before: true });
        }
    }

    // The compile going on is over, as `settle` has it; the next begins.
    settle(settle) {
        const job = this.current;
        this.timers.clearTimeout(job.timer);
        this.current = null;
        settle(job);
        this.next();
    }

    async next() {
        if (this.current || this.waiting.length === 0) {
            return;
        }
        const job = this.waiting.shift();
        this.current = job;
        this.waiting.forEach((other) => other.told({ waiting: job.name }));
        // The compiler starts again after a compile was ended.
        if (this.compiler.isReady && !this.compiler.isReady()) {
            job.told({ starting: true });
        }
        const fault = await this.compiler.ensure();
        if (this.current !== job) {
            return; // stopped while the compiler started
        }
        if (fault) {
            this.settle((current) => current.reject(fault));
            return;
        }
        job.timer = this.timers.setTimeout(() => this.end(job, { fault: CompilerFault.TIME }), this.limitMs);
        job.told({ compiling: true });
        this.compiler.send({ id: job.id, name: job.name, source: job.source, standard: job.standard });
    }
}
