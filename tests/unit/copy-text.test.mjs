// The copy of a link to the clipboard (web/copy-text.js): written within
// the click, before the link is made, where the browser takes a
// ClipboardItem of a promise, as WebKit needs; as text once it is made
// where not; and nothing claimed copied where neither works.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { copyWhenMade } from '../../web/copy-text.js';

// A text that is made only when `finish` is called, as a link is after
// its compression.
function later() {
    let finish;
    const made = new Promise((resolve) => {
        finish = resolve;
    });
    return { made, finish };
}

class Item {
    constructor(types) {
        this.types = types;
    }
}

// A clipboard that notes each call, as it comes, and then refuses
// whatever `refuses` names.
function clipboard(refuses = []) {
    const calls = [];
    const answer = (name) => (refuses.includes(name) ? Promise.reject(new Error('NotAllowed'))
        : Promise.resolve());
    return {
        calls,
        async write(items) {
            calls.push(['write', items]);
            const text = await items[0].types['text/plain'].then((blob) => blob.text());
            calls.push(['wrote', text]);
            return answer('write');
        },
        writeText(text) {
            calls.push(['writeText', text]);
            return answer('writeText');
        },
    };
}

test('a ClipboardItem is written within the click, before its text is made', async () => {
    const board = clipboard();
    const { made, finish } = later();
    const copied = copyWhenMade(board, made, Item);
    assert.deepEqual(board.calls.map(([name]) => name), ['write']);
    finish('https://example.org/#v=2');
    assert.equal(await copied, true);
    assert.deepEqual(board.calls[1], ['wrote', 'https://example.org/#v=2']);
});

test('without a ClipboardItem, or with one refused, the text is written once made', async () => {
    for (const [Kind, refuses, calls] of [
        [undefined, [], ['writeText']],
        [Item, ['write'], ['write', 'wrote', 'writeText']],
    ]) {
        const board = clipboard(refuses);
        const { made, finish } = later();
        const copied = copyWhenMade(board, made, Kind);
        finish('the link');
        assert.equal(await copied, true);
        assert.deepEqual(board.calls.map(([name]) => name), calls);
        assert.deepEqual(board.calls.at(-1), ['writeText', 'the link']);
    }
});

test('nothing is copied without a clipboard, or when every write is refused', async () => {
    assert.equal(await copyWhenMade(undefined, Promise.resolve('the link'), Item), false);
    assert.equal(await copyWhenMade(clipboard(['write', 'writeText']), Promise.resolve('the link'), Item), false);
});
