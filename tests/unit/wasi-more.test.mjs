// web/wasi-more.js: the WASI calls beyond the lesson programs' eight,
// called here as a program would call them, on a memory of its own, each
// checked first against that memory as wasi.js checks it (wasi-bounds.js).

import assert from 'node:assert/strict';
import { webcrypto } from 'node:crypto';
import { afterEach, describe, it } from 'node:test';
import { bounded } from '../../web/wasi-bounds.js';
import { argumentOf, ERRNO, moreCalls } from '../../web/wasi-more.js';

// The calls, with the world of wasi.js, over a fresh memory.
function world(name = 'demo', inputLeft = undefined) {
    const memory = new ArrayBuffer(1 << 18);
    const view = () => new DataView(memory);
    const calls = bounded(moreCalls({
        view,
        bytes: (at, length) => new Uint8Array(memory, at, length),
        isStandard: (fd) => fd >= 0 && fd <= 2,
        name,
        inputLeft,
    }), view, argumentOf(name).length);
    return { calls, view: new DataView(memory), bytes: new Uint8Array(memory) };
}

describe('the arguments', () => {
    it('are the program\'s name alone', () => {
        const { calls, view, bytes } = world('maskdemo');
        assert.equal(calls.args_sizes_get(0, 4), ERRNO.SUCCESS);
        assert.deepEqual([view.getUint32(0, true), view.getUint32(4, true)], [1, 'maskdemo\0'.length]);
        assert.equal(calls.args_get(16, 64), ERRNO.SUCCESS);
        assert.equal(view.getUint32(16, true), 64);
        assert.equal(new TextDecoder().decode(bytes.subarray(64, 73)), 'maskdemo\0');
    });
});

describe('random_get', () => {
    const browsers = Object.getOwnPropertyDescriptor(globalThis, 'crypto');
    afterEach(() => {
        if (browsers) {
            Object.defineProperty(globalThis, 'crypto', browsers);
        } else {
            delete globalThis.crypto;
        }
    });

    it('fills a buffer larger than getRandomValues takes, in pieces that it takes', () => {
        const asked = [];
        Object.defineProperty(globalThis, 'crypto', {
            configurable: true,
            value: {
                getRandomValues(array) {
                    // As the browser's: at most 65536 bytes at a time.
                    assert.ok(array.length <= 65536, `${array.length} bytes asked for at once`);
                    asked.push([array.byteOffset, array.length]);
                    return array.fill(7);
                },
            },
        });
        const { calls, bytes } = world();
        const length = 2 * 65536 + 10;
        assert.equal(calls.random_get(100, length), ERRNO.SUCCESS);
        assert.deepEqual(asked, [[100, 65536], [100 + 65536, 65536], [100 + 2 * 65536, 10]]);
        assert.equal(bytes[99], 0);
        assert.ok(bytes.subarray(100, 100 + length).every((byte) => byte === 7));
        assert.equal(bytes[100 + length], 0);
    });

    it('refuses a buffer that does not fit in the memory, writing nothing', () => {
        Object.defineProperty(globalThis, 'crypto', {
            configurable: true,
            value: { getRandomValues: () => assert.fail('getRandomValues was called') },
        });
        const { calls } = world();
        // The memory is 2^18 bytes; 2^31 and more arrive as negative numbers.
        for (const [at, length] of [[0, (1 << 18) + 1], [(1 << 18) - 4, 8], [0, -(2 ** 31)], [0, -1], [-16, 4]]) {
            assert.equal(calls.random_get(at, length), ERRNO.FAULT, `${at}, ${length}`);
        }
    });

    it('works with the real getRandomValues', () => {
        // Node 18 has it in node:crypto only.
        if (!globalThis.crypto) {
            Object.defineProperty(globalThis, 'crypto', { configurable: true, value: webcrypto });
        }
        const { calls, bytes } = world();
        assert.equal(calls.random_get(0, 3 * 65536), ERRNO.SUCCESS);
        assert.ok(bytes.subarray(2 * 65536, 3 * 65536).some((byte) => byte !== 0));
    });
});

describe('files and folders', () => {
    // There are none: the C library's search for open folders, from
    // descriptor 3 on, ends at once, and a standard descriptor is no
    // folder, no file with a position and no socket.
    const cases = [
        ['fd_prestat_get', [3], ERRNO.BADF],
        ['path_open', [3, 0, 0, 0], ERRNO.BADF],
        ['path_open', [0, 0, 0, 0], ERRNO.NOTDIR],
        ['fd_readdir', [1], ERRNO.NOTDIR],
        ['fd_tell', [1], ERRNO.SPIPE],
        ['fd_tell', [7], ERRNO.BADF],
        ['sock_recv', [0], ERRNO.NOTSOCK],
        ['fd_renumber', [1, 2], ERRNO.NOTSUP],
        ['fd_renumber', [1, 5], ERRNO.BADF],
    ];
    for (const [call, args, errno] of cases) {
        it(`${call}(${args.join(', ')}) gives ${errno}`, () => {
            // Its other parameters 0, as a program would give them: no
            // pointer of the call's past the memory.
            assert.equal(world().calls[call](...args, ...Array(9).fill(0)), errno);
        });
    }

    it('fd_filestat_get tells that a standard descriptor is a character device', () => {
        const { calls, view, bytes } = world();
        bytes.fill(0xff, 0, 64);
        assert.equal(calls.fd_filestat_get(1, 0), ERRNO.SUCCESS);
        assert.equal(view.getUint8(16), 2); // the file type
        assert.equal(view.getBigUint64(32, true), 0n); // the size
    });
});

describe('poll_oneoff', () => {
    const EVENTTYPE_CLOCK = 0;
    const EVENTTYPE_FD_READ = 1;
    const EVENTTYPE_FD_WRITE = 2;
    const MONOTONIC = 1;
    const IN = 0;
    const OUT = 1024;
    const EVENTS = 2048;

    // Writes the subscriptions, each { userdata, tag, fd } or { userdata,
    // tag: clock, timeout, absolute }, and polls them; gives the events,
    // each { userdata, error, tag, hangup, bytes }, with `inputLeft`
    // bytes of standard input still to read.
    function poll(subscriptions, inputLeft = undefined) {
        const { calls, view } = world('demo', inputLeft);
        subscriptions.forEach((each, n) => {
            const at = IN + 48 * n;
            view.setBigUint64(at, each.userdata, true);
            view.setUint8(at + 8, each.tag);
            if (each.tag === EVENTTYPE_CLOCK) {
                view.setUint32(at + 16, MONOTONIC, true);
                view.setBigUint64(at + 24, each.timeout, true);
                view.setUint16(at + 40, each.absolute ? 1 : 0, true);
            } else {
                view.setUint32(at + 16, each.fd, true);
            }
        });
        assert.equal(calls.poll_oneoff(IN, OUT, subscriptions.length, EVENTS), ERRNO.SUCCESS);
        return Array.from({ length: view.getUint32(EVENTS, true) }, (unused, n) => {
            const at = OUT + 32 * n;
            return {
                userdata: view.getBigUint64(at, true),
                error: view.getUint16(at + 8, true),
                tag: view.getUint8(at + 10),
                hangup: view.getUint16(at + 24, true) === 1,
                bytes: view.getBigUint64(at + 16, true),
            };
        });
    }

    it('finds standard input at its end and the outputs ready, and leaves a clock waiting', () => {
        assert.deepEqual(poll([
            { userdata: 1n, tag: EVENTTYPE_FD_READ, fd: 0 },
            { userdata: 2n, tag: EVENTTYPE_CLOCK, timeout: 10n ** 12n },
            { userdata: 3n, tag: EVENTTYPE_FD_WRITE, fd: 1 },
            { userdata: 4n, tag: EVENTTYPE_FD_WRITE, fd: 9 },
        ]), [
            { userdata: 1n, error: ERRNO.SUCCESS, tag: EVENTTYPE_FD_READ, hangup: true, bytes: 0n },
            { userdata: 3n, error: ERRNO.SUCCESS, tag: EVENTTYPE_FD_WRITE, hangup: false, bytes: 0n },
            { userdata: 4n, error: ERRNO.BADF, tag: EVENTTYPE_FD_WRITE, hangup: false, bytes: 0n },
        ]);
    });

    it('finds standard input readable, with the bytes left, while some are left', () => {
        assert.deepEqual(poll([{ userdata: 1n, tag: EVENTTYPE_FD_READ, fd: 0 }], () => 12), [
            { userdata: 1n, error: ERRNO.SUCCESS, tag: EVENTTYPE_FD_READ, hangup: false, bytes: 12n },
        ]);
    });

    it('waits for the earliest of the clocks alone', () => {
        // The deadlines are absolute and passed already, so no time goes by.
        assert.deepEqual(poll([
            { userdata: 5n, tag: EVENTTYPE_CLOCK, timeout: 2n, absolute: true },
            { userdata: 6n, tag: EVENTTYPE_CLOCK, timeout: 1n, absolute: true },
            { userdata: 7n, tag: EVENTTYPE_CLOCK, timeout: 3n, absolute: true },
        ]), [{ userdata: 6n, error: ERRNO.SUCCESS, tag: EVENTTYPE_CLOCK, hangup: false, bytes: 0n }]);
    });

    it('returns from a relative clock once its time has gone by', () => {
        const timeout = 2_000_000n; // 2 ms
        const start = performance.now();
        assert.equal(poll([{ userdata: 8n, tag: EVENTTYPE_CLOCK, timeout }])[0].userdata, 8n);
        assert.ok(performance.now() - start >= 2 - 0.01);
    });
});
