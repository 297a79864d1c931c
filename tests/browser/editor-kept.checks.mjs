// The editor's checks of the work kept in the browser (see
// editor.checks.mjs, which runs them last in its tab): a changed source
// and input typed and the page loaded again at once, which must bring
// them back; Reset and its undo; and the link that Link made, clicked
// after more typing and come back to with Back, which must ask before it
// replaces what was typed, each answer doing what it says; and the
// note's button that forgets what is kept, after which a reload brings
// nothing back.

import { editorStatus, pressButton, putSource, section, waitLong, waitState } from './driver.mjs';
import { edit } from './editor.cases.mjs';
import { sourceOf } from './expect.mjs';
import { check, fail } from './runner.mjs';
import { EditorState } from './states.mjs';

const PROGRAM = 'arithdemo';
const mine = edit(sourceOf(PROGRAM), 'int a = 15;', 'int a = 17; // kept');
const typedSince = edit(mine, '// kept', '// typed after the link');
const INPUT = 'kept input\n';

// The editor's text and input, the status line's state, whether the
// question and the undo are there, and where the focus is.
const editorNow = (tab) => tab.evaluate((css) => {
    const node = document.querySelector(css);
    const focused = document.activeElement;
    return {
        state: node.querySelector('.editor-status').dataset.state,
        text: node.querySelector('textarea.editor-text:not(.editor-input)')?.value ?? null,
        input: node.querySelector('.editor-input')?.value ?? null,
        asked: node.querySelector('.editor-ask')?.getAttribute('aria-labelledby') ?? null,
        undo: Boolean(node.querySelector('.editor-undo button')),
        focus: focused === document.body ? 'body' : (focused.closest('.editor-ask') && 'question')
            || (focused.classList.contains('editor-text') && 'text') || focused.tagName,
    };
}, section(PROGRAM));

function expectNow(what, now, want) {
    const differ = Object.entries(want).filter(([key, value]) => now[key] !== value);
    if (differ.length > 0) {
        fail(`${what}: ${differ.map(([key, value]) => `${key} ${JSON.stringify(now[key])}, `
            + `not ${JSON.stringify(value)}`).join('; ')}`);
    }
}

// Typed, as keys do, and the page loaded again at once, before the
// moment after typing when the editor keeps it: the page keeps it as it
// is left. Edit then opens it, with its input. The address is the page's
// own, without the link of the checks before.
async function keptOverAReload(tab, origin) {
    await putSource(tab, PROGRAM, mine);
    await tab.evaluate((id, input) => {
        const area = document.getElementById(id);
        area.value = input;
        area.dispatchEvent(new Event('input'));
        window.before = true;
        history.replaceState(null, '', window.location.pathname);
        window.location.reload();
    }, `${PROGRAM}-input`, INPUT).catch(() => {});
    await tab.waitFor((done) => !window.before && document.body.dataset.state === done, 'done');
    const told = await editorStatus(tab, PROGRAM);
    if (told.state !== EditorState.KEPT || !told.text.includes('kept in this browser')) {
        fail(`loaded again, ${PROGRAM} says ${JSON.stringify(told)}`);
    }
    await pressButton(tab, PROGRAM, 'edit');
    await waitState(tab, PROGRAM, [EditorState.READY]);
    expectNow(`Edit after the page was loaded again at ${origin}`, await editorNow(tab),
        { text: mine, input: INPUT });
}

// Reset, and its undo under the status line, which brings back the text
// and input in the editor, the focus in the text.
async function resetUndone(tab) {
    await pressButton(tab, PROGRAM, 'reset');
    await waitState(tab, PROGRAM, [EditorState.RESET]);
    expectNow('after Reset', await editorNow(tab), { text: null, undo: true });
    const told = (await editorStatus(tab, PROGRAM)).text;
    if (!told.includes('under this line brings your changes back')) {
        fail(`after Reset, the status line says ${JSON.stringify(told)}`);
    }
    await tab.click(`${section(PROGRAM)} .editor-undo button`);
    await waitState(tab, PROGRAM, [EditorState.KEPT]);
    expectNow('Reset undone', await editorNow(tab), { text: mine, input: INPUT, undo: false, focus: 'text' });
}

// Waits for the editor to leave `from` for a state that a link or an
// answer to its question leads to, and checks it as `want`; returns
// whether it is the state wanted, so that a check stops at a wrong one
// instead of waiting for what can no longer come.
async function answered(tab, what, from, want) {
    const states = [EditorState.ASKING, EditorState.LINKED, EditorState.KEPT].filter((state) => state !== from);
    await waitState(tab, PROGRAM, states);
    const now = await editorNow(tab);
    expectNow(what, now, want);
    return now.state === want.state;
}

// The link that Link made, clicked after more typing, asks: the text
// stays, and "Keep my changes" keeps it. A skip elsewhere and Back to the
// link's address ask again, and "Open the link's version" opens it, with
// an undo that brings the typing back.
async function linkAsksFirst(tab) {
    const { ASKING, LINKED, KEPT } = EditorState;
    await pressButton(tab, PROGRAM, 'link');
    await waitState(tab, PROGRAM, [EditorState.LINK]);
    await putSource(tab, PROGRAM, typedSince, INPUT);
    const question = `${section(PROGRAM)} .editor-ask`;
    await tab.click(`${section(PROGRAM)} .editor-link a`);
    if (!await answered(tab, 'the link that Link made, clicked after more typing', EditorState.LINK,
        { state: ASKING, text: typedSince, input: INPUT, asked: `${PROGRAM}-ask`, focus: 'question' })) {
        return;
    }
    await tab.click(`${question} button:nth-of-type(1)`);
    if (!await answered(tab, '"Keep my changes"', ASKING,
        { state: KEPT, text: typedSince, asked: null, focus: 'text' })) {
        return;
    }
    await tab.evaluate(() => {
        window.location.hash = '#elsewhere';
    });
    await tab.waitFor(() => window.location.hash === '#elsewhere');
    await tab.evaluate(() => history.back());
    if (!await answered(tab, 'Back to the link\'s address', KEPT,
        { state: ASKING, text: typedSince, focus: 'question' })) {
        return;
    }
    await tab.click(`${question} button:nth-of-type(2)`);
    if (!await answered(tab, '"Open the link\'s version"', ASKING,
        { state: LINKED, text: mine, input: INPUT, asked: null, undo: true, focus: 'text' })) {
        return;
    }
    await tab.click(`${section(PROGRAM)} .editor-undo button`);
    await waitLong(tab, (css) => !document.querySelector(css), `${section(PROGRAM)} .editor-undo`);
    expectNow('the link\'s version undone', await editorNow(tab),
        { state: KEPT, text: typedSince, focus: 'text' });
}

// The note under the editor says where the work is kept, and its button
// forgets it: loaded again, at its own address without the link, the
// page has nothing of it.
async function forgottenOnRequest(tab) {
    const note = await tab.evaluate((css) => document.querySelector(css)?.textContent,
        `${section(PROGRAM)} .editor-kept`);
    if (!note?.includes('kept in this browser alone')) {
        fail(`the note under the editor says ${JSON.stringify(note)}`);
    }
    await tab.click(`${section(PROGRAM)} .editor-forget`);
    await tab.evaluate(() => {
        window.before = true;
        history.replaceState(null, '', window.location.pathname);
        window.location.reload();
    }).catch(() => {});
    await tab.waitFor((done) => !window.before && document.body.dataset.state === done, 'done');
    const told = await editorStatus(tab, PROGRAM);
    if (told.state !== undefined) {
        fail(`forgotten and loaded again, ${PROGRAM} says ${JSON.stringify(told)}`);
    }
}

// The checks of the work kept, in `tab` open at `origin`.
export async function kept(tab, origin) {
    await check('a source and input typed come back when the page is loaded again', () => keptOverAReload(tab, origin));
    await check('Reset undone brings back the source and input', () => resetUndone(tab));
    await check('a link over typed text asks first, and each answer does what it says', () => linkAsksFirst(tab));
    await check('the note\'s button forgets what is kept', () => forgottenOnRequest(tab));
}
