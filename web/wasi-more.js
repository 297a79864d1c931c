// The WASI calls beyond the eight that the lesson programs import, for
// the programs that a learner changes and runs: every other call of
// wasi_snapshot_preview1, so that no program fails to start for want of
// one. The world they see is the one of wasi.js: one argument (the
// program's name), no environment, no files and no folders, standard
// input the text given to it, no sockets. A call that asks for a file or
// a folder gets the error that a system without any gives.

export const ERRNO = {
    SUCCESS: 0, BADF: 8, FAULT: 21, INVAL: 28, NOTDIR: 54, NOTSOCK: 57, NOTSUP: 58, SPIPE: 70,
};

// Raised by proc_raise, which stops the program as a signal would.
export class Raised {
    constructor(signal) {
        this.signal = signal;
    }
}

const CLOCK_REALTIME = 0;
const FILETYPE_CHARACTER_DEVICE = 2;
const EVENTTYPE_CLOCK = 0;
const SUBCLOCKFLAGS_ABSTIME = 1;
const EVENTRWFLAGS_HANGUP = 1;
const STDIN = 0;

// The time of clock `id` in nanoseconds: the wall clock for the real-time
// clock, the page's monotonic clock for the others (the process and
// thread clocks too, which the browser does not have).
function now(id) {
    const ms = id === CLOCK_REALTIME ? performance.timeOrigin + performance.now() : performance.now();
    return BigInt(Math.round(ms * 1e6));
}

// The program's one argument, its name, as the bytes that args_get gives.
export const argumentOf = (name) => new TextEncoder().encode(`${name}\0`);

// `world` gives view(), which returns a DataView of the program's memory
// as it is now, bytes(at, length), a Uint8Array of it, isStandard(fd),
// name, the program's name, and inputLeft(), how many bytes of standard
// input are still to be read (none when it is not given). The calls come
// in groups, each of its own kind.
export function moreCalls(world) {
    const full = { ...world, inputLeft: world.inputLeft ?? (() => 0) };
    return {
        ...programCalls(full),
        ...descriptorCalls(full),
        ...folderAndSocketCalls(full),
        poll_oneoff: (...args) => pollOneoff(full, ...args),
    };
}

// The program's argument, its clocks, its random bytes, and its ends.
function programCalls({ view, bytes, name }) {
    const argument = argumentOf(name);
    return {
        args_sizes_get(countPtr, sizePtr) {
            view().setUint32(countPtr, 1, true);
            view().setUint32(sizePtr, argument.length, true);
            return ERRNO.SUCCESS;
        },
        args_get(argvPtr, bufferPtr) {
            view().setUint32(argvPtr, bufferPtr, true);
            bytes(bufferPtr, argument.length).set(argument);
            return ERRNO.SUCCESS;
        },
        clock_res_get(id, resolutionPtr) {
            view().setBigUint64(resolutionPtr, 1000n, true);
            return ERRNO.SUCCESS;
        },
        clock_time_get(id, precision, timePtr) {
            view().setBigUint64(timePtr, now(id), true);
            return ERRNO.SUCCESS;
        },
        random_get(bufferPtr, length) {
            // getRandomValues fills at most 65536 bytes at a time.
            for (let at = 0; at < length; at += 65536) {
                crypto.getRandomValues(bytes(bufferPtr + at, Math.min(65536, length - at)));
            }
            return ERRNO.SUCCESS;
        },
        sched_yield: () => ERRNO.SUCCESS,
        proc_raise(signal) {
            throw new Raised(signal);
        },
    };
}

// A call on a descriptor: EBADF for any but the three standard ones,
// which have `standard` for an answer.
const onStandard = (isStandard, standard) => (fd) => (isStandard(fd) ? standard : ERRNO.BADF);

// The calls on the standard descriptors, which are no files.
function descriptorCalls({ view, bytes, isStandard }) {
    const answer = (standard) => onStandard(isStandard, standard);
    return {
        // No folders are open to the program: the C library asks for them
        // one descriptor after another from 3 until this says there are
        // no more.
        fd_prestat_get: () => ERRNO.BADF,
        fd_prestat_dir_name: () => ERRNO.BADF,
        fd_advise: answer(ERRNO.SPIPE),
        fd_allocate: answer(ERRNO.SPIPE),
        fd_datasync: answer(ERRNO.INVAL),
        fd_sync: answer(ERRNO.INVAL),
        fd_fdstat_set_flags: answer(ERRNO.NOTSUP),
        fd_fdstat_set_rights: answer(ERRNO.NOTSUP),
        fd_filestat_get(fd, statPtr) {
            if (!isStandard(fd)) {
                return ERRNO.BADF;
            }
            bytes(statPtr, 64).fill(0);
            view().setUint8(statPtr + 16, FILETYPE_CHARACTER_DEVICE);
            return ERRNO.SUCCESS;
        },
        fd_filestat_set_size: answer(ERRNO.INVAL),
        fd_filestat_set_times: answer(ERRNO.INVAL),
        fd_pread: answer(ERRNO.SPIPE),
        fd_pwrite: answer(ERRNO.SPIPE),
        fd_renumber: (from, to) => (isStandard(from) && isStandard(to) ? ERRNO.NOTSUP : ERRNO.BADF),
        fd_tell: answer(ERRNO.SPIPE),
    };
}

// The calls on folders and sockets, of which the program has none.
function folderAndSocketCalls({ isStandard }) {
    const noFolder = onStandard(isStandard, ERRNO.NOTDIR);
    const noSocket = onStandard(isStandard, ERRNO.NOTSOCK);
    return {
        fd_readdir: noFolder,
        path_create_directory: noFolder,
        path_filestat_get: noFolder,
        path_filestat_set_times: noFolder,
        path_link: noFolder,
        path_open: noFolder,
        path_readlink: noFolder,
        path_remove_directory: noFolder,
        path_rename: noFolder,
        path_symlink: (oldPath, oldLength, fd) => noFolder(fd),
        path_unlink_file: noFolder,
        sock_accept: noSocket,
        sock_recv: noSocket,
        sock_send: noSocket,
        sock_shutdown: noSocket,
    };
}

// Waits for the subscriptions: standard input has its bytes left to read,
// or is at its end (hung up), and the outputs take any write, so those are
// ready at once; otherwise the earliest clock is waited for. Nothing else
// can run in the program's thread meanwhile, so the wait is a loop on the
// clock, which the page's time limit ends like any other.
function pollOneoff(world, inPtr, outPtr, count, eventsPtr) {
    const subscriptions = Array.from({ length: count }, (unused, n) => subscription(world.view(), inPtr + 48 * n));
    let ready = subscriptions.filter((each) => each.tag !== EVENTTYPE_CLOCK);
    if (ready.length === 0 && subscriptions.length > 0) {
        const first = subscriptions.reduce((a, b) => (b.deadline.at < a.deadline.at ? b : a));
        while (now(first.deadline.id) < first.deadline.at) {
            // waiting
        }
        ready = [first];
    }
    ready.forEach((each, n) => writeEvent(world, outPtr + 32 * n, each));
    world.view().setUint32(eventsPtr, ready.length, true);
    return ERRNO.SUCCESS;
}

// The subscription at `at` of `memory`: { userdata, tag }, and the clock's
// deadline { id, at } or the descriptor `fd`.
function subscription(memory, at) {
    const tag = memory.getUint8(at + 8);
    const found = { userdata: memory.getBigUint64(at, true), tag };
    if (tag === EVENTTYPE_CLOCK) {
        const id = memory.getUint32(at + 16, true);
        const timeout = memory.getBigUint64(at + 24, true);
        const absolute = memory.getUint16(at + 40, true) & SUBCLOCKFLAGS_ABSTIME;
        found.deadline = { id, at: absolute ? timeout : now(id) + timeout };
    } else {
        found.fd = memory.getUint32(at + 16, true);
    }
    return found;
}

// Writes the event of the subscription `each`, ready, at `at`.
function writeEvent({ view, bytes, isStandard, inputLeft }, at, each) {
    bytes(at, 32).fill(0);
    const memory = view();
    memory.setBigUint64(at, each.userdata, true);
    memory.setUint8(at + 10, each.tag);
    if (each.tag === EVENTTYPE_CLOCK) {
        return;
    }
    memory.setUint16(at + 8, isStandard(each.fd) ? ERRNO.SUCCESS : ERRNO.BADF, true);
    if (each.fd === STDIN) {
        const left = inputLeft();
        if (left > 0) {
            memory.setBigUint64(at + 16, BigInt(left), true);
        } else {
            memory.setUint16(at + 24, EVENTRWFLAGS_HANGUP, true);
        }
    }
}
