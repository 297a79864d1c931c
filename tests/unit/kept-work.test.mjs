// web/kept-work.js, with a stand-in for the browser's localStorage: what
// is kept, and for which program and page address; a store that refuses,
// told once, with the page going on; what a link over the editor's text
// does; and Reset's undo.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { KeptWork, isChanged, linkOver } from '../../web/kept-work.js';

// localStorage's calls on a Map, which `refuse` makes throw: 'all' every
// call (storage turned off), 'writes' setItem alone (a full disk, an old
// Safari's private window).
function standIn(refuse = null) {
    const items = new Map();
    const refused = () => {
        throw new DOMException('refused', 'QuotaExceededError');
    };
    return {
        items,
        getItem: (key) => (refuse === 'all' ? refused() : items.get(key) ?? null),
        setItem: (key, value) => (refuse ? refused() : items.set(key, String(value))),
        removeItem: (key) => (refuse === 'all' ? refused() : items.delete(key)),
    };
}

const LESSON = 'int main() {}\n';
const work = (source, input = '') => ({ source, input });

describe('the work kept', () => {
    it('comes back for its program and page address alone, as the page was left', () => {
        const store = standIn();
        const page = new KeptWork(() => store, '/lesson/');
        page.program('arithdemo').keep(work('int main() { return 1; }\n', '3\n'), LESSON);
        page.program('maskdemo').keep(work(LESSON, 'only input\n'), LESSON);
        const again = new KeptWork(() => store, '/lesson/');
        assert.deepEqual(again.program('arithdemo').read(),
            { source: 'int main() { return 1; }\n', input: '3\n', brought: false });
        assert.deepEqual(again.program('maskdemo').read(), { source: LESSON, input: 'only input\n', brought: false });
        assert.equal(again.program('truthdemo').read(), null);
        // With the C++ standard that it is compiled in.
        page.program('truthdemo').keep({ ...work('int main() { return 2; }\n'), std: '20' }, LESSON);
        assert.deepEqual(again.program('truthdemo').read(),
            { source: 'int main() { return 2; }\n', input: '', brought: false, std: '20' });
        // Another copy of the page on the same site keeps its own.
        assert.equal(new KeptWork(() => store, '/lesson/index.html').program('arithdemo').read(), null);
        assert.equal(new KeptWork(() => store, '/').program('arithdemo').read(), null);
    });

    it('is forgotten when the lesson\'s is back, and when asked, for this page alone', () => {
        const store = standIn();
        const page = new KeptWork(() => store, '/');
        const other = new KeptWork(() => store, '/other/');
        page.program('arithdemo').keep(work('changed'), LESSON);
        page.program('arithdemo').keep(work(LESSON), LESSON);
        assert.equal(page.program('arithdemo').read(), null);
        page.program('arithdemo').keep(work('changed'), LESSON);
        page.program('maskdemo').keep(work('changed too'), LESSON);
        other.program('arithdemo').keep(work('elsewhere'), LESSON);
        page.program('maskdemo').forgetAll();
        assert.deepEqual([page.program('arithdemo').read(), page.program('maskdemo').read()], [null, null]);
        assert.equal(other.program('arithdemo').read().source, 'elsewhere');
    });

    it('says whether it is as a link brought it, unchanged', () => {
        const store = standIn();
        const program = new KeptWork(() => store, '/').program('arithdemo');
        const brought = work('from a link', 'a\rb\n');
        program.keep(brought, LESSON, brought);
        assert.equal(program.read().brought, true);
        program.keep(work('from a link, changed', 'a\rb\n'), LESSON, brought);
        assert.equal(program.read().brought, false);
    });

    // What another page of the origin, or another version of this one, may
    // have left under the key.
    for (const [what, text] of [['not JSON', '{'], ['of another form', '{"form":2,"source":"","input":""}'],
        ['without its input', '{"form":1,"source":"x"}'], ['null', 'null']]) {
        it(`reads as nothing when what is stored is ${what}`, () => {
            const store = standIn();
            store.setItem('operator-demos:kept:arithdemo:/', text);
            assert.equal(new KeptWork(() => store, '/').program('arithdemo').read(), null);
        });
    }

    it('counts any work as changed while the lesson\'s source is not known', () => {
        assert.deepEqual([isChanged(null, LESSON), isChanged(work(LESSON), LESSON), isChanged(work(LESSON), null),
            isChanged(work(LESSON, '\n'), LESSON)], [false, false, true, true]);
    });
});

describe('a store that refuses', () => {
    const refusals = [
        ['turned off, which throws as it is had', () => {
            throw new DOMException('denied', 'SecurityError');
        }],
        ['refusing every call', () => standIn('all')],
        ['refusing writes', () => standIn('writes')],
    ];
    for (const [what, storage] of refusals) {
        it(`${what}, keeps nothing, throws nothing and is told once, even to one who asks later`, () => {
            const page = new KeptWork(storage, '/');
            const told = [];
            page.program('arithdemo').whenRefused(() => told.push('early'));
            const program = page.program('arithdemo');
            program.keep(work('changed'), LESSON);
            program.keep(work('changed again'), LESSON);
            assert.equal(program.read(), null);
            program.forget();
            page.whenRefused(() => told.push('late'));
            assert.deepEqual(told, ['early', 'late']);
        });
    }

    it('refusing once the page has begun is told then, and only then', () => {
        const store = standIn();
        const page = new KeptWork(() => store, '/');
        const told = [];
        page.whenRefused(() => told.push('refused'));
        page.program('arithdemo').keep(work('fits'), LESSON);
        assert.deepEqual(told, []);
        store.setItem = () => {
            throw new DOMException('full', 'QuotaExceededError');
        };
        page.program('arithdemo').keep(work('does not fit'), LESSON);
        page.program('maskdemo').keep(work('nor this'), LESSON);
        assert.deepEqual(told, ['refused']);
    });
});

describe('linkOver', () => {
    const mine = work('mine', '1\n');
    const theLink = work('the link\'s', '2\n');
    // [the editor holds, the last link brought, what it does]
    const cases = [
        ['the lesson, unopened', null, null, 'open'],
        ['the lesson, in the box', work(LESSON), null, 'open'],
        ['the link\'s own version', theLink, null, 'open'],
        ['what an earlier link brought, unchanged', work('earlier'), work('earlier'), 'open'],
        ['the learner\'s changes', mine, null, 'ask'],
        ['an earlier link\'s version, changed', mine, work('earlier'), 'ask'],
        ['the lesson\'s source with an input typed', work(LESSON, 'typed\n'), null, 'ask'],
        ['the link\'s source with another input', work('the link\'s', '3\n'), null, 'ask'],
    ];
    for (const [holds, current, brought, does] of cases) {
        it(`${does === 'ask' ? 'asks' : 'opens'} over ${holds}`, () => {
            assert.equal(linkOver(current, theLink, { lesson: LESSON, brought }), does);
        });
    }

    it('asks over any text when the lesson\'s source could not be loaded', () => {
        assert.equal(linkOver(work(LESSON), theLink, { lesson: null }), 'ask');
        assert.equal(linkOver(null, theLink, { lesson: null }), 'open');
    });
});

describe('undo', () => {
    it('brings back the work that Reset replaced, once, and keeps it again', () => {
        const store = standIn();
        const program = new KeptWork(() => store, '/').program('arithdemo');
        program.keep(work('mine', '1\n'), LESSON);
        assert.equal(program.replace(work('mine', '1\n'), LESSON), true);
        program.keep(null, LESSON);
        assert.equal(program.read(), null);
        assert.deepEqual(program.undo(LESSON), work('mine', '1\n'));
        assert.equal(program.read().source, 'mine');
        assert.equal(program.undo(LESSON), null);
    });

    it('has nothing to bring back for the lesson\'s, or once the learner has gone on', () => {
        const program = new KeptWork(() => standIn(), '/').program('arithdemo');
        assert.equal(program.replace(work(LESSON), LESSON), false);
        assert.equal(program.undo(LESSON), null);
        program.replace(work('mine'), LESSON);
        program.dropUndo();
        assert.equal(program.undo(LESSON), null);
    });
});
