// Lays out the compiler that the lesson page's editor loads, in the
// folder compiler/ of the site:
//
//   node prepare.mjs PACKAGE UNBUFFERED LICENSES OUT
//
// PACKAGE is the installed @yowasp/clang, UNBUFFERED the source
// web/unbuffered.cpp, LICENSES the folder of licence texts, OUT the
// folder to fill. Beside the package's own files (its script, its
// WebAssembly modules and the tar of headers and libraries) it makes, with
// that same compiler under Node, what every compile in the page uses: a
// precompiled header of the lesson's headers and the object of
// unbuffered.cpp. manifest.json tells the page the flags and the files.

import { cpSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [packageDir, unbufferedSource, licenses, out] = process.argv.slice(2);
const gen = join(packageDir, 'gen');
const { runClang } = await import(pathToFileURL(join(gen, 'bundle.js')).href);

// As the project builds its programs: C++17 without exceptions, every
// warning that the project asks for, and line tables for the page to tell
// which statement wrote which output. -O0, since a compile is quicker so
// and the programs are small. WASI has no signals and no process clock;
// wasi-libc's emulations of them let a program with <csignal> or
// std::clock compile (raise stops the program, clock reads the wall clock).
// The folder include/ holds the project's <bits/stdc++.h>.
const flags = ['-std=c++17', '-fno-exceptions', '-Wall', '-Wextra', '-Wpedantic',
    '-O0', '-gline-tables-only', '-D_WASI_EMULATED_SIGNAL', '-D_WASI_EMULATED_PROCESS_CLOCKS',
    '-isystem', 'include'];
const libraries = ['-lwasi-emulated-signal', '-lwasi-emulated-process-clocks'];
// The lesson's headers, read in once from the precompiled header, which
// clang finds beside the header that -include names.
const header = '#include <cstdio>\n#include <cstdlib>\n#include <iostream>\n';

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
let compilerBytes = 0;
for (const name of readdirSync(gen)) {
    cpSync(join(gen, name), join(out, name));
    if (name !== 'bundle.js') {
        compilerBytes += statSync(join(gen, name)).size;
    }
}
cpSync(licenses, join(out, 'LICENSES'), { recursive: true });

const quiet = { stdout: (bytes) => bytes && process.stdout.write(bytes),
    stderr: (bytes) => bytes && process.stderr.write(bytes), fetchProgress() {} };
await runClang(null, {}, quiet); // fetches its files, quietly
const made = await runClang(['clang++', ...flags, '-x', 'c++-header', 'lesson.h', '-o', 'lesson.h.pch'],
    { 'lesson.h': header }, quiet);
const object = await runClang(['clang++', ...flags, '-c', 'unbuffered.cpp', '-o', 'unbuffered.o'],
    { 'unbuffered.cpp': readFileSync(unbufferedSource, 'utf8') }, quiet);
// A name with a folder in it is a file in that folder of the compile's
// working folder.
const support = {
    'lesson.h': new TextEncoder().encode(header),
    'include/bits/stdc++.h': readFileSync(new URL('include/bits/stdc++.h', import.meta.url)),
    'lesson.h.pch': made['lesson.h.pch'],
    'unbuffered.o': object['unbuffered.o'],
};
for (const [name, bytes] of Object.entries(support)) {
    mkdirSync(dirname(join(out, name)), { recursive: true });
    writeFileSync(join(out, name), bytes);
}
writeFileSync(join(out, 'manifest.json'), `${JSON.stringify({
    flags: [...flags, '-include', 'lesson.h'],
    link: ['unbuffered.o', ...libraries],
    support: Object.keys(support),
    compilerBytes,
    supportBytes: Object.values(support).reduce((sum, bytes) => sum + bytes.length, 0),
}, null, 2)}\n`);
