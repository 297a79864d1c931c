// The editor's keys, pressed as a learner presses them (see
// editor.checks.mjs, which runs this in its order, with arithdemo's
// editor open): Enter keeps the indent, Tab indents and Shift+Tab takes it
// back, each of which Undo takes back; Escape then Tab leaves the text;
// Ctrl+Enter runs the program. Meanwhile the text's label and the
// source's heading name it as the learner's changed program (from the
// start when the editor opens again on one), and as the lesson's again
// once it is that.

import { words } from '../../web/messages.js';
import { editorStatus, pairs, putSource, section, waitState } from './driver.mjs';
import { sourceOf } from './expect.mjs';
import { check, fail } from './runner.mjs';
import { EditorState, RUN_ENDS } from './states.mjs';

const AREA = 'arithdemo-editor';

// The text, its caret, what has the focus, the text's label and the
// source's heading.
const seen = (tab) => tab.evaluate((id, css) => {
    const area = document.getElementById(id);
    const heading = document.querySelector(`${css} .source h3`);
    return {
        text: area.value,
        caret: [area.selectionStart, area.selectionEnd],
        focused: document.activeElement?.id,
        label: area.labels[0]?.textContent,
        heading: heading.textContent,
        linked: heading.querySelectorAll('a').length > 0,
    };
}, AREA, section('arithdemo'));

// The lesson's source with the caret at the end of its first indented
// line, the focus in the text.
async function caretAtAnIndentedLine(tab, lesson) {
    await putSource(tab, 'arithdemo', lesson);
    const at = lesson.indexOf('\n', lesson.indexOf('\n    ') + 1);
    await tab.evaluate((id, offset) => {
        const area = document.getElementById(id);
        area.focus();
        area.setSelectionRange(offset, offset);
    }, AREA, at);
    return at;
}

// Enter, Tab and Shift+Tab, each what it must make of the text and its
// caret, from the lesson's source with the caret at `at`; then Undo, as
// the browser's own, takes each back.
async function keysIndent(tab, lesson, at) {
    const indent = '\n    ';
    const wanted = (added) => ({ text: lesson.slice(0, at) + added + lesson.slice(at),
        caret: [at + added.length, at + added.length] });
    const steps = [
        ['Enter', [], wanted(indent)],
        ['Tab', [], wanted(`${indent}    `)],
        ['Tab', ['Shift'], wanted(indent)],
    ];
    for (const [key, held, want] of steps) {
        await tab.press(key, held);
        const now = await seen(tab);
        if (now.text !== want.text || now.caret.join() !== want.caret.join() || now.focused !== AREA) {
            fail(`${[...held, key].join('+')} made the text ${JSON.stringify(now.text.slice(at - 10, at + 20))}, `
                + `the caret ${now.caret}, the focus on ${now.focused}`);
        }
        if (now.label !== words('changedFile', { file: 'arithdemo.cpp' })
            || now.heading !== words('changedSourceHeading', { file: 'arithdemo.cpp' })) {
            fail(`the changed text is labelled ${JSON.stringify(now.label)} under ${JSON.stringify(now.heading)}`);
        }
    }
    const undone = await tab.evaluate((id) => {
        for (let n = 0; n < 3; n++) {
            document.execCommand('undo');
        }
        return document.getElementById(id).value;
    }, AREA);
    if (undone !== lesson) {
        fail('Undo, three times, did not bring back the text before Enter, Tab and Shift+Tab');
    }
    const back = await seen(tab);
    if (back.label !== 'arithdemo.cpp' || !back.linked) {
        fail(`the lesson's text again is labelled ${JSON.stringify(back.label)}, its heading `
            + `${JSON.stringify(back.heading)}${back.linked ? '' : ' without its link'}`);
    }
}

// Escape and then Tab leave the text, changed in nothing, for the next
// field; the help before the text says so, and is its description.
async function escapeThenTabLeaves(tab, lesson) {
    await tab.press('Escape');
    await tab.press('Tab');
    const left = await seen(tab);
    const help = await tab.evaluate((id) => document.getElementById(id).getAttribute('aria-describedby')
        .split(' ').map((described) => document.getElementById(described)?.textContent).join(' '), AREA);
    if (left.focused !== 'arithdemo-input' || left.text !== lesson || !help.includes('Escape and then Tab')) {
        fail(`Escape then Tab left the focus on ${left.focused}, the text ${left.text === lesson ? 'as it was'
            : 'changed'}; the text is described as ${JSON.stringify(help)}`);
    }
}

// Ctrl+Enter in the text runs it, as Run says on it, to its output.
async function controlEnterRuns(tab, lesson) {
    const run = await tab.evaluate((css) => document.querySelector(css).textContent,
        `${section('arithdemo')} button[data-action="run"]`);
    await putSource(tab, 'arithdemo', `${lesson}// run by its key\n`);
    await tab.focus(`#${AREA}`);
    // A run that began changes the status line at once: without one,
    // the check ends here rather than wait for a run's end.
    await tab.evaluate((css) => {
        window.keyRan = false;
        window.keyRun = new MutationObserver(() => {
            window.keyRan = true;
        });
        window.keyRun.observe(document.querySelector(css), { attributes: true, childList: true });
    }, `${section('arithdemo')} .editor-status`);
    await tab.press('Enter', ['Control']);
    const began = await tab.waitFor(() => window.keyRan).catch(() => false);
    await tab.evaluate(() => window.keyRun.disconnect());
    if (!began) {
        fail(`Ctrl+Enter in the text, with Run saying ${JSON.stringify(run)}, began no run`);
        return;
    }
    await waitState(tab, 'arithdemo', RUN_ENDS);
    const ended = (await editorStatus(tab, 'arithdemo')).state;
    const first = (await pairs(tab, 'arithdemo'))[0]?.[0];
    if (!run.includes('Ctrl+Enter') || ended !== EditorState.DONE || first !== '15 + 55 = 70') {
        fail(`Ctrl+Enter, with Run saying ${JSON.stringify(run)}, ended ${ended}, its output first ${first}`);
    }
}

// The editor opened again after a changed program's run (as the check
// before this one leaves it) names the text as changed from the start.
async function reopenedNamedAsChanged(tab, lesson) {
    const now = await seen(tab);
    if (now.text === lesson || now.label !== words('changedFile', { file: 'arithdemo.cpp' })) {
        fail(`the editor opened again on ${now.text === lesson ? 'the lesson\'s text' : 'a changed text'}, `
            + `labelled ${JSON.stringify(now.label)} under ${JSON.stringify(now.heading)}`);
    }
}

export async function keys(tab) {
    const lesson = sourceOf('arithdemo');
    let at;
    await check('a changed program opened again is named as changed', () => reopenedNamedAsChanged(tab, lesson));
    await check('Enter keeps the indent, Tab and Shift+Tab indent, the text named as changed', async () => {
        at = await caretAtAnIndentedLine(tab, lesson);
        await keysIndent(tab, lesson, at);
    });
    await check('Escape then Tab leaves the text, as its help says', () => escapeThenTabLeaves(tab, lesson));
    await check('Ctrl+Enter runs the program', () => controlEnterRuns(tab, lesson));
}
