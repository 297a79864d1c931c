// web/share-view.js's copy of a link (copyText): it must write the
// clipboard before it returns, within the click, as WebKit asks; with the
// copy command where there is no navigator.clipboard (a plain http
// address) or where the clipboard refuses; and say whether it copied.
// Stand-ins take the browser's clipboard and document.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { copyText } from '../../web/share-view.js';

const LINK = 'http://school.example/#v=3&program=arithdemo&source=UHmA.G22CDIEmiNloE2S0CTLaBBltgow2QUabIMOuCQIA';

// A clipboard that takes a text or refuses it (the promise rejects) or
// throws at once; what it was given goes into `done`.
function clipboard(answer, done) {
    return {
        writeText(text) {
            done.push(['clipboard', text]);
            if (answer === 'throws') {
                throw new TypeError('not allowed');
            }
            return answer === 'takes' ? Promise.resolve() : Promise.reject(new Error('NotAllowedError'));
        },
    };
}

// A document whose copy command copies what its copy handlers put, or
// is refused; what the page did goes into `done`.
function page(allowed, done) {
    const handlers = new Set();
    const button = { focus: () => done.push(['focus', 'Link']) };
    const doc = {
        activeElement: button,
        body: { append: (node) => done.push(['in the page', node.value]) },
        createElement: () => ({
            setAttribute() {},
            focus() {
                doc.activeElement = this;
            },
            select() {
                done.push(['selected', this.value]);
            },
            remove() {
                done.push(['removed']);
            },
        }),
        addEventListener: (type, handler) => type === 'copy' && handlers.add(handler),
        removeEventListener: (type, handler) => handlers.delete(handler),
        execCommand(command) {
            if (!allowed) {
                return false;
            }
            const event = { clipboardData: { setData: (type, text) => done.push(['copied', type, text]) },
                preventDefault() {} };
            handlers.forEach((handler) => handler(event));
            return command === 'copy';
        },
    };
    return doc;
}

const byCommand = [['in the page', LINK], ['selected', LINK], ['copied', 'text/plain', LINK], ['removed'],
    ['focus', 'Link']];

describe('copyText', () => {
    // Each case: the browser, its clipboard (none, one that takes the
    // text, refuses it or throws), whether its copy command is allowed,
    // what must be done before copyText returns, what in all, and
    // whether it copied.
    const cases = [
        ['with a clipboard (https)', 'takes', true, [['clipboard', LINK]], [['clipboard', LINK]], true],
        ['without one (plain http)', null, true, byCommand, byCommand, true],
        ['without one and the command refused', null, false, [['in the page', LINK], ['selected', LINK], ['removed'],
            ['focus', 'Link']], [['in the page', LINK], ['selected', LINK], ['removed'], ['focus', 'Link']], false],
        ['whose clipboard refuses', 'refuses', true, [['clipboard', LINK]], [['clipboard', LINK], ...byCommand], true],
        ['whose clipboard throws', 'throws', true, [['clipboard', LINK], ...byCommand],
            [['clipboard', LINK], ...byCommand], true],
    ];
    for (const [what, answer, allowed, atOnce, inAll, copied] of cases) {
        it(`copies a link, beginning within the click, in a browser ${what}`, async () => {
            const done = [];
            const copying = copyText(LINK, { clipboard: answer && clipboard(answer, done), doc: page(allowed, done) });
            assert.deepEqual(done, atOnce);
            assert.equal(await copying, copied);
            assert.deepEqual(done, inAll);
        });
    }
});
