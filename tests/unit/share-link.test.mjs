// web/share-link.js: the link that carries a changed source and its
// standard input, made and read back, at once; a changed lesson program
// carried as little more than its change, against the lesson's source;
// links of version 2 and of the first form, made before, opening as they
// did; a link made elsewhere read as the page reads it, the links that
// the page refuses to open and why, what Link refuses to make, and which
// addresses only this machine can open, where Link warns that pupils
// cannot follow the link; and the links of an exercise, its hand-in and a
// worksheet (with web/exercise.js).

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { Duplex } from 'node:stream';
import { readFileSync } from 'node:fs';
import { createDeflateRaw, createInflateRaw, deflateRawSync } from 'node:zlib';
import { exerciseOf, exerciseParts } from '../../web/exercise.js';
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
        // Made at once, within the click on Link: no promise.
        const url = linkTo('https://school.example/lesson/?class=3b#maskdemo',
            { program: 'maskdemo', source: SOURCE, input: '3 4\n' });
        assert.ok(url instanceof URL);
        assert.equal(url.origin + url.pathname + url.search, 'https://school.example/lesson/?class=3b');
        assert.match(url.hash, /^#v=3&program=maskdemo&source=[\w-]+&input=[\w-]+$/);
        assert.ok(hasLink(url.hash));
        assert.deepEqual(await linkedSource(url.hash), { program: 'maskdemo', source: SOURCE, input: '3 4\n' });
    });

    it('leave the input out of a link when there is none, which then gives the program none', async () => {
        const url = linkTo('http://127.0.0.1:8000/', { program: 'arithdemo', source: SOURCE, input: '' });
        assert.doesNotMatch(url.hash, /input/);
        assert.deepEqual(await linkedSource(url.hash), { program: 'arithdemo', source: SOURCE, input: '' });
    });

    it('read the parts in any order', async () => {
        const url = linkTo('https://school.example/', { program: 'arithdemo', source: SOURCE, input: 'x' });
        const parts = url.hash.slice(1).split('&').reverse();
        assert.deepEqual(await linkedSource(`#${parts.join('&')}`), { program: 'arithdemo', source: SOURCE, input: 'x' });
    });

    it('pass over a part that this page does not know, in any place', async () => {
        const url = linkTo('https://school.example/', { program: 'arithdemo', source: SOURCE, input: 'x' });
        const [version, ...rest] = url.hash.slice(1).split('&');
        const hash = `#${[version, 'colour=Ab-c_', ...rest, 'later=zz'].join('&')}`;
        assert.deepEqual(await linkedSource(hash), { program: 'arithdemo', source: SOURCE, input: 'x' });
    });

    it('refuse a link of a later version, saying so, and a version that never was', async () => {
        assert.deepEqual(await linkedSource('#v=4&program=arithdemo&source=x'),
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
        it(`open a link of the first form to ${program} as it was made, with no exercise`, async () => {
            assert.ok(hasLink(hash));
            const linked = await linkedSource(hash);
            assert.deepEqual(linked, { program, source, input });
            assert.equal(exerciseOf(linked), null);
        });
    }

    // Links of version 2, as the page made them before links left out
    // the lesson's source.
    const secondLinks = [
        ['#v=2&program=arithdemo&source=U87MS84pTUlVsMnMLy4pSk3MtePKzCtRyE3MzNPQVKhWKC5JsbJKzi8tUbCxUTBX0FcwAjGUYvKUrBVquQA',
            'arithdemo', '#include <iostream>\nint main() { std::cout << 7 / 2 << "\\n"; }\n', ''],
        ['#v=2&program=truthdemo&source=VYgxCoAwDEX3nOJTFwVP0IaexCVWh4CNoHES7y51c3m89zq1sl3LCtb99GOVmknNUUWtH3ATALQhI-b01elLjEUNOUMafn-_HMzoBYx5aBomC4keegE&input=M1Yw4QIA',
            'truthdemo', '#include <iostream>\nint main() {\n    int a, b;\n    std::cin >> a >> b;\n'
            + '    std::cout << (a < b) << "\\n";\n}\n', '3 4\n'],
    ];
    for (const [hash, program, source, input] of secondLinks) {
        it(`open a link of version 2 to ${program} as it was made`, async () => {
            assert.deepEqual(await linkedSource(hash, () => assert.fail('a link of version 2 asked for the lesson')),
                { program, source, input });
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

describe('the links of exercises', () => {
    const exercise = { program: 'truthdemo', task: 'Print whether a < b, for each a and b.\nUse <.',
        source: SOURCE, checks: [{ input: '3 4\n', output: '1\n' }, { input: '4 3', output: '0\n' },
            { input: '', output: '' }], handedIn: false };

    it('carry an exercise, its task and every input with its expected output, there and back', async () => {
        const url = linkTo('https://school.example/lesson/', exerciseParts(exercise, SOURCE));
        assert.match(url.hash, /^#v=3&program=truthdemo&source=[\w-]+&task=[\w-]+&inputs=[\w-]+&outputs=[\w-]+$/);
        assert.deepEqual(exerciseOf(await linkedSource(url.hash)), exercise);
    });

    it('carry a hand-in: the exercise with the pupil\'s program', async () => {
        const url = linkTo('https://school.example/', exerciseParts(exercise, 'int main() {}\n', true));
        assert.match(url.hash, /&handin=1$/);
        assert.deepEqual(exerciseOf(await linkedSource(url.hash)),
            { ...exercise, source: 'int main() {}\n', handedIn: true });
    });

    it('carry the C++ standard that the exercise, or its hand-in, is compiled in', async () => {
        for (const handedIn of [false, true]) {
            const url = linkTo('https://school.example/', exerciseParts(exercise, SOURCE, handedIn, '20'));
            assert.deepEqual(exerciseOf(await linkedSource(url.hash)), { ...exercise, handedIn, std: '20' });
        }
    });

    it('carry a worksheet, a list of its exercises\' links, which has no program of its own', async () => {
        const sheet = ['v=2&program=arithdemo&source=x', 'v=2&program=maskdemo&source=y&task=z'];
        const url = linkTo('https://school.example/', { sheet });
        assert.match(url.hash, /^#v=3&sheet=[\w-]+$/);
        assert.deepEqual(await linkedSource(url.hash), { program: '', source: null, input: '', sheet });
    });

    // A list is the JSON of an array of texts, deflated.
    const list = (value) => deflateRawSync(JSON.stringify(value)).toString('base64url');
    const damaged = [
        ['is no JSON', deflateRawSync('["a",').toString('base64url')],
        ['is no list', list({ 0: 'a' })],
        ['holds other than texts', list(['a', 1])],
    ];
    for (const [what, written] of damaged) {
        it(`refuse a link whose list ${what}`, async () => {
            const url = linkTo('https://school.example/', { program: 'arithdemo', source: SOURCE });
            assert.deepEqual(await linkedSource(`${url.hash}&inputs=${written}&outputs=${list(['a'])}`),
                { program: 'arithdemo', source: null, input: '', tooLarge: false });
        });
    }
});

// A link to a changed lesson program leaves out what the lesson's source
// has: its source is deflated against the lesson's, which the page that
// opens it has too.
describe('a link to a changed lesson program', () => {
    const lessonOf = (name) => readFileSync(new URL(`../../${name}/${name}.cpp`, import.meta.url), 'utf8');
    const sourcePart = (url) => new URLSearchParams(url.hash.slice(1)).get('source');
    // Each case: the program, what was changed, the change, and how long
    // the link's source may be at most, where deflated alone it is some
    // 900 to 1,400 characters.
    const cases = [
        ['arithdemo', 'a number', (text) => text.replace('int a = 15;', 'int a = 16;'), 50],
        ['truthdemo', 'a line added', (text) => text.replace('int main()\n{\n',
            'int main()\n{\n    std::cout << (1 < 2 < 3) << "\\n";\n'), 80],
        ['maskdemo', 'nothing, with an input', (text) => text, 40],
    ];
    for (const [program, what, change, most] of cases) {
        it(`carries ${program} with ${what} changed in ${most} characters or fewer, and back`, async () => {
            const lesson = lessonOf(program);
            const source = change(lesson);
            const url = linkTo('https://school.example/lesson/', { program, source, input: '2\n' }, lesson);
            const carried = sourcePart(url);
            assert.match(carried, /^[\w-]{4}\.[\w-]+$/);
            assert.ok(carried.length <= most, `${carried.length} characters: ${carried}`);
            assert.ok(sourcePart(linkTo('https://school.example/', { program, source })).length > 10 * most);
            assert.deepEqual(await linkedSource(url.hash, async (name) => lessonOf(name)),
                { program, source, input: '2\n' });
        });
    }

    // A program of its own, even one that shares its includes with the
    // lesson's, is not tied to the lesson's source.
    const ownPrograms = [
        ['arithdemo', '// Übung 3: ü ≠ ☃\nauto f = [](auto z) { return z % 7; };\n'],
        ['maskdemo', '#include <iostream>\nint main() { std::cout << (6 & 3) << "\\n"; }\n'],
    ];
    for (const [program, source] of ownPrograms) {
        it(`carries a program that is not ${program}'s changed as a text alone, opened without the lesson`, async () => {
            const url = linkTo('https://school.example/', { program, source }, lessonOf(program));
            assert.match(sourcePart(url), /^[\w-]+$/);
            assert.deepEqual(await linkedSource(url.hash, () => assert.fail('the lesson was asked for')),
                { program, source, input: '' });
        });
    }

    const lesson = lessonOf('arithdemo');
    const changed = lesson.replace('int a = 15;', 'int a = 16;');
    const hash = linkTo('https://school.example/', { program: 'arithdemo', source: changed }, lesson).hash;
    const refusals = [
        ['a lesson that is not this page\'s', hash, async () => lesson.replace('15 + 55', '15 + 56'),
            { otherLesson: true }],
        ['a lesson that could not be loaded', hash, () => Promise.reject(new Error('404')), { noLesson: true }],
        ['a program that the page does not have', hash, () => undefined, { noLesson: true }],
        ['the lesson\'s check but a source cut short', hash.slice(0, -8), async () => lesson, {}],
        ['a source that inflates past 256 KiB with the lesson', linkTo('https://school.example/',
            { program: 'arithdemo', source: `${lesson}${'x'.repeat(256 * 1024)}` }, lesson).hash, async () => lesson,
        { tooLarge: true }],
    ];
    for (const [what, link, lessonGiven, why] of refusals) {
        it(`is refused for ${what}`, async () => {
            assert.deepEqual(await linkedSource(link, lessonGiven),
                { program: 'arithdemo', source: null, input: '', tooLarge: false, ...why });
        });
    }
});

describe('linkRefusal', () => {
    // Link makes no link that opening it would refuse.
    const cases = [
        ['a source of 256 KiB', 'x'.repeat(256 * 1024), '', null],
        ['a source a byte past 256 KiB, in a two-byte character', `${'x'.repeat(256 * 1024 - 1)}é`, '', 'tooLarge'],
        ['an input past 256 KiB', 'int main() {}', '\n'.repeat(256 * 1024 + 1), 'tooLarge'],
    ];
    it('refuses a link of an exercise whose expected outputs, together, are past 256 KiB', async () => {
        const outputs = ['x'.repeat(128 * 1024), 'y'.repeat(128 * 1024)];
        const parts = { program: 'arithdemo', source: SOURCE, inputs: ['', ''], outputs };
        assert.equal(linkRefusal(parts), 'tooLarge');
        assert.equal((await linkedSource((linkTo('https://school.example/', parts)).hash)).tooLarge, true);
        assert.equal(linkRefusal({ ...parts, outputs: [outputs[0], 'y'] }), null);
    });
    for (const [what, source, input, refusal] of cases) {
        it(`${refusal ? 'refuses' : 'makes'} a link of ${what}`, async () => {
            assert.equal(linkRefusal({ source, input }), refusal);
            if (refusal) {
                const url = linkTo('https://school.example/', { program: 'arithdemo', source, input });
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
