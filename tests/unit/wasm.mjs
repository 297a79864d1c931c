// Makes the small WebAssembly modules that the unit tests run and read:
// the bytes of a module, its sections and the numbers in them, written
// here by hand so that no compiler is needed.

import { sleb, uleb } from '../../web/leb128.mjs';

export { sleb, uleb };

export const text = (string) => [...new TextEncoder().encode(string)];
const vector = (items) => [...uleb(items.length), ...items.flat()];
const name = (string) => vector(text(string));

export const section = (id, contents) => [id, ...uleb(contents.length), ...contents];
export const customSection = (sectionName, contents) => section(0, [...name(sectionName), ...contents]);
export const HEADER = [0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00];

// The parameters of every WASI call, i for i32 and I for i64, and
// whether it returns an i32 (an errno): all but proc_exit do.
const PARAMETERS = {
    args_get: 'ii', args_sizes_get: 'ii', environ_get: 'ii', environ_sizes_get: 'ii',
    clock_res_get: 'ii', clock_time_get: 'iIi',
    fd_advise: 'iIIi', fd_allocate: 'iII', fd_close: 'i', fd_datasync: 'i', fd_fdstat_get: 'ii',
    fd_fdstat_set_flags: 'ii', fd_fdstat_set_rights: 'iII', fd_filestat_get: 'ii', fd_filestat_set_size: 'iI',
    fd_filestat_set_times: 'iIIi', fd_pread: 'iiiIi', fd_prestat_get: 'ii', fd_prestat_dir_name: 'iii',
    fd_pwrite: 'iiiIi', fd_read: 'iiii', fd_readdir: 'iiiIi', fd_renumber: 'ii', fd_seek: 'iIii',
    fd_sync: 'i', fd_tell: 'ii', fd_write: 'iiii',
    path_create_directory: 'iii', path_filestat_get: 'iiiii', path_filestat_set_times: 'iiiiIIi',
    path_link: 'iiiiiii', path_open: 'iiiiiIIii', path_readlink: 'iiiiii', path_remove_directory: 'iii',
    path_rename: 'iiiiii', path_symlink: 'iiiii', path_unlink_file: 'iii',
    poll_oneoff: 'iiii', proc_exit: 'i', proc_raise: 'i', sched_yield: '', random_get: 'ii',
    sock_accept: 'iii', sock_recv: 'iiiiii', sock_send: 'iiiii', sock_shutdown: 'ii',
};
export const WASI_CALLS = Object.keys(PARAMETERS);
const returns = (call) => call !== 'proc_exit';

const I32 = 0x7f;
const I64 = 0x7e;
export const op = {
    call: 0x10, callIndirect: 0x11, drop: 0x1a, i32Const: 0x41, i64Const: 0x42, f64Const: 0x44,
    i32Load: 0x28, i32Store: 0x36, unreachable: 0x00, end: 0x0b, try: 0x06, catchAll: 0x19, loop: 0x03, br: 0x0c,
    i32DivS: 0x6d, i32DivU: 0x6e, i32RemS: 0x6f, i32RemU: 0x70, i64DivS: 0x7f, i32TruncF64S: 0xaa,
};
const EMPTY_BLOCK = 0x40;

// A function's body of `code`, without locals.
const body = (code) => [...uleb(code.length + 2), 0, ...code, op.end];

// A program for WASI that exports its memory (one page) and _start, which
// makes the `steps` in order and then returns:
//
//   { call: NAME, args: [NUMBER...], store: ADDRESS }  calls NAME from
//       wasi_snapshot_preview1 and stores its result at ADDRESS (or drops it)
//   { exitWith: ADDRESS }  proc_exit with the number at ADDRESS
//   { trap: true }         traps
//   { catching: [STEP...] } makes the steps inside a try that catches
//       whatever is thrown (catch_all), and goes on after it
//   { spin: true }         loops for ever
//
// `data` is { ADDRESS: BYTES } for the memory at the start.
export function wasiProgram(steps, data = {}) {
    const called = (list) => list.flatMap((step) => {
        if (step.catching) {
            return called(step.catching);
        }
        if (step.call) {
            return [step.call];
        }
        return step.exitWith === undefined ? [] : ['proc_exit'];
    });
    const calls = [...new Set(called(steps))];
    const types = calls.map((call) => [0x60, ...vector([...PARAMETERS[call]].map((type) => [type === 'I' ? I64 : I32])),
        ...vector(returns(call) ? [[I32]] : [])]);
    types.push([0x60, 0, 0]); // _start's
    const imports = calls.map((call, n) => [...name('wasi_snapshot_preview1'), ...name(call), 0x00, n]);
    const index = (call) => uleb(calls.indexOf(call));
    const code = (step) => {
        if (step.trap) {
            return [op.unreachable];
        }
        if (step.spin) {
            return [op.loop, EMPTY_BLOCK, op.br, 0, op.end];
        }
        if (step.catching) {
            return [op.try, EMPTY_BLOCK, ...step.catching.flatMap(code), op.catchAll, op.end];
        }
        if (step.exitWith !== undefined) {
            return [op.i32Const, ...sleb(step.exitWith), op.i32Load, 2, 0, op.call, ...index('proc_exit')];
        }
        const args = step.args.flatMap((arg, n) => [PARAMETERS[step.call][n] === 'I' ? op.i64Const : op.i32Const,
            ...sleb(arg)]);
        const call = [op.call, ...index(step.call)];
        if (step.store === undefined) {
            return [...args, ...call, ...(returns(step.call) ? [op.drop] : [])];
        }
        return [op.i32Const, ...sleb(step.store), ...args, ...call, op.i32Store, 2, 0];
    };
    const segments = Object.entries(data).map(([at, bytes]) =>
        [0x00, op.i32Const, ...sleb(Number(at)), op.end, ...vector([...bytes])]);
    return new Uint8Array([
        ...HEADER,
        ...section(1, vector(types)),
        ...section(2, vector(imports)),
        ...section(3, vector([uleb(calls.length)])),
        ...section(5, vector([[0x00, 1]])),
        ...section(7, vector([
            [...name('memory'), 0x02, 0],
            [...name('_start'), 0x00, ...uleb(calls.length)],
        ])),
        ...section(10, vector([body(steps.flatMap(code))])),
        ...section(11, vector(segments)),
    ]);
}

// A module without imports, with a memory of one page, whose functions
// are `bodies` (each its code), the first exported as _start. Each
// function is of the type ()->() but for those that `typed` gives
// another: { INDEX: [PARAMETERS, RESULTS] }, each a count of i32s.
// `table` lists the functions in a table from its start; a null is no
// function.
export function plainModule(bodies, { typed = {}, table = [] } = {}) {
    const types = [[0x60, 0, 0], ...Object.values(typed).map(([params, results]) =>
        [0x60, ...vector(Array(params).fill([I32])), ...vector(Array(results).fill([I32]))])];
    const typeOf = (n) => (typed[n] ? 1 + Object.keys(typed).indexOf(String(n)) : 0);
    const functions = bodies.map((unused, n) => uleb(typeOf(n)));
    const filled = table.flatMap((entry, n) => (entry === null ? [] : [[n, entry]]));
    return new Uint8Array([
        ...HEADER,
        ...section(1, vector(types)),
        ...section(3, vector(functions)),
        ...section(4, vector([[0x70, 0x00, ...uleb(table.length)]])),
        ...section(5, vector([[0x00, 1]])),
        ...section(7, vector([[...name('_start'), 0x00, 0]])),
        ...section(9, vector(filled.map(([at, entry]) =>
            [0x00, op.i32Const, ...sleb(at), op.end, ...vector([uleb(entry)])]))),
        ...section(10, vector(bodies.map(body))),
    ]);
}

// The eight bytes of a double, for f64.const.
export const f64 = (value) => [...new Uint8Array(new Float64Array([value]).buffer)];

// Modules that trap as soon as they start, each in a way of its own that a
// C++ program compiled to WebAssembly can meet, by name.
const i32 = (value) => [op.i32Const, ...sleb(value)];
export const TRAPS = {
    divideByZero: plainModule([[...i32(1), ...i32(0), op.i32DivS, op.drop]]),
    remainderByZero: plainModule([[...i32(1), ...i32(0), op.i32RemS, op.drop]]),
    // The smallest int divided by -1, whose quotient does not fit.
    divideOverflow: plainModule([[...i32(-(2 ** 31)), ...i32(-1), op.i32DivS, op.drop]]),
    floatTooLarge: plainModule([[op.f64Const, ...f64(1e10), op.i32TruncF64S, op.drop]]),
    floatNaN: plainModule([[op.f64Const, ...f64(NaN), op.i32TruncF64S, op.drop]]),
    unreachable: plainModule([[op.unreachable]]),
    recursion: plainModule([[op.call, 0]]),
    // Calls through the table: to an entry with no function, to one of
    // another type, and past its end.
    nullCall: plainModule([[...i32(0), op.callIndirect, 0, 0]], { table: [null] }),
    badSignature: plainModule([[...i32(7), ...i32(0), op.callIndirect, 1, 0], [], []],
        { typed: { 2: [1, 0] }, table: [1] }),
    pastTable: plainModule([[...i32(5), op.callIndirect, 0, 0], []], { table: [1] }),
    memory: plainModule([[...i32(70000), op.i32Load, 2, 0, op.drop]]),
};

// Little-endian bytes of a 32-bit number, for data and iovecs.
export const u32 = (...values) => values.flatMap((value) => [0, 8, 16, 24].map((shift) => (value >>> shift) & 0xff));
