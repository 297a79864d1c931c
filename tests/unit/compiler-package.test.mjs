// web/compiler/package-pins.mjs and growing-write.mjs: what the page
// relies on in @yowasp/clang, checked against an excerpt of its bundle.js
// (compiler-package/bundle.js), and the growing write that prepare.mjs
// puts in it, run in that excerpt beside the package's own write.

import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { pathToFileURL } from 'node:url';
import { PINNED_FILES, PINNED_VERSION, mendBundle, packageFaults } from '../../web/compiler/package-pins.mjs';

const excerpt = readFileSync(new URL('compiler-package/bundle.js', import.meta.url), 'utf8');

// `bundle` with `from` changed to `to`, which it must have once.
function changed(bundle, from, to) {
    assert.equal(bundle.split(from).length, 2, `the excerpt has ${from} once`);
    return bundle.replace(from, () => to);
}

describe('the pins of @yowasp/clang', () => {
    it('find nothing amiss in the package as pinned', () => {
        assert.deepEqual(packageFaults({ version: PINNED_VERSION, bundle: excerpt, files: PINNED_FILES }), []);
    });

    // Changes that a new version might make, each of which would break
    // the page without a word: each stops the build, naming the version
    // and what changed.
    const upgrades = [
        ['the fetch taken at each call, not once', (bundle) => changed(bundle, '  fetch2 = globalThis.fetch;',
            '  fetch2 = (...args) => globalThis.fetch(...args);'), 'the fetch that it keeps'],
        ['a wrapped response without the headers', (bundle) => changed(bundle, '})), response);',
            '})), { status: response.status });'), '#fetchResources'],
        ['the modules compiled from their bytes', (bundle) => changed(bundle,
            '    return WebAssembly.compileStreaming(response);',
            '    return response.arrayBuffer().then(WebAssembly.compile);'), 'WebAssembly.compileStreaming'],
        ['a file fetched by another name', (bundle) => changed(bundle, '"./llvm-resources.tar"',
            '"./llvm-resources.tar.zst"'), 'the files that it fetches'],
        ['the write mended upstream', (bundle) => changed(bundle, '    newData.set(this.file.data);\n',
            '    newData.set(this.file.data.subarray(0, offset));\n'), 'WriteStream.write'],
        ['a truncate that keeps the buffer', (bundle) => changed(bundle, 'openEntry.data = new Uint8Array();',
            'openEntry.data = openEntry.data.subarray(0, 0);'), 'truncate'],
        ['Exit by another name', (bundle) => changed(bundle, 'export {\n  Exit,', 'export {\n  Exit as ExitError,'),
            'runClang and Exit'],
        ['a name that the growing write takes', (bundle) => `${bundle}var ownBuffer;\n`, 'ownBuffer'],
        ['a piece found twice', (bundle) => `${bundle}${['function compileWasmModule(response) {',
            '  if (WebAssembly.compileStreaming !== void 0) {', '    return WebAssembly.compileStreaming(response);',
            '  } else {', '    return WebAssembly.compile(response.arrayBuffer());', '  }', '}'].join('\n')}\n`,
        '2 times'],
    ];
    for (const [what, upgrade, named] of upgrades) {
        it(`stop the build at ${what}`, () => {
            const faults = packageFaults({ version: '22.1.0-1', bundle: upgrade(excerpt), files: PINNED_FILES });
            assert.equal(faults.length, 1, faults.join('\n'));
            assert.match(faults[0], /^@yowasp\/clang 22\.1\.0-1: /);
            assert.ok(faults[0].includes(named), faults[0]);
            assert.ok(faults[0].includes(`made for ${PINNED_VERSION}`), faults[0]);
        });
    }

    it('stop the build at a file more or less in gen/', () => {
        for (const files of [[...PINNED_FILES, 'llvm.core5.wasm'], PINNED_FILES.slice(1)]) {
            const [fault, ...more] = packageFaults({ version: '22.1.0-1', bundle: excerpt, files });
            assert.deepEqual(more, []);
            assert.match(fault, /^@yowasp\/clang 22\.1\.0-1: its gen\/ holds /);
        }
    });
});

// The excerpt as the package has it and as prepare.mjs mends it, each
// loaded as a module of its own.
let folder;
let original;
let mended;
before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'compiler-package-'));
    const load = async (name, text) => {
        writeFileSync(join(folder, name), text);
        return import(pathToFileURL(join(folder, name)).href);
    };
    original = await load('original.mjs', excerpt);
    mended = await load('mended.mjs', mendBundle(excerpt));
});
after(() => rmSync(folder, { recursive: true, force: true }));

// The bytes that the n-th write of a test writes: never zero, so that a
// gap of zeros is told from them.
const piece = (n, length) => Uint8Array.from({ length }, (unused, at) => ((n * 31 + at) % 255) + 1);

// Runs `steps` on a file of the package `bundle`, which starts with the
// bytes `start`: ['write', offset, length], ['truncate'] (as a file is
// opened to be written anew), ['size', bytes]. Resolves to the file's
// bytes as read back, and the file.
function run(bundle, steps, start = new Uint8Array()) {
    const file = new bundle.File(start);
    const folderOf = new bundle.Directory({ 'a.o': file });
    steps.forEach(([step, at, length], n) => {
        if (step === 'write') {
            new bundle.Descriptor(file).writeViaStream(BigInt(at)).blockingWriteAndFlush(piece(n, length));
        } else if (step === 'truncate') {
            new bundle.Descriptor(folderOf).openAt({}, 'a.o', { truncate: true }, {});
        } else {
            new bundle.Descriptor(file).setSize(BigInt(at));
        }
    });
    const [read] = new bundle.Descriptor(file).read(BigInt(file.size + 10), 0n);
    return { bytes: [...read], file };
}

describe('the growing write', () => {
    const cases = [
        ['one write after another', [['write', 0, 10], ['write', 10, 100], ['write', 110, 5000]]],
        ['a write in the middle', [['write', 0, 100], ['write', 40, 20]]],
        ['a write past the end, leaving zeros', [['write', 0, 10], ['write', 50, 10]]],
        ['a write at an offset into an empty file', [['write', 4096, 3]]],
        ['a truncate, then a shorter file', [['write', 0, 300], ['write', 300, 300], ['truncate'], ['write', 0, 7]]],
        ['a smaller size, then a write past it', [['write', 0, 200], ['size', 20], ['write', 100, 5]]],
        ['a larger size, then writes', [['write', 0, 20], ['size', 500], ['write', 490, 20], ['write', 0, 3]]],
        ['writes of nothing', [['write', 0, 0], ['write', 30, 0], ['write', 0, 5]]],
    ];
    for (const [what, steps] of cases) {
        it(`leaves the bytes that the package's write leaves: ${what}`, () => {
            const { bytes, file } = run(mended, steps);
            assert.deepEqual(bytes, run(original, steps).bytes);
            assert.equal(file.data.length, bytes.length, 'the file\'s view is exactly its bytes');
        });
    }

    it('leaves the same bytes over many writes, truncates and sizes, at random', () => {
        let seed = 7;
        const random = (below) => {
            seed = (seed * 1103515245 + 12345) % 2147483648;
            return seed % below;
        };
        const steps = Array.from({ length: 400 }, () => {
            const kind = random(20);
            if (kind === 0) {
                return ['truncate'];
            }
            return kind === 1 ? ['size', random(3000)] : ['write', random(4000), random(700)];
        });
        assert.deepEqual(run(mended, steps).bytes, run(original, steps).bytes);
    });

    it('never changes the bytes that a file was made from, nor what lies beside them', () => {
        // As a file of the package's tar is: a view into a larger buffer.
        const tar = Uint8Array.from({ length: 64 }, (unused, at) => at + 1);
        const copy = tar.slice();
        const { bytes } = run(mended, [['write', 4, 4], ['write', 30, 2]], tar.subarray(16, 32));
        assert.deepEqual(tar, copy);
        assert.deepEqual(bytes, run(original, [['write', 4, 4], ['write', 30, 2]], copy.slice(16, 32)).bytes);
    });

    // The bytes that writes of `count` pieces of `size` bytes, one after
    // another, copy with the package `bundle`: everything that
    // Uint8Array's set copies.
    function copiedBy(bundle, count, size) {
        const { set } = Uint8Array.prototype;
        let copied = 0;
        Uint8Array.prototype.set = function counted(source, offset) {
            copied += source.length;
            return set.call(this, source, offset);
        };
        try {
            run(bundle, Array.from({ length: count }, (unused, n) => ['write', n * size, size]));
        } finally {
            delete Uint8Array.prototype.set;
        }
        return copied;
    }

    it('copies bytes in proportion to the bytes written, not to their square', () => {
        for (const count of [1000, 4000]) {
            const written = count * 512;
            const copied = copiedBy(mended, count, 512);
            assert.ok(copied <= 3 * written, `${count} writes of 512 bytes copied ${copied} bytes`);
        }
    });
});
