// web/wasi.js: run, with small programs made in wasm.mjs. A program here
// reports what a call gave it through its exit status, the one number
// that run hands back.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { run } from '../../web/wasi.js';
import { text, u32, WASI_CALLS, wasiProgram } from './wasm.mjs';

const ESUCCESS = 0;
const EBADF = 8;
const EFAULT = 21;

const program = (steps, data) => new WebAssembly.Module(wasiProgram(steps, data));

// The memory of the programs below: iovecs at 16, their bytes from 64 on,
// the count of bytes written or read at 8 and a call's result at 4.
const COUNT = 8;
const RESULT = 4;
const write = (fd, iovecs) => ({ call: 'fd_write', args: [fd, 16, iovecs, COUNT], store: RESULT });

describe('run', () => {
    it('keeps what is written to standard output and error apart, and tells each piece to onWrite', async () => {
        const writes = [];
        const result = await run(program([write(1, 3), write(2, 1), write(1, 1)], {
            16: u32(64, 3, 70, 0, 80, 4),
            64: text('one'),
            80: text('two\n'),
        }), { onWrite: (fd, piece, length) => writes.push([fd, piece, length]) });
        assert.deepEqual(result, { stdout: 'onetwo\none', stderr: 'one', status: 0 });
        // The empty iovec is no piece.
        assert.deepEqual(writes, [[1, 'one', 3], [1, 'two\n', 4], [2, 'one', 3], [1, 'one', 3]]);
    });

    it('decodes a character whose bytes come in two writes', async () => {
        const lengths = [];
        const result = await run(program([write(1, 1), { call: 'fd_write', args: [1, 24, 1, COUNT] }], {
            16: u32(64, 1, 65, 1),
            64: [0xc3, 0xa9],
        }), { onWrite: (fd, piece, length) => lengths.push(length) });
        assert.equal(result.stdout, 'é');
        assert.deepEqual(lengths, [1, 1]);
    });

    it('stops the program with what onWrite throws', async () => {
        const stop = new Error('stop');
        let calls = 0;
        await assert.rejects(run(program([write(1, 1), write(1, 1)], { 16: u32(64, 1), 64: text('x') }), {
            onWrite: () => {
                calls += 1;
                throw stop;
            },
        }), (error) => error === stop);
        assert.equal(calls, 1);
    });

    // The program catches what onWrite throws (catch_all), writes again and
    // returns: the write gets the same again, and so does run.
    it('stops the program with what onWrite throws, though it catches that', async () => {
        const stop = new Error('stop');
        let calls = 0;
        const caught = { catching: [write(1, 1)] };
        await assert.rejects(run(program([caught, caught, { catching: [{ exitWith: 0 }] }],
            { 16: u32(64, 1), 64: text('x') }), {
            onWrite: () => {
                calls += 1;
                throw stop;
            },
        }), (error) => error === stop);
        assert.equal(calls, 1);
    });

    // Each program ends with proc_exit of the number at one address.
    const cases = [
        ['the count of bytes that fd_write wrote', [write(1, 2), { exitWith: COUNT }],
            { 16: u32(64, 2, 64, 3) }, 5],
        ['fd_write to a descriptor that is not open', [write(3, 1), { exitWith: RESULT }],
            { 16: u32(64, 1) }, EBADF],
        // The memory is one page, 65536 bytes: a write of bytes or iovecs
        // past its end is refused whole, not taken for a trap.
        ['fd_write of bytes past the memory', [write(1, 2), { exitWith: RESULT }],
            { 16: u32(64, 1, 65530, 7) }, EFAULT],
        ['fd_write of bytes at an address of 2^31 or more', [write(1, 1), { exitWith: RESULT }],
            { 16: u32(0x80000000, 1) }, EFAULT],
        ['fd_write of iovecs past the memory', [{ call: 'fd_write', args: [1, 65532, 1, COUNT], store: RESULT },
            { exitWith: RESULT }], {}, EFAULT],
        ['the bytes that a refused fd_write wrote', [{ call: 'fd_write', args: [1, 16, 2, COUNT] },
            { exitWith: COUNT }], { 8: u32(99), 16: u32(64, 1, 65536, 1) }, 99],
        ['fd_read of standard input', [{ call: 'fd_read', args: [0, 16, 1, COUNT], store: RESULT },
            { exitWith: RESULT }], { 16: u32(64, 8) }, ESUCCESS],
        ['the bytes that fd_read read: none, its end', [{ call: 'fd_read', args: [0, 16, 1, COUNT] },
            { exitWith: COUNT }], { 8: u32(99), 16: u32(64, 8) }, 0],
        ['fd_read of standard output', [{ call: 'fd_read', args: [1, 16, 1, COUNT], store: RESULT },
            { exitWith: RESULT }], { 16: u32(64, 8) }, EBADF],
        ['exit(3)', [{ exitWith: 0 }], { 0: u32(3) }, 3],
        ['exit(-1), whose low 8 bits a shell sees', [{ exitWith: 0 }], { 0: u32(-1 >>> 0) }, 255],
        ['exit(256)', [{ exitWith: 0 }], { 0: u32(256) }, 0],
        ['exit(300)', [{ exitWith: 0 }], { 0: u32(300) }, 44],
        ['a return from _start', [], {}, 0],
    ];
    for (const [what, steps, data, status] of cases) {
        it(`gives the status of ${what}`, async () => {
            const result = await run(program(steps, data));
            assert.equal(result.status, status);
        });
    }

    // Standard input, "héllo" (6 bytes), read into two buffers of 3 and 8
    // bytes, then again: the second read is at its end.
    it('reads the input given, across buffers and characters, and then its end', async () => {
        const read = { call: 'fd_read', args: [0, 16, 2, COUNT] };
        const steps = [read, { call: 'fd_write', args: [1, 32, 2, 12] }, read, { exitWith: COUNT }];
        const data = { 8: u32(99), 16: u32(64, 3, 80, 8), 32: u32(64, 3, 80, 3) };
        const result = await run(program(steps, data), { input: 'héllo' });
        assert.deepEqual(result, { stdout: 'héllo', stderr: '', status: 0 });
        const once = await run(program([read, { exitWith: COUNT }], data), { input: 'héllo' });
        assert.equal(once.status, 6);
    });

    it('ends the program at proc_exit', async () => {
        const result = await run(program([{ exitWith: 0 }, write(1, 1)], { 16: u32(64, 1), 64: text('x') }));
        assert.deepEqual(result, { stdout: '', stderr: '', status: 0 });
    });
});

// Every WASI call, given pointers and lengths that reach past the memory,
// answers EFAULT and does nothing, as fd_write does, rather than stop the
// program with an error of the engine's. Each case is the call with
// arguments that fit, what it answers then, and its parameters that are
// addresses (`at`), lengths of the region at an address ([address,
// length]) and arrays of iovecs (`iovecs`).
describe('the memory that each call is given', () => {
    const EINVAL = 28;
    const ENOTDIR = 54;
    const ENOTSOCK = 57;
    const ENOTSUP = 58;
    const ESPIPE = 70;
    const P = 1024; // 1 KiB free at each
    const Q = 2048;
    const R = 3072;
    const IOV = 16; // an iovec of one byte at 64
    const cases = {
        args_get: [[P, Q], ESUCCESS, { at: [0, 1] }],
        args_sizes_get: [[P, Q], ESUCCESS, { at: [0, 1] }],
        environ_get: [[P, Q], ESUCCESS, { at: [0, 1] }],
        environ_sizes_get: [[P, Q], ESUCCESS, { at: [0, 1] }],
        clock_res_get: [[1, P], ESUCCESS, { at: [1] }],
        clock_time_get: [[1, 0, P], ESUCCESS, { at: [2] }],
        fd_advise: [[1, 0, 0, 0], ESPIPE],
        fd_allocate: [[1, 0, 0], ESPIPE],
        fd_close: [[1], ESUCCESS],
        fd_datasync: [[1], EINVAL],
        fd_fdstat_get: [[1, P], ESUCCESS, { at: [1] }],
        fd_fdstat_set_flags: [[1, 0], ENOTSUP],
        fd_fdstat_set_rights: [[1, 0, 0], ENOTSUP],
        fd_filestat_get: [[1, P], ESUCCESS, { at: [1] }],
        fd_filestat_set_size: [[1, 0], EINVAL],
        fd_filestat_set_times: [[1, 0, 0, 0], EINVAL],
        fd_pread: [[0, IOV, 1, 0, P], ESPIPE, { at: [1, 4], iovecs: 1 }],
        fd_prestat_get: [[3, P], EBADF, { at: [1] }],
        fd_prestat_dir_name: [[3, P, 8], EBADF, { at: [1], lengths: [[1, 2]] }],
        fd_pwrite: [[1, IOV, 1, 0, P], ESPIPE, { at: [1, 4], iovecs: 1 }],
        fd_read: [[0, IOV, 1, P], ESUCCESS, { at: [1, 3], iovecs: 1 }],
        fd_readdir: [[1, P, 8, 0, Q], ENOTDIR, { at: [1, 4], lengths: [[1, 2]] }],
        fd_renumber: [[1, 2], ENOTSUP],
        fd_seek: [[1, 0, 0, P], ESPIPE, { at: [3] }],
        fd_sync: [[1], EINVAL],
        fd_tell: [[1, P], ESPIPE, { at: [1] }],
        fd_write: [[1, IOV, 1, P], ESUCCESS, { at: [1, 3], iovecs: 1 }],
        path_create_directory: [[3, P, 4], EBADF, { at: [1], lengths: [[1, 2]] }],
        path_filestat_get: [[3, 0, P, 4, Q], EBADF, { at: [2, 4], lengths: [[2, 3]] }],
        path_filestat_set_times: [[3, 0, P, 4, 0, 0, 0], EBADF, { at: [2], lengths: [[2, 3]] }],
        path_link: [[3, 0, P, 4, 3, Q, 4], EBADF, { at: [2, 5], lengths: [[2, 3], [5, 6]] }],
        path_open: [[3, 0, P, 4, 0, 0, 0, 0, Q], EBADF, { at: [2, 8], lengths: [[2, 3]] }],
        path_readlink: [[3, P, 4, Q, 8, R], EBADF, { at: [1, 3, 5], lengths: [[1, 2], [3, 4]] }],
        path_remove_directory: [[3, P, 4], EBADF, { at: [1], lengths: [[1, 2]] }],
        path_rename: [[3, P, 4, 3, Q, 4], EBADF, { at: [1, 4], lengths: [[1, 2], [4, 5]] }],
        path_symlink: [[P, 4, 3, Q, 4], EBADF, { at: [0, 3], lengths: [[0, 1], [3, 4]] }],
        path_unlink_file: [[3, P, 4], EBADF, { at: [1], lengths: [[1, 2]] }],
        // One subscription, all zeros: the real-time clock, which is due at once.
        poll_oneoff: [[P, Q, 1, R], ESUCCESS, { at: [0, 1, 3], lengths: [[0, 2], [1, 2]] }],
        random_get: [[P, 0], ESUCCESS, { at: [0], lengths: [[0, 1]] }],
        sched_yield: [[], ESUCCESS],
        sock_accept: [[1, 0, P], ENOTSOCK, { at: [2] }],
        sock_recv: [[0, IOV, 1, 0, P, Q], ENOTSOCK, { at: [1, 4, 5], iovecs: 1 }],
        sock_send: [[1, IOV, 1, 0, P], ENOTSOCK, { at: [1, 4], iovecs: 1 }],
        sock_shutdown: [[1, 0], ENOTSOCK],
    };
    // The calls that do not return: they end the program, or stop it.
    const ending = ['proc_exit', 'proc_raise'];

    it('has a case for every call', () => {
        assert.deepEqual([...Object.keys(cases), ...ending].sort(), [...WASI_CALLS].sort());
    });

    // The answer to `call` with `args`, and with `iovec` (an address and a
    // length) for the one iovec that it is given.
    const answer = async (call, args, iovec = [64, 1]) => (await run(program(
        [{ call, args, store: RESULT }, { exitWith: RESULT }], { [IOV]: u32(...iovec), 64: text('x') },
    ), { input: 'input' })).status;

    // `list` with `value` in place of its item `n` (Node 18 has no Array.with).
    const put = (list, n, value) => list.map((item, at) => (at === n ? value : item));
    // Past the memory's end (65536 bytes), and near 2^32, where an address
    // and a length added in 32 bits would wrap round to a small address.
    const PAST = [65537, -16, -1];
    for (const [call, [args, answers, { at = [], lengths = [], iovecs } = {}]] of Object.entries(cases)) {
        it(`${call} answers EFAULT for memory that it does not have`, async () => {
            assert.equal(await answer(call, args), answers, 'with memory that it has');
            for (const n of at) {
                for (const address of PAST) {
                    const given = put(args, n, address);
                    assert.equal(await answer(call, given), EFAULT, `${call}(${given.join(', ')})`);
                }
            }
            // A region that starts within the memory and ends past it.
            for (const [n, length] of lengths) {
                for (const [address, bytes] of [[P, -1], [65536 - 2, 4]]) {
                    const given = put(put(args, n, address), length, bytes);
                    assert.equal(await answer(call, given), EFAULT, `${call}(${given.join(', ')})`);
                }
            }
            if (iovecs !== undefined) {
                for (const iovec of [[65530, 7], [0xfffffff0, 32], [64, 0xffffffff]]) {
                    assert.equal(await answer(call, args, iovec), EFAULT, `${call} with an iovec of ${iovec}`);
                }
            }
        });
    }

    it('reads nothing of the input into memory that the program does not have', async () => {
        const read = (iovecs) => ({ call: 'fd_read', args: [0, iovecs, 1, COUNT], store: RESULT });
        const result = await run(program([read(16), read(24), { call: 'fd_write', args: [1, 32, 1, 12] },
            { exitWith: COUNT }], { 16: u32(65534, 4), 24: u32(64, 8), 32: u32(64, 6) }), { input: 'héllo' });
        assert.deepEqual(result, { stdout: 'héllo', stderr: '', status: 6 });
    });
});
