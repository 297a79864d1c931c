// web/wasi.js: run, with small programs made in wasm.mjs. A program here
// reports what a call gave it through its exit status, the one number
// that run hands back.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { run } from '../../web/wasi.js';
import { text, u32, wasiProgram } from './wasm.mjs';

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
