// web/share-link.js: the link that carries a changed source and its
// standard input, made and read back, a link made elsewhere read as the
// page reads it, the links that the page refuses to open and why, and
// which addresses only this machine can open, where Link warns that
// pupils cannot follow the link.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { Duplex } from 'node:stream';
import { createDeflateRaw, createInflateRaw, deflateRawSync } from 'node:zlib';
import { hasLink, linkTo, linkedSource, onlyHere } from '../../web/share-link.js';

// Node before 20.12 has no 'deflate-raw' in its CompressionStream, which
// every browser that the page supports has: there, the same streams from
// zlib stand in for it.
try {
    void new CompressionStream('deflate-raw');
} catch {
    globalThis.CompressionStream = function CompressionStream() {
        return Duplex.toWeb(createDeflateRaw());
    };
    globalThis.DecompressionStream = function DecompressionStream() {
        return Duplex.toWeb(createInflateRaw());
    };
}

// The fragment of a link that carries `parts` as they are, each of them
// deflated and in base64url.
const fragment = (program, ...parts) => `#edit=${[program, ...parts.map((part) => deflateRawSync(part)
    .toString('base64').replaceAll('+', '-').replaceAll('/', '_').replace(/=+$/, ''))].join(':')}`;

const SOURCE = '#include <iostream>\nint main() { std::cout << "ü ≠ \\u202e" << 1 + 2 << "\\n"; }\n';

describe('linkTo and linkedSource', () => {
    it('carry a source and its input there and back, in the fragment alone', async () => {
        const url = await linkTo('https://school.example/lesson/?class=3b#maskdemo', 'maskdemo', SOURCE, '3 4\n');
        assert.equal(url.origin + url.pathname + url.search, 'https://school.example/lesson/?class=3b');
        assert.match(url.hash, /^#edit=maskdemo:[\w-]+:[\w-]+$/);
        assert.ok(hasLink(url.hash));
        assert.deepEqual(await linkedSource(url.hash), { program: 'maskdemo', source: SOURCE, input: '3 4\n' });
    });

    it('leave the input out of a link when there is none, which then gives the program none', async () => {
        const url = await linkTo('http://127.0.0.1:8000/', 'arithdemo', SOURCE, '');
        assert.equal(url.hash.split(':').length, 2);
        assert.deepEqual(await linkedSource(url.hash), { program: 'arithdemo', source: SOURCE, input: '' });
    });

    it('read a link deflated elsewhere, as any raw deflate of UTF-8 is', async () => {
        // This input deflates to bytes whose base64 has '+' and '/', which
        // base64url writes as '-' and '_'.
        const input = 'Übungÿ\ngrößer\ngrößer\n';
        const hash = fragment('truthdemo', SOURCE, input);
        assert.match(hash, /-.*_|_.*-/);
        assert.deepEqual(await linkedSource(hash), { program: 'truthdemo', source: SOURCE, input });
    });

    it('take a fragment that is no link for none', async () => {
        for (const hash of ['', '#', '#truthdemo', '#edit', '#Edit=truthdemo:x']) {
            assert.equal(hasLink(hash), false, hash);
            assert.equal(await linkedSource(hash), null, hash);
        }
    });

    const refused = [
        ['a source that is not base64', '#edit=arithdemo:!!!', false],
        ['a source that is not deflated', '#edit=arithdemo:aGVsbG8', false],
        ['a source cut short', fragment('arithdemo', SOURCE).slice(0, -6), false],
        ['no source at all', '#edit=arithdemo', false],
        ['a part too many', `${fragment('arithdemo', SOURCE, 'input')}:more`, false],
        ['a source that is not UTF-8', `#edit=arithdemo:${deflateRawSync(Buffer.from([0x69, 0xff, 0x0a]))
            .toString('base64url')}`, false],
        ['a source that inflates past 256 KiB', fragment('arithdemo', 'x'.repeat(256 * 1024 + 1)), true],
        ['an input that inflates past 256 KiB', fragment('arithdemo', SOURCE, '\n'.repeat(300000)), true],
    ];
    for (const [what, hash, tooLarge] of refused) {
        it(`open no source from a link with ${what}${tooLarge ? ', saying that it is too large' : ''}`, async () => {
            const linked = await linkedSource(hash);
            assert.deepEqual(linked, { program: 'arithdemo', source: null, input: '', tooLarge });
        });
    }

    it('open a source of 256 KiB, the editor\'s limit', async () => {
        const source = 'x'.repeat(256 * 1024);
        assert.equal((await linkedSource(fragment('arithdemo', source))).source, source);
    });
});

describe('onlyHere', () => {
    const cases = [
        ['file:///home/teacher/lesson.html', true],
        ['http://localhost:8000/', true],
        ['http://localhost.:8000/', true],
        ['http://lesson.localhost/', true],
        ['http://127.0.0.1:8000/', true],
        ['http://127.1.2.3/', true],
        ['http://0.0.0.0:8000/', true],
        ['http://[::1]:8000/', true],
        ['http://[::]:8000/', true],
        ['http://[::ffff:127.0.0.1]/', true],
        ['https://school.example/lesson/', false],
        ['http://192.168.1.20:8000/', false],
        ['http://localhost.school.example/', false],
        ['http://127.0.0.1.example/', false],
    ];
    for (const [address, here] of cases) {
        it(`takes ${address} for ${here ? 'this machine alone' : 'an address that others can open'}`, () => {
            assert.equal(onlyHere(new URL(address)), here);
        });
    }
});
