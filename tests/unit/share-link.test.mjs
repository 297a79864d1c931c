// web/share-link.js: the link that carries a changed source and its
// standard input, made and read back, links of the first form made
// before links had a version, a link made elsewhere read as the page
// reads it, the links that the page refuses to open and why, what Link
// refuses to make, and which addresses only this machine can open, where
// Link warns that pupils cannot follow the link.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { Duplex } from 'node:stream';
import { createDeflateRaw, createInflateRaw, deflateRawSync } from 'node:zlib';
import { hasLink, linkRefusal, linkTo, linkedSource, onlyHere } from '../../web/share-link.js';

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
    it('carry the C++ standard that the source is compiled in, as a word', async () => {
        const url = await linkTo('https://school.example/lesson/', { program: 'maskdemo', source: SOURCE, std: '20' });
        assert.match(url.hash, /&std=20$/);
        assert.deepEqual(await linkedSource(url.hash), { program: 'maskdemo', source: SOURCE, input: '', std: '20' });
    });

    it('carry a source and its input there and back, in the fragment alone, with a version', async () => {
        const url = await linkTo('https://school.example/lesson/?class=3b#maskdemo',
            { program: 'maskdemo', source: SOURCE, input: '3 4\n' });
        assert.equal(url.origin + url.pathname + url.search, 'https://school.example/lesson/?class=3b');
        assert.match(url.hash, /^#v=2&program=maskdemo&source=[\w-]+&input=[\w-]+$/);
        assert.ok(hasLink(url.hash));
        assert.deepEqual(await linkedSource(url.hash), { program: 'maskdemo', source: SOURCE, input: '3 4\n' });
    });

    it('leave the input out of a link when there is none, which then gives the program none', async () => {
        const url = await linkTo('http://127.0.0.1:8000/', { program: 'arithdemo', source: SOURCE, input: '' });
        assert.doesNotMatch(url.hash, /input/);
        assert.deepEqual(await linkedSource(url.hash), { program: 'arithdemo', source: SOURCE, input: '' });
    });

    it('read the parts in any order', async () => {
        const url = await linkTo('https://school.example/', { program: 'arithdemo', source: SOURCE, input: 'x' });
        const parts = url.hash.slice(1).split('&').reverse();
        assert.deepEqual(await linkedSource(`#${parts.join('&')}`), { program: 'arithdemo', source: SOURCE, input: 'x' });
    });

    it('pass over a part that this page does not know, in any place', async () => {
        const url = await linkTo('https://school.example/', { program: 'arithdemo', source: SOURCE, input: 'x' });
        const [version, ...rest] = url.hash.slice(1).split('&');
        const hash = `#${[version, 'task=Ab-c_', ...rest, 'expected=zz'].join('&')}`;
        assert.deepEqual(await linkedSource(hash), { program: 'arithdemo', source: SOURCE, input: 'x' });
    });

    it('refuse a link of a later version, saying so, and a version that never was', async () => {
        assert.deepEqual(await linkedSource('#v=3&program=arithdemo&source=x'),
            { program: 'arithdemo', source: null, input: '', tooLarge: false, newer: true });
        assert.deepEqual(await linkedSource('#v=1&program=arithdemo&source=x'),
            { program: 'arithdemo', source: null, input: '', tooLarge: false });
    });

    // Links made before links had a version, as the page then made them:
    // each must open as it did, with its program, its source and its
    // input as they were.
    const firstLinks = [
        ['#edit=maskdemo:U87MS84pTUlVsMnMLy4pSk3MtePKzCtRyE3MzNPQ5KrmUlBQUCguSbGySs4vLVGwsVHQMAWRRpogUikmT8maq5YLAA',
            'maskdemo', '#include <iostream>\nint main()\n{\n    std::cout << (5 << 2) << "\\n";\n}\n', ''],
        ['#edit=truthdemo:VYgxCoAwDEX3nOJTFwVP0IaexCVWh4CNoHES7y51c3m89zq1sl3LCtb99GOVmknNUUWtH3ATALQhI-b01e'
            + 'lLjEUNOUMafn-_HMzoBYx5aBomC4keegE:M1Yw4QIA', 'truthdemo', '#include <iostream>\nint main() {\n'
            + '    int a, b;\n    std::cin >> a >> b;\n    std::cout << (a < b) << "\\n";\n}\n', '3 4\n'],
        ['#edit=arithdemo:09dXOLxH4VHnAoVHDeu4lDPzknNKU1IVbJKLS1Iy8-24MvNKFHITM_M0NBWqFYpLUqysCooy80rSNJR'
            + 'UU2LylHQUzBX0FYw0rRVquQA:yzi8MicnnwsA', 'arithdemo',
            '// ü ≠ \u202e\n#include <cstdio>\nint main() { std::printf("%d\\n", 7 / 2); }\n', 'héllo\n'],
    ];
    for (const [hash, program, source, input] of firstLinks) {
        it(`open a link of the first form to ${program} as it was made`, async () => {
            assert.ok(hasLink(hash));
            assert.deepEqual(await linkedSource(hash), { program, source, input });
        });
    }

    it('read a link deflated elsewhere, as any raw deflate of UTF-8 is', async () => {
        // This input deflates to bytes whose base64 has '+' and '/', which
        // base64url writes as '-' and '_'.
        const input = 'Übungÿ\ngrößer\ngrößer\n';
        const hash = fragment('truthdemo', SOURCE, input);
        assert.match(hash, /-.*_|_.*-/);
        assert.deepEqual(await linkedSource(hash), { program: 'truthdemo', source: SOURCE, input });
    });

    it('take a fragment that is no link for none', async () => {
        for (const hash of ['', '#', '#truthdemo', '#edit', '#Edit=truthdemo:x', '#v=', '#v2&program=x', '#vx=2']) {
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
        ['no source in a versioned link', '#v=2&program=arithdemo', false],
        ['a versioned source that is not deflated', '#v=2&program=arithdemo&source=aGVsbG8', false],
        ['a versioned source past 256 KiB', `#v=2&program=arithdemo&source=${fragment('a', 'x'.repeat(256 * 1024 + 1)).slice('#edit=a:'.length)}`, true],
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

describe('linkRefusal', () => {
    // Link makes no link that opening it would refuse.
    const cases = [
        ['a source of 256 KiB', 'x'.repeat(256 * 1024), '', null],
        ['a source a byte past 256 KiB, in a two-byte character', `${'x'.repeat(256 * 1024 - 1)}é`, '', 'tooLarge'],
        ['an input past 256 KiB', 'int main() {}', '\n'.repeat(256 * 1024 + 1), 'tooLarge'],
    ];
    for (const [what, source, input, refusal] of cases) {
        it(`${refusal ? 'refuses' : 'makes'} a link of ${what}`, async () => {
            assert.equal(linkRefusal({ source, input }), refusal);
            if (refusal) {
                const url = await linkTo('https://school.example/', { program: 'arithdemo', source, input });
                assert.equal((await linkedSource(url.hash)).tooLarge, true);
            }
        });
    }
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
