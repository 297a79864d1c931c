// Runs a WebAssembly program built for WASI under Node, the way an emulator
// runs a program built for another machine:
//
//   node wasi-run.mjs PROGRAM.wasm [ARGUMENT...]
//
// The program gets this process's standard input, output and error as they
// are, and nothing else: no arguments (those given here are dropped), no
// environment and no files, as in the browser that the lesson page runs it
// in. The process ends with the program's exit status.

import { readFile } from 'node:fs/promises';
import { basename } from 'node:path';

// Node warns on standard error that WASI is experimental. Standard error
// belongs to the program, so that one kind of warning is dropped, before
// node:wasi is loaded, which is when Node gives it.
const emitWarning = process.emitWarning;
process.emitWarning = (warning, type, ...rest) => {
    const kind = typeof type === 'object' ? type?.type : type;
    if (kind !== 'ExperimentalWarning') {
        emitWarning.call(process, warning, type, ...rest);
    }
};
const { WASI } = await import('node:wasi');

const file = process.argv[2];
try {
    const wasi = new WASI({
        version: 'preview1',
        args: [basename(file, '.wasm')],
        env: {},
        stdin: 0,
        stdout: 1,
        stderr: 2,
        returnOnExit: true,
    });
    const module = await WebAssembly.compile(await readFile(file));
    const instance = await WebAssembly.instantiate(module, {
        wasi_snapshot_preview1: wasi.wasiImport,
    });
    process.exitCode = wasi.start(instance) ?? 0;
} catch (error) {
    console.error(`wasi-run: ${file}: ${error.message}`);
    process.exitCode = 126;
}
