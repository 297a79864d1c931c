// The browser checks' comparisons of what the page shows of a run with
// what the run wrote (tests/browser/compare.mjs): each fault that they are
// there for is found, and a run shown as it is passes.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { outputFault, shownFaults } from '../browser/compare.mjs';
import { words } from '../../web/messages.js';

// What driver.mjs's shown() reads of a run that wrote `stdout` and
// `stderr` and ended with `status`, as the page shows it: a line for each
// line, the note on a last line without a line end.
function asShown(stdout, { stderr = '', status = 0 } = {}) {
    const texts = stdout === '' ? [] : stdout.replace(/\n$/, '').split('\n');
    return {
        output: stdout,
        stderr: stderr === '' ? null : stderr,
        status: words('exitStatus', { status }),
        problems: [],
        lines: texts.map((text, n) => ({
            text, note: n === texts.length - 1 && !stdout.endsWith('\n') ? 'no line end' : null,
        })),
    };
}

const RUN = '15 + 55 = 70\n3.91667\n';

describe('what the page shows of a run', () => {
    it('passes a run shown as it is, with and without a last line end, and an empty one', () => {
        for (const stdout of [RUN, 'a\nb', '']) {
            assert.deepEqual(shownFaults('p', asShown(stdout), { stdout: Buffer.from(stdout) }), []);
        }
        assert.deepEqual(shownFaults('p', asShown(RUN, { stderr: 'warned\n', status: 3 }),
            { stdout: RUN, stderr: 'warned\n', status: 3 }), []);
    });

    const cases = [
        ['a wrong byte', asShown('15 + 55 = 71\n3.91667\n'), /output as/],
        ['a missing last line end', asShown('15 + 55 = 70\n3.91667'), /output as.*notes after its lines/s],
        ['an extra line end', asShown(`${RUN}\n`), /output as.*shows 3 lines, not 2/s],
        ['an extra line', asShown(`${RUN}9\n`), /output as.*shows 3 lines, not 2/s],
        ['standard error where none was written', asShown(RUN, { stderr: 'oops\n' }), /standard error as "oops\\n"/],
        ['a wrong exit status', asShown(RUN, { status: 1 }), /exit status shown is "The program finished with exit status 1: .*", not 0/],
        ['no exit status', { ...asShown(RUN), status: null }, /exit status shown is null/],
        ['no output at all', { ...asShown(RUN), output: null }, /output as null/],
        ['a problem reported', { ...asShown(RUN), problems: ['it failed'] }, /reports \["it failed"\]/],
        ['the note on a line that has its line end', {
            ...asShown(RUN), lines: asShown(RUN).lines.map((line) => ({ ...line, note: 'no line end' })),
        }, /notes after its lines/],
        ['a line fewer shown, the bytes all there', { ...asShown(RUN), lines: asShown(RUN).lines.slice(1) },
            /shows 1 lines, not 2/],
    ];
    for (const [what, shown, said] of cases) {
        it(`fails on ${what}`, () => {
            const faults = shownFaults('p', shown, { stdout: Buffer.from(RUN) });
            assert.match(faults.join('\n'), said);
        });
    }

    it('fails on standard error missing or other than written', () => {
        assert.match(shownFaults('p', asShown(RUN), { stdout: RUN, stderr: 'said\n' }).join(), /standard error as null/);
        assert.match(shownFaults('p', asShown(RUN, { stderr: 'other\n' }), { stdout: RUN, stderr: 'said\n' }).join(),
            /standard error as "other\\n"/);
    });
});

describe('an output compared byte for byte', () => {
    const cases = [
        ['the same text', RUN, RUN, false],
        ['the same text in UTF-8', 'ü ⟨U+202E⟩\n', Buffer.from('ü ⟨U+202E⟩\n'), false],
        ['a byte changed', '15 + 55 = 71\n', '15 + 55 = 70\n', true],
        ['a line end missing', 'a', 'a\n', true],
        ['a line end more', 'a\n\n', 'a\n', true],
        ['a carriage return more', 'a\r\n', 'a\n', true],
        ['none shown', null, 'a\n', true],
        ['none shown where none was written', null, '', true],
    ];
    for (const [what, output, bytes, faulty] of cases) {
        it(`${faulty ? 'fails on' : 'passes'} ${what}`, () => {
            assert.equal(outputFault('p', output, bytes) !== null, faulty);
        });
    }
});
