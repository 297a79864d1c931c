// web/messages.js, the page's one table of words: each key that the
// page's code names is in it, each of its entries is named somewhere (no
// wording is left that nothing shows), and a key that it lacks is an
// error, never an empty sentence.

import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { describe, it } from 'node:test';
import { WORD_KEYS, words } from '../../web/messages.js';

const web = new URL('../../web/', import.meta.url);
const code = readdirSync(web).filter((name) => /\.m?js$/.test(name) && name !== 'messages.js')
    .map((name) => [name, readFileSync(new URL(name, web), 'utf8')]);
// Each key is named in the code as a string of its own, 'key'.
const named = new Set(code.flatMap(([, text]) => [...text.matchAll(/'([a-z]\w*)'/g)].map(([, key]) => key)));
const asked = code.flatMap(([name, text]) => [...text.matchAll(/\bwords(?:Marked|Nodes)?\('(\w+)'/g)]
    .map(([, key]) => [name, key]));

describe('the table of words', () => {
    it('has every key that the code asks words() for', () => {
        assert.ok(asked.length > 0);
        assert.deepEqual(asked.filter(([, key]) => !WORD_KEYS.includes(key)), []);
    });

    it('has no entry that the code never names', () => {
        const inTable = readFileSync(new URL('messages.js', web), 'utf8');
        // An entry that another entry's words take in is named there.
        const within = new Set([...inTable.matchAll(/WORDS\.(\w+)/g)].map(([, key]) => key));
        assert.deepEqual(WORD_KEYS.filter((key) => !named.has(key) && !within.has(key)), []);
    });

    it('refuses a key that it lacks', () => {
        assert.throws(() => words('noSuchWords'), /no words for "noSuchWords"/);
    });

    it('puts the values in, and the marks of control characters where an entry asks for them', () => {
        assert.equal(words('exitStatus', { status: 0 }), 'The program finished.');
        assert.match(words('exitStatus', { status: 3 }), /^The program finished with exit status 3: /);
        assert.match(words('controlsInOutput'), /each is shown as a mark, a carriage return as \u240d, /);
        assert.equal(words('unlikeAPc').includes('`'), false);
    });
});
