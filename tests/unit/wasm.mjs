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

// The parameters and results, all i32, of the WASI calls that the
// programs here make.
const SIGNATURES = {
    args_get: [2, 1], args_sizes_get: [2, 1], fd_read: [4, 1], fd_write: [4, 1], proc_exit: [1, 0],
};

const I32 = 0x7f;
const op = {
    call: 0x10, drop: 0x1a, i32Const: 0x41, i32Load: 0x28, i32Store: 0x36, unreachable: 0x00, end: 0x0b,
};

// A program for WASI that exports its memory (one page) and _start, which
// makes the `steps` in order and then returns:
//
//   { call: NAME, args: [NUMBER...], store: ADDRESS }  calls NAME from
//       wasi_snapshot_preview1 and stores its result at ADDRESS (or drops it)
//   { exitWith: ADDRESS }  proc_exit with the number at ADDRESS
//   { trap: true }         traps
//
// `data` is { ADDRESS: BYTES } for the memory at the start.
export function wasiProgram(steps, data = {}) {
    const calls = [...new Set(steps.flatMap((step) => {
        if (step.call) {
            return [step.call];
        }
        return step.exitWith === undefined ? [] : ['proc_exit'];
    }))];
    const types = calls.map((call) => {
        const [params, results] = SIGNATURES[call];
        return [0x60, ...vector(Array(params).fill([I32])), ...vector(Array(results).fill([I32]))];
    });
    types.push([0x60, 0, 0]); // _start's
    const imports = calls.map((call, n) => [...name('wasi_snapshot_preview1'), ...name(call), 0x00, n]);
    const index = (call) => uleb(calls.indexOf(call));
    const body = steps.flatMap((step) => {
        if (step.trap) {
            return [op.unreachable];
        }
        if (step.exitWith !== undefined) {
            return [op.i32Const, ...sleb(step.exitWith), op.i32Load, 2, 0, op.call, ...index('proc_exit')];
        }
        const args = step.args.flatMap((arg) => [op.i32Const, ...sleb(arg)]);
        const call = [op.call, ...index(step.call)];
        if (step.store === undefined) {
            return [...args, ...call, ...(SIGNATURES[step.call][1] ? [op.drop] : [])];
        }
        return [op.i32Const, ...sleb(step.store), ...args, ...call, op.i32Store, 2, 0];
    });
    const code = [0, ...body, op.end]; // no locals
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
        ...section(10, vector([[...uleb(code.length), ...code]])),
        ...section(11, vector(segments)),
    ]);
}

// Little-endian bytes of a 32-bit number, for data and iovecs.
export const u32 = (...values) => values.flatMap((value) => [0, 8, 16, 24].map((shift) => (value >>> shift) & 0xff));
