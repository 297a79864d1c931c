// The eight WASI calls that the lesson programs import, for the browser,
// which has none of its own, and through wasi-more.js all the others, for
// the programs that a learner changes. A program run here has no arguments
// but its name, no environment and no files; its standard input is the
// text that it is given, empty unless the learner typed some, read as from
// a file: once it is all read, every read gets end of file. Its standard
// output is a terminal, as when it runs from a shell, and what it writes
// there and to standard error is kept and handed back with its exit
// status.

import { bounded } from './wasi-bounds.js';
import { argumentOf, moreCalls } from './wasi-more.js';

const ESUCCESS = 0;
const EBADF = 8;
const ESPIPE = 70;

const FILETYPE_CHARACTER_DEVICE = 2;
// A descriptor that can be read and written but has no position to seek
// or tell: the C library takes it for a terminal.
const RIGHTS_FD_READ = 1n << 1n;
const RIGHTS_FD_WRITE = 1n << 6n;

const STDIN = 0;
const STDOUT = 1;
const STDERR = 2;

const WASI = 'wasi_snapshot_preview1';

// Thrown by proc_exit to leave the program, and caught by run.
class Exit {
    constructor(status) {
        this.status = status;
    }
}

// Thrown by run, before the program starts, for a module that imports
// anything but the WASI calls here: `module` and `importName` are the import's.
export class Refused extends Error {
    constructor(module, name) {
        super(`it imports ${JSON.stringify(name)} from ${JSON.stringify(module)}`);
        this.module = module;
        this.importName = name;
    }
}

// Thrown by run when the program ran out of stack: the stack pointer,
// which the page's programs export, has gone below the stack's foot and
// wrapped round (wasm-ld's --stack-first puts the stack at the foot of
// memory, below the global variables, so that it cannot overwrite them):
// `mib` is the size of the stack.
export class StackOverflow extends Error {
    constructor(mib) {
        super(`all ${mib} MiB of the stack used`);
        this.mib = mib;
    }
}

// Runs the compiled program `module` from start to end and returns
// { stdout, stderr, status }, the two streams as text. `options.name` is
// the program's name, its one argument. `options.onWrite(fd, text,
// length)`, when given, is called for each piece of a write that is not
// empty, with its text and its length in bytes, while the program's
// frames are still on the stack below it; what it throws stops the
// program and comes out of run, whatever the program does then: one that
// catches it (WebAssembly's catch_all does) gets it again from every call
// that it makes, and run throws it when the program returns.
// `options.input`, a string, is the program's standard input.
export async function run(module, options = {}) {
    const world = new World(options);
    const calls = world.calls();
    for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
        if (from !== WASI || kind !== 'function' || !Object.hasOwn(calls, name)) {
            throw new Refused(from, name);
        }
    }
    const instance = await WebAssembly.instantiate(module, { __proto__: null, [WASI]: calls });
    world.memory = instance.exports.memory;
    return world.start(instance.exports);
}

// What one run of a program sees, and keeps of it: its memory, its
// standard input and how much of it is read, and what it has written to
// each stream so far, decoded as it comes.
class World {
    constructor({ name = 'program', input = '', onWrite }) {
        this.name = name;
        this.onWrite = onWrite;
        this.written = { [STDOUT]: '', [STDERR]: '' };
        this.decoders = { [STDOUT]: new TextDecoder(), [STDERR]: new TextDecoder() };
        this.input = new TextEncoder().encode(input);
        this.inputAt = 0; // the first byte of the input not read yet
        this.memory = null;
        this.stopped = null; // { error }, once onWrite has thrown error
    }

    view() {
        return new DataView(this.memory.buffer);
    }

    // Throws again what stopped the program, once something has.
    refuse() {
        if (this.stopped) {
            throw this.stopped.error;
        }
    }

    // The calls, and the import object that holds them, inherit nothing:
    // a module may import only what is here, never a name such as
    // "constructor" that an ordinary object has from Object.prototype.
    // Each is checked first (wasi-bounds.js): it throws again what stopped
    // the program, once something has, and it is given its numbers
    // unsigned, and only once its pointers and lengths are known to lie
    // within the memory. (Bound methods add no frame of their own between
    // the program's and onWrite, where observe.js looks for them.)
    calls() {
        const isStandard = (fd) => fd === STDIN || fd === STDOUT || fd === STDERR;
        const more = moreCalls({
            view: () => this.view(),
            bytes: (at, length) => new Uint8Array(this.memory.buffer, at, length),
            isStandard,
            name: this.name,
            inputLeft: () => this.input.length - this.inputAt,
        });
        const own = {
            fd_write: this.fdWrite.bind(this),
            fd_read: this.fdRead.bind(this),
            fd_seek: (fd) => (isStandard(fd) ? ESPIPE : EBADF),
            fd_close: (fd) => (isStandard(fd) ? ESUCCESS : EBADF),
            fd_fdstat_get: (fd, statPtr) => (isStandard(fd) ? this.fdstat(statPtr) : EBADF),
            environ_sizes_get: this.noEnvironment.bind(this),
            environ_get: () => ESUCCESS,
            // The status arrives as a signed 32-bit number; a shell sees
            // its low 8 bits, 0 to 255, as POSIX's exit passes them on:
            // exit(-1) is 255.
            proc_exit: (status) => {
                throw new Exit(status & 0xff);
            },
        };
        return bounded({ ...more, ...own }, () => this.view(), argumentOf(this.name).length, () => this.refuse());
    }

    fdWrite(fd, iovs, count, writtenPtr) {
        if (!this.decoders[fd]) {
            return EBADF;
        }
        const pieces = [];
        for (let i = 0; i < count; i++) {
            pieces.push([this.view().getUint32(iovs + 8 * i, true), this.view().getUint32(iovs + 8 * i + 4, true)]);
        }
        let total = 0;
        for (const [base, length] of pieces) {
            const text = this.decoders[fd].decode(new Uint8Array(this.memory.buffer, base, length), { stream: true });
            this.written[fd] += text;
            total += length;
            if (length > 0) {
                try {
                    this.onWrite?.(fd, text, length);
                } catch (error) {
                    this.stopped = { error };
                    throw error;
                }
            }
        }
        this.view().setUint32(writtenPtr, total, true);
        return ESUCCESS;
    }

    // What is left of the input, as much as the buffers take; none is end
    // of file.
    fdRead(fd, iovs, count, readPtr) {
        if (fd !== STDIN) {
            return EBADF;
        }
        let total = 0;
        for (let i = 0; i < count && this.inputAt < this.input.length; i++) {
            const base = this.view().getUint32(iovs + 8 * i, true);
            const length = this.view().getUint32(iovs + 8 * i + 4, true);
            const piece = this.input.subarray(this.inputAt, this.inputAt + length);
            new Uint8Array(this.memory.buffer, base, piece.length).set(piece);
            this.inputAt += piece.length;
            total += piece.length;
        }
        this.view().setUint32(readPtr, total, true);
        return ESUCCESS;
    }

    fdstat(statPtr) {
        const stat = this.view();
        stat.setUint8(statPtr, FILETYPE_CHARACTER_DEVICE);
        stat.setUint16(statPtr + 2, 0, true); // flags
        stat.setBigUint64(statPtr + 8, RIGHTS_FD_READ | RIGHTS_FD_WRITE, true);
        stat.setBigUint64(statPtr + 16, 0n, true); // rights inherited
        return ESUCCESS;
    }

    noEnvironment(countPtr, sizePtr) {
        this.view().setUint32(countPtr, 0, true);
        this.view().setUint32(sizePtr, 0, true);
        return ESUCCESS;
    }

    // Runs the program to its end, and gives what it wrote and its status.
    start(exports) {
        const stackPointer = exports.__stack_pointer;
        const stackTop = stackPointer instanceof WebAssembly.Global ? stackPointer.value >>> 0 : null;
        let status = 0;
        try {
            exports._start();
        } catch (error) {
            this.refuse();
            if (error instanceof WebAssembly.RuntimeError && stackTop !== null
                && stackPointer.value >>> 0 > stackTop) {
                throw new StackOverflow(stackTop / (1024 * 1024));
            }
            if (!(error instanceof Exit)) {
                throw error;
            }
            status = error.status;
        }
        this.refuse();
        return {
            stdout: this.written[STDOUT] + this.decoders[STDOUT].decode(),
            stderr: this.written[STDERR] + this.decoders[STDERR].decode(),
            status,
        };
    }
}
