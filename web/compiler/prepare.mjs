// Lays out the compiler that the lesson page's editor loads, in the
// folder compiler/ of the site:
//
//   node prepare.mjs PACKAGE UNBUFFERED LICENSES OUT BROTLI CACHE
//
// PACKAGE is the installed @yowasp/clang, UNBUFFERED the source
// web/unbuffered.cpp, LICENSES the folder of licence texts, OUT the
// folder to fill, BROTLI the brotli program, CACHE the folder of its
// copies kept from build to build (compress.mjs; DEMOS_BROTLI_CACHE in
// the environment names another). It stops when the package is not as
// the page expects it (package-pins.mjs). Beside the package's own files
// (its script, with our growing write in it, its WebAssembly modules and
// the tar of headers and libraries) it makes, with that same compiler
// under Node, what every compile in the page uses: a precompiled header
// of the lesson's headers and the objects of unbuffered.cpp and of
// undefined.cpp, which is beside it. Each file of a megabyte or more is
// kept compressed, as NAME.br, which the page fetches and decodes (see
// compiler-files.js and compress.mjs), so that a learner downloads a
// fifth of the compiler whether the web host compresses or not.
// manifest.json tells the page the flags and the files, with the size of
// each and of its copy, the first bytes of a file kept compressed, and
// the SHA-256 of each, with which the page checks a file before it keeps
// it in the browser's Cache Storage and each time it reads it from there.

import { createHash } from 'node:crypto';
import { cpSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { DICTIONARY, compressAll } from './compress.mjs';
import { mendBundle, packageFaults } from './package-pins.mjs';
import { DEFAULT_STANDARD } from '../standards.js';

const [packageDir, unbufferedSource, licenses, out, brotli, cache] = process.argv.slice(2);
const gen = join(packageDir, 'gen');

// The package as the page expects it, or the build stops, naming what is
// not (package-pins.mjs); then its bundle.js with the growing write.
const { version } = JSON.parse(readFileSync(join(packageDir, 'package.json'), 'utf8'));
const bundle = readFileSync(join(gen, 'bundle.js'), 'utf8');
const faults = packageFaults({ version, bundle, files: readdirSync(gen) });
if (faults.length > 0) {
    faults.forEach((fault) => console.error(`prepare.mjs: ${fault}`));
    process.exit(1);
}

// As the project builds its programs: C++17 without exceptions, every
// warning that the project asks for, and line tables for the page to tell
// which statement wrote which output. -O0, since a compile is quicker so
// and the programs are small. WASI has no signals and no process clock;
// wasi-libc's emulations of them let a program with <csignal> or
// std::clock compile (raise stops the program, clock reads the wall clock).
// clang compiled to WebAssembly has the browser's stack, which a template
// recursion about 230 deep runs out of in Chromium's workers (a constexpr
// one about 300 deep), far short of native clang's limits of 1,024 and
// 512: with limits well below that, such a recursion ends in clang's own
// message. The folder include/ holds the project's <bits/stdc++.h>.
//
// The page compiles as clang does on a PC, with the same messages. libc++
// includes headers in its own beyond what the standard asks, which a
// program leans on without knowing (pow and sqrt through <iostream>) and
// then fails with g++ at home: they are left out. clang 21 makes the
// chained comparison 1 < x < 3 an error of -Wparentheses, of which g++
// and clang before it warn, and the lesson shows how it groups: it stays
// a warning. The standard is the page's default (DEFAULT_STANDARD of
// standards.js), written out for the test compile-flags to read; a
// compile in another one has its -std in this one's place
// (compile-flags.js).
const flags = ['-std=c++17', '-fno-exceptions', '-Wall', '-Wextra', '-Wpedantic',
    '-Wno-error=parentheses', '-D_LIBCPP_REMOVE_TRANSITIVE_INCLUDES',
    '-O0', '-gline-tables-only', '-D_WASI_EMULATED_SIGNAL', '-D_WASI_EMULATED_PROCESS_CLOCKS',
    '-ftemplate-depth=128', '-fconstexpr-depth=128', '-isystem', 'include'];
// Undefined behaviour that learners of the operators meet is checked for,
// and stops the program at its line through the handlers of undefined.cpp
// (clang's own run-time library for them is not in the package): signed
// overflow, shifts out of range, division by zero, indexes out of an
// array of known size (a struct's last array member too, which clang
// otherwise takes for one of any size), a function that ends without its
// return, a floating-point value converted to an integer that it does not
// fit in, a null pointer used, and what the C++ library checks of its own
// use in its debug mode: an index past a std::array or a std::vector
// (where clang's check lets the one just past the end by, as it does for
// any reference to an element). The precompiled header is made with the
// same flags, as clang asks.
const checks = ['-fsanitize=signed-integer-overflow,shift,integer-divide-by-zero,array-bounds,return,'
    + 'float-cast-overflow,null', '-fstrict-flex-arrays=3', '-D_LIBCPP_HARDENING_MODE=_LIBCPP_HARDENING_MODE_DEBUG',
    '-fno-sanitize-recover=all'];
const libraries = ['-lwasi-emulated-signal', '-lwasi-emulated-process-clocks'];
// The stack is 8 MiB, as on Linux, and lies at the foot of memory, below
// the global variables: a program that runs out of it wraps the stack
// pointer round rather than overwriting them, and the page reads the
// pointer, which the module exports, to tell that it did (wasi.js).
const stack = ['-Wl,--stack-first', '-Wl,-z,stack-size=8388608', '-Wl,--export=__stack_pointer'];
// <iostream>, which nearly every program includes, read in once from the
// precompiled header, which clang finds beside the header that -include
// names. It is made for the default standard alone, and a compile uses it
// only where including it first changes nothing (compile-flags.js): a
// source that includes it among the includes that it begins with.
const includes = ['iostream'];
const header = includes.map((name) => `#include <${name}>\n`).join('');
// The header is made with the templates that its own code uses already
// instantiated (<iostream>'s streams, above all), which a compile would
// otherwise instantiate again each time; and a compile that uses it does
// not check it against the headers it was made from, which come in the
// same tar as the compiler and cannot differ. Together they take about a
// third off a compile and link of the lesson's programs.
const headerFlags = ['-fpch-instantiate-templates'];
const usingHeader = ['-Xclang', '-fno-validate-pch', '-include', 'lesson.h'];
// The package's LLVM is built with its assertions, and so checks every
// module that it makes (its verifier), which a release build of clang,
// as Debian's, leaves out: about a tenth of a compile of 1,000 lines.
const unverified = ['-Xclang', '-disable-llvm-verifier'];

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
// What the page fetches of the package: all but its script, which the
// page imports, mended.
const fetched = readdirSync(gen).filter((name) => name !== 'bundle.js');
for (const name of fetched) {
    cpSync(join(gen, name), join(out, name));
}
const mended = mendBundle(bundle);
writeFileSync(join(out, 'bundle.js'), mended);
cpSync(licenses, join(out, 'LICENSES'), { recursive: true });
// The compiler as the page has it makes what every compile uses. A Node
// before 20.19 takes a .js file outside a package of "type": "module" for
// CommonJS, so it is run from a copy named bundle.mjs beside the files
// that it fetches, which goes again once it has fetched them.
const runner = join(out, 'bundle.mjs');
writeFileSync(runner, mended);
const { runClang } = await import(pathToFileURL(runner).href);

const quiet = { stdout: (bytes) => bytes && process.stdout.write(bytes),
    stderr: (bytes) => bytes && process.stderr.write(bytes), fetchProgress() {} };
await runClang(null, {}, quiet); // fetches its files, quietly
rmSync(runner);
const made = await runClang(['clang++', ...flags, ...checks, ...headerFlags, '-x', 'c++-header', 'lesson.h', '-o', 'lesson.h.pch'],
    { 'lesson.h': header }, quiet);
const object = await runClang(['clang++', ...flags, '-c', 'unbuffered.cpp', '-o', 'unbuffered.o'],
    { 'unbuffered.cpp': readFileSync(unbufferedSource, 'utf8') }, quiet);
// The handlers are compiled without the checks, which they would call.
const undefinedSource = join(dirname(unbufferedSource), 'undefined.cpp');
const handlers = await runClang(['clang++', ...flags, '-c', 'undefined.cpp', '-o', 'undefined.o'],
    { 'undefined.cpp': readFileSync(undefinedSource, 'utf8') }, quiet);
// A name with a folder in it is a file in that folder of the compile's
// working folder.
const support = {
    'lesson.h': new TextEncoder().encode(header),
    'include/bits/stdc++.h': readFileSync(new URL('include/bits/stdc++.h', import.meta.url)),
    'lesson.h.pch': made['lesson.h.pch'],
    'unbuffered.o': object['unbuffered.o'],
    'undefined.o': handlers['undefined.o'],
};
for (const [name, bytes] of Object.entries(support)) {
    mkdirSync(dirname(join(out, name)), { recursive: true });
    writeFileSync(join(out, name), bytes);
}

// A large file is kept compressed alone (compress.mjs): the page only
// ever fetches NAME.br of it, and the file as it is would be 110 MB more
// for a teacher to download and copy to a web host, which may not take a
// file of 73 MB at all.
const LARGE = 1000000;
const START = 8;
const files = {};
const names = [...fetched, ...Object.keys(support)].sort();
const large = [];
for (const name of names) {
    const bytes = readFileSync(join(out, name));
    files[name] = { bytes: bytes.length, sha256: createHash('sha256').update(bytes).digest('hex') };
    if (bytes.length >= LARGE) {
        large.push(name);
        // The file's first bytes, by which the page tells the file, as a
        // browser decoded it, from the copy that it did not.
        files[name].start = bytes.subarray(0, START).toString('hex');
    }
}
const compressed = await compressAll(out, large, brotli, process.env.DEMOS_BROTLI_CACHE || cache);
for (const [name, size] of Object.entries(compressed)) {
    files[name].brotli = size;
}
// brotli's static dictionary, which the page's decoder needs.
const words = readFileSync(join(out, DICTIONARY));
files[DICTIONARY] = { bytes: words.length, sha256: createHash('sha256').update(words).digest('hex') };
writeFileSync(join(out, 'manifest.json'), `${JSON.stringify({
    flags: [...flags, ...checks, ...unverified],
    header: { includes, standard: DEFAULT_STANDARD, flags: usingHeader },
    link: ['unbuffered.o', 'undefined.o', ...libraries, ...stack],
    support: Object.keys(support),
    dictionary: DICTIONARY,
    files,
}, null, 2)}\n`);
