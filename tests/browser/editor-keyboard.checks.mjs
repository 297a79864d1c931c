// The editor's checks with the keyboard alone and as a screen reader
// reads it (see editor.checks.mjs, which runs them in its order): each
// action (Edit, a failed compile, a Stop during a compile, a run, a
// program stopped for undefined behaviour, Link, Reset) pressed with the
// keyboard, after which the focus is on a control and never on the page's
// body, and axe-core finds nothing of the kinds that the editor had
// (a listing that scrolls without a Tab stop, a name where the element
// may have none); and, in Chromium, the chosen message's column in sight
// at 200 and 400 % zoom.

import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { putSource, section, waitLong, waitState } from './driver.mjs';
import { beforeReturn, edit, slowSource, undefinedCases } from './editor.cases.mjs';
import { paths, sourceOf } from './expect.mjs';
import { AXE_KINDS, bodySeen, watchBody } from './layout.checks.mjs';
import { check, fail } from './runner.mjs';
import { EditorState, RUN_ENDS } from './states.mjs';

// Puts axe-core into the page, and a watch that notes each time the focus
// is found on the body, once a frame, until the next look at it.
async function watch(tab) {
    const axe = readFileSync(join(paths.modules, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
    await tab.evaluate(axe);
    await watchBody(tab, `${section('arithdemo')} .editor-status`);
}

// Fails when, since the last look, the focus was on the body, when it is
// not on what `focused` (a CSS selector) names, or when axe-core finds
// anything of AXE_KINDS (layout.checks.mjs), or any violation of serious
// or critical impact, with the editor as it is after `what`.
async function lookAfter(tab, what, focused) {
    const onBody = await bodySeen(tab);
    const seen = await tab.evaluate(async (css, kinds) => {
        const { violations, incomplete } = await window.axe.run(document,
            { resultTypes: ['violations', 'incomplete'] });
        const found = (results, how) => results
            .filter(({ id, impact }) => kinds.includes(id)
                || (how === 'violation' && ['serious', 'critical'].includes(impact)))
            .map(({ id, nodes }) => `${how} ${id} at ${nodes.map((node) => node.target.join(' ')).join(', ')}`);
        const active = document.activeElement;
        return {
            focused: active?.matches(css) ?? false,
            active: active && `${active.tagName} ${active.className} ${active.textContent.slice(0, 40)}`,
            axe: [...found(violations, 'violation'), ...found(incomplete, 'needs review')],
        };
    }, focused, AXE_KINDS);
    if (onBody.length > 0) {
        fail(`${what}: the focus was on the page's body, in the states ${[...new Set(onBody)].join(', ')}`);
    }
    if (!seen.focused) {
        fail(`${what}: the focus is on ${JSON.stringify(seen.active)}, not on ${focused}`);
    }
    for (const found of seen.axe) {
        fail(`${what}: axe: ${found}`);
    }
}

const arith = section('arithdemo');
const button = (action) => `${arith} button[data-action="${action}"]`;

// Presses the button `action` of arithdemo with the keyboard: the focus
// put on it, as the Tab key would, and Enter.
async function pressKey(tab, action) {
    await tab.focus(button(action));
    await bodySeen(tab);
    await tab.press('Enter');
}

// Runs `source` in arithdemo with the keyboard, and waits for the end.
async function runByKey(tab, source) {
    await putSource(tab, 'arithdemo', source);
    await pressKey(tab, 'run');
    await waitState(tab, 'arithdemo', RUN_ENDS);
}

// A compile error, then a compile stopped with Stop, pressed with Enter
// where Run left the focus.
async function compileFailedAndStopped(tab) {
    await runByKey(tab, edit(sourceOf('arithdemo'), 'int main()', 'int main() {'));
    await lookAfter(tab, 'a failed compile', `${arith} .diagnostic`);
    await putSource(tab, 'arithdemo', slowSource);
    await pressKey(tab, 'run');
    await waitState(tab, 'arithdemo', [EditorState.COMPILING]);
    await tab.press('Enter');
    await waitState(tab, 'arithdemo', RUN_ENDS);
    const state = await tab.evaluate((css) => document.querySelector(css).dataset.state, `${arith} .editor-status`);
    if (state !== EditorState.STOPPED) {
        fail(`Enter, pressed during a compile where Run left the focus, did not stop it: ${state}`);
    }
    await lookAfter(tab, 'Stop during a compile', button('run'));
}

// A run that writes a line wider than its pane to standard output and to
// standard error; Edit then, with the output unpaired beside the editor;
// a program stopped for undefined behaviour.
async function ranStoppedAndEdited(tab) {
    const wide = 'x'.repeat(400);
    await runByKey(tab, '#include <iostream>\nint main() {\n'
        + `    std::cout << "${wide}\\n";\n    std::cerr << "${wide}\\n";\n}\n`);
    await lookAfter(tab, 'a run', button('edit'));
    await pressKey(tab, 'edit');
    await waitLong(tab, (id) => document.activeElement?.id === id, 'arithdemo-editor');
    await lookAfter(tab, 'Edit after a run', '#arithdemo-editor');
    const [undefinedCase] = undefinedCases;
    await runByKey(tab, beforeReturn(sourceOf('arithdemo'), undefinedCase.code));
    await lookAfter(tab, 'a program stopped for undefined behaviour', `${arith} .diagnostic`);
}

// Link, whose link is a Tab stop in every engine, and Reset.
async function linkedAndReset(tab) {
    await pressKey(tab, 'link');
    await waitState(tab, 'arithdemo', [EditorState.LINK]);
    const link = await tab.evaluate((css) => {
        const node = document.querySelector(css);
        return node && { href: Boolean(node.href), tabIndex: node.getAttribute('tabindex') };
    }, `${arith} .editor-link a`);
    if (!link?.href || link.tabIndex !== '0') {
        fail(`the link that Link shows is ${JSON.stringify(link)}, not a link with a tabindex`);
    }
    await lookAfter(tab, 'Link', button('link'));
    await pressKey(tab, 'reset');
    await waitState(tab, 'arithdemo', [EditorState.RESET]);
    await lookAfter(tab, 'Reset', button('edit'));
}

// In Chromium at 200 and 400 % zoom (a window of 1280 × 900 pixels as
// the page sees it then), choosing a message whose column is far to the
// right of a long line brings that column into the text's sight: where
// the text, a font measured by the page, puts the caret's column is
// within what the text shows of its line, and within the window.
async function chosenColumnInSight(tab) {
    const source = `int main() {\n    int ${'long_name_'.repeat(12)} = undeclared;\n}\n`;
    for (const zoom of [2, 4]) {
        await tab.setViewport(1280 / zoom, 900 / zoom);
        await runByKey(tab, source);
        await tab.click(`${arith} .diagnostic`);
        const seen = await tab.evaluate(() => {
            const area = document.getElementById('arithdemo-editor');
            const style = getComputedStyle(area);
            const line = area.value.slice(area.value.lastIndexOf('\n', area.selectionStart - 1) + 1,
                area.selectionStart);
            const probe = document.createElement('span');
            probe.style.font = style.font;
            probe.style.whiteSpace = 'pre';
            probe.textContent = line;
            document.body.append(probe);
            const x = parseFloat(style.paddingLeft) + probe.getBoundingClientRect().width;
            probe.remove();
            const onPage = area.getBoundingClientRect().left + x - area.scrollLeft;
            return { column: line.length + 1, x, scrollLeft: area.scrollLeft, width: area.clientWidth,
                onPage, window: window.innerWidth };
        });
        if (seen.x < seen.scrollLeft || seen.x > seen.scrollLeft + seen.width
            || seen.onPage < 0 || seen.onPage > seen.window) {
            fail(`at ${zoom * 100} % zoom the chosen column is out of sight: ${JSON.stringify(seen)}`);
        }
    }
    await tab.setViewport(1280, 900);
    await pressKey(tab, 'reset');
    await waitState(tab, 'arithdemo', [EditorState.RESET]);
}

// The checks of this file, in arithdemo, whose editor they leave closed
// and its lesson shown.
export async function keyboard(engine, tab) {
    await watch(tab);
    await check('keyboard: a failed compile, and Stop during a compile', () => compileFailedAndStopped(tab));
    await check('keyboard: a run, Edit, undefined behaviour', () => ranStoppedAndEdited(tab));
    await check('keyboard: Link and Reset', () => linkedAndReset(tab));
    if (engine.name === 'chromium') {
        await check('keyboard: the chosen column in sight at 200 and 400 % zoom', () => chosenColumnInSight(tab));
    }
}
