// The memory that each WASI call is given, checked before the call: a
// call whose pointers and lengths reach past the program's memory answers
// EFAULT and does nothing, as a system's call does with an address that
// the program does not have, so that no call of wasi.js or wasi-more.js
// ever reads or writes past the memory (which the engine would stop with
// an error of its own). Addresses and lengths are unsigned 32-bit numbers,
// which arrive from the program as signed ones; added up here, they never
// wrap round.

const EFAULT = 21;

// A region of `bytes` bytes at the address in parameter `at`.
const fixed = (at, bytes) => ({ at, bytes: () => bytes });
// A region whose length, in units of `each` bytes, is parameter `length`.
const sized = (at, length, each = 1) => ({ at, bytes: (args) => each * args[length] });
// An array of iovecs (an address and a length each, 8 bytes), as many as
// parameter `count` says, and the bytes that each of them points to.
const iovecs = (at, count) => ({ at, iovecs: count });

// The regions of each call that is given any; `argument` is the size of
// the program's one argument, its name with the zero after it.
const REGIONS = {
    args_get: [fixed(0, 4), { at: 1, bytes: (args, argument) => argument }],
    args_sizes_get: [fixed(0, 4), fixed(1, 4)],
    // No environment: the arrays are empty.
    environ_get: [fixed(0, 0), fixed(1, 0)],
    environ_sizes_get: [fixed(0, 4), fixed(1, 4)],
    clock_res_get: [fixed(1, 8)],
    clock_time_get: [fixed(2, 8)],
    fd_fdstat_get: [fixed(1, 24)],
    fd_filestat_get: [fixed(1, 64)],
    fd_pread: [iovecs(1, 2), fixed(4, 4)],
    fd_prestat_get: [fixed(1, 8)],
    fd_prestat_dir_name: [sized(1, 2)],
    fd_pwrite: [iovecs(1, 2), fixed(4, 4)],
    fd_read: [iovecs(1, 2), fixed(3, 4)],
    fd_readdir: [sized(1, 2), fixed(4, 4)],
    fd_seek: [fixed(3, 8)],
    fd_tell: [fixed(1, 8)],
    fd_write: [iovecs(1, 2), fixed(3, 4)],
    path_create_directory: [sized(1, 2)],
    path_filestat_get: [sized(2, 3), fixed(4, 64)],
    path_filestat_set_times: [sized(2, 3)],
    path_link: [sized(2, 3), sized(5, 6)],
    path_open: [sized(2, 3), fixed(8, 4)],
    path_readlink: [sized(1, 2), sized(3, 4), fixed(5, 4)],
    path_remove_directory: [sized(1, 2)],
    path_rename: [sized(1, 2), sized(4, 5)],
    path_symlink: [sized(0, 1), sized(3, 4)],
    path_unlink_file: [sized(1, 2)],
    // The subscriptions are 48 bytes each, the events 32.
    poll_oneoff: [sized(0, 2, 48), sized(1, 2, 32), fixed(3, 4)],
    random_get: [sized(0, 1)],
    sock_accept: [fixed(2, 4)],
    sock_recv: [iovecs(1, 2), fixed(4, 4), fixed(5, 2)],
    sock_send: [iovecs(1, 2), fixed(4, 4)],
};

// Whether the regions of the call `name`, given `args` (unsigned), all
// lie within the memory `view` (a DataView of it).
function within(name, args, view, argument) {
    const fits = (at, bytes) => at + bytes <= view.byteLength;
    return (REGIONS[name] ?? []).every((region) => {
        const at = args[region.at];
        if (region.iovecs === undefined) {
            return fits(at, region.bytes(args, argument));
        }
        const count = args[region.iovecs];
        if (!fits(at, 8 * count)) {
            return false;
        }
        for (let i = 0; i < count; i++) {
            if (!fits(view.getUint32(at + 8 * i, true), view.getUint32(at + 8 * i + 4, true))) {
                return false;
            }
        }
        return true;
    });
}

// The calls of `calls`, each checked first: `refuse()` is called, which
// may throw in place of the call, the 32-bit numbers that it is given are
// made unsigned, as every one of WASI's is, and a call whose memory does
// not fit in `view()` answers EFAULT. `argument` is the size of the
// program's argument. The check is the one frame between the program's
// and the call's (observe.js reads the program's frames under onWrite).
export function bounded(calls, view, argument, refuse = () => {}) {
    const checked = { __proto__: null };
    for (const [name, call] of Object.entries(calls)) {
        checked[name] = (...given) => {
            refuse();
            const args = given.map((arg) => (typeof arg === 'number' ? arg >>> 0 : arg));
            return within(name, args, view(), argument) ? call(...args) : EFAULT;
        };
    }
    return checked;
}
