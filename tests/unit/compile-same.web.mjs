// The editor's compiler, as the site lays it out, under Node, as
// web/compiler/prepare.mjs runs it: each source below compiled the page's
// way (compile-flags.js: the standard chosen, and the precompiled header
// where the page takes it) and plainly, with the same clang and the same
// flags but for the header, as a PC would compile it. Both must accept or
// refuse it alike, with the same messages; and then as on a PC with g++:
// no include is no std::cout, pow wants <cmath>, a chained comparison is
// a warning, and each standard is the one asked for.
//
//   node compile-same.web.mjs SITE/compiler
//
// Exits 77 when the site was laid out without its compiler.

import assert from 'node:assert/strict';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { pathToFileURL } from 'node:url';
import { compileFlags, outOfFiles, usesHeader } from '../../web/compile-flags.js';
import { StopReason } from '../../web/editor-states.js';
import { runProgram } from '../../web/run-program.js';
import { STANDARDS } from '../../web/standards.js';
import { unpackedCompiler } from './site-compiler.mjs';

const site = process.argv[2];
if (!site || !existsSync(join(site, 'manifest.json'))) {
    console.log('SKIP: the site was laid out without its compiler (it needs npm, Debian package npm)');
    process.exit(77);
}

const { folder, manifest } = unpackedCompiler(site, 'compile-same-');
// The support files as the package takes them: a name with a folder in
// it is a file in that folder.
const support = {};
for (const name of manifest.support) {
    const path = name.split('/');
    const dir = path.slice(0, -1).reduce((tree, part) => (tree[part] ??= {}), support);
    dir[path.at(-1)] = readFileSync(join(folder, name));
}
let compiler;

before(async () => {
    compiler = await import(pathToFileURL(join(folder, 'bundle.mjs')).href);
    await compiler.runClang(null, {}, { stdout() {}, stderr() {}, fetchProgress() {} });
});
after(() => rmSync(folder, { recursive: true, force: true }));

// Compiles and links `source` as p.cpp with `flags`: { ok, messages,
// bytes }.
async function compile(flags, source) {
    let messages = '';
    const decoder = new TextDecoder();
    const collect = (bytes) => {
        messages += bytes ? decoder.decode(bytes, { stream: true }) : '';
    };
    let tree;
    try {
        tree = await compiler.runClang(['clang++', ...flags, 'p.cpp', ...manifest.link, '-o', 'p.wasm'],
            { ...support, 'p.cpp': source }, { stdout: collect, stderr: collect });
    } catch (error) {
        if (!(error instanceof compiler.Exit)) {
            throw error;
        }
    }
    return { ok: Boolean(tree), messages, bytes: tree?.['p.wasm'] };
}

// `source` in `standard`, the page's way (with the header, and without it
// where clang ran out of files, as the compile worker does) and plainly:
// both must agree, and the page's is returned.
async function compiledAlike(source, standard) {
    const plainFlags = compileFlags(manifest, { source, standard, header: false });
    let page = await compile(compileFlags(manifest, { source, standard }), source);
    if (!page.ok && outOfFiles(page.messages)) {
        page = await compile(plainFlags, source);
    }
    const plain = await compile(plainFlags, source);
    assert.equal(page.ok, plain.ok, `accepted alike:\n${page.messages}\n${plain.messages}`);
    assert.equal(page.messages, plain.messages);
    return page;
}

const MAIN = (body) => `int main() {\n    ${body}\n}\n`;
const IO = '#include <iostream>\n';

describe('a source compiled on the page and plainly, by the same clang', () => {
    // What a source does, its text, its standard, whether it compiles,
    // and what its messages must hold (or, where null, that it has none).
    const cases = [
        ['no #include', MAIN('std::cout << 5;'), '17', false, /error: use of undeclared identifier 'std'/],
        ['<cstdio> but no <iostream>', `#include <cstdio>\n${MAIN('std::cout << 5;')}`, '17', false,
            /error: no member named 'cout' in namespace 'std'/],
        ['pow and sqrt without <cmath>', IO + MAIN('std::cout << pow(2, 3) << sqrt(4.0);'), '17', false,
            /error: use of undeclared identifier 'pow'/],
        ['pow with <cmath>', `#include <cmath>\n${IO}${MAIN('std::cout << pow(2, 3);')}`, '17', true, null],
        ['a #define before the includes', `#define N 3\n${IO}${MAIN('std::cout << N;')}`, '17', true, null],
        ['comments before the includes', `// Sums.\n\n/* two */\n${IO}${MAIN('std::cout << 1 + 2;')}`, '17', true,
            null],
        ['<bits/stdc++.h>', `#include <bits/stdc++.h>\n${MAIN('std::cout << std::max(1, 2);')}`, '17', true, null],
        ['many headers after <iostream>', `${IO}#include <random>\n#include <thread>\n`
            + MAIN('std::cout << (std::random_device()() >= 0u);'), '17', true, null],
        ['a misspelt include before <iostream>', `#include <iostreem>\n${IO}${MAIN('std::cout << 5;')}`, '17', false,
            /fatal error: 'iostreem' file not found/],
        ['an error in the source', IO + MAIN('std::cout << x;'), '17', false,
            /p\.cpp:3:18: error: use of undeclared identifier 'x'/],
        ...STANDARDS.map((standard) => [`a chained comparison in C++${standard}`,
            IO + MAIN('int x = 2;\n    std::cout << (1 < x < 3);'), standard, true,
            /warning: chained comparison 'X < Y < Z' does not behave the same as a mathematical expression/]),
        ['a negative value shifted in C++17', IO + MAIN('std::cout << (-3 << 1);'), '17', true,
            /warning: shifting a negative signed value is undefined/],
        ...['20', '23'].map((standard) => [`a negative value shifted in C++${standard}`,
            IO + MAIN('std::cout << (-3 << 1);'), standard, true, null]),
        ['C++20\'s <=> in C++17', `#include <compare>\n${MAIN('return (1 <=> 2) < 0;')}`, '17', false,
            /error/],
        ['C++20\'s <=> in C++20', `#include <compare>\n${MAIN('return (1 <=> 2) < 0;')}`, '20', true, null],
        ['C++23\'s std::println in C++20', `#include <print>\n${MAIN('std::println("{}", 5);')}`, '20', false,
            /error: no member named 'println'/],
        ['C++23\'s std::println in C++23', `#include <print>\n${MAIN('std::println("{}", 5);')}`, '23', true, null],
    ];
    for (const [what, source, standard, ok, messages] of cases) {
        it(`agree on ${what}`, async () => {
            const page = await compiledAlike(source, standard);
            assert.equal(page.ok, ok, page.messages);
            if (messages) {
                assert.match(page.messages, messages);
            } else {
                assert.equal(page.messages, '');
            }
        });
    }

    it('agree on the lesson\'s programs, which the page compiles with its header', async () => {
        for (const name of ['arithdemo', 'truthdemo', 'maskdemo']) {
            const source = readFileSync(new URL(`../../${name}/${name}.cpp`, import.meta.url), 'utf8');
            assert.ok(usesHeader(manifest.header, source, manifest.header.standard), name);
            assert.equal((await compiledAlike(source, manifest.header.standard)).ok, true, name);
        }
    });
});

describe('undefined behaviour, judged by the standard chosen', () => {
    // A negative value shifted left at run time: undefined in C++17,
    // where the program stops at it, and defined since C++20.
    const source = IO + MAIN('volatile int n = -3;\n    std::cout << (n << 1) << \'\\n\';');
    for (const [standard, stops] of [['17', true], ['20', false], ['23', false]]) {
        it(`${stops ? 'stops' : 'runs'} a negative value shifted in C++${standard}`, async () => {
            const { bytes } = await compiledAlike(source, standard);
            let errors = '';
            const end = await runProgram(await WebAssembly.compile(bytes), { name: 'p', input: '',
                onWrite: (fd, text) => {
                    errors += fd === 2 ? text : '';
                },
                errors: () => errors });
            if (stops) {
                assert.equal(end.stopped, StopReason.UNDEFINED, JSON.stringify(end));
            } else {
                assert.deepEqual([end.stopped, end.stdout], [undefined, '-6\n']);
            }
        });
    }
});
