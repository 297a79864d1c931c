// The lesson page as the checks and the page's benchmark use it, through
// a tab of any engine (tab.mjs): each program's section, its editor's
// buttons and status line, a source put into its editor and run, and what
// the page then shows. The waits compare the states of states.mjs, never
// the words that the page shows with them.

import { words } from '../../web/messages.js';
import { EditorState, RUN_ENDS } from './states.mjs';

export const section = (program) => `[data-program="${program}"]`;

// The program's status line: its state and what it says.
export const editorStatus = (tab, program) => tab.evaluate((css) => {
    const node = document.querySelector(css);
    return { state: node.dataset.state, text: node.textContent };
}, `${section(program)} .editor-status`);

// Presses the program's button `action` (edit, run, stop, reset, link).
export const pressButton = (tab, program, action) => tab.click(`${section(program)} button[data-action="${action}"]`);

// Waits until `fn` returns something true in the page, for as long as
// loading and running the compiler may take.
export const waitLong = (tab, fn, ...args) => tab.waitWithin(120, fn, ...args);

// Waits until the program's editor is in one of `states`.
export const waitState = (tab, program, states) => waitLong(tab, (css, wanted) => wanted.includes(
    document.querySelector(css)?.dataset.state), `${section(program)} .editor-status`, states);

// Presses Edit and waits until the compiler is loaded or cannot be;
// resolves to the status line then.
export async function openEditor(tab, program) {
    await pressButton(tab, program, 'edit');
    await waitState(tab, program, [EditorState.READY, EditorState.UNAVAILABLE]);
    return editorStatus(tab, program);
}

// Opens the program's editor, if it is not open, with `source` in it and
// `input` in its standard input's box, as a learner would type them.
export async function putSource(tab, program, source, input = '') {
    if (!(await tab.evaluate((id) => Boolean(document.getElementById(id)), `${program}-editor`))) {
        await pressButton(tab, program, 'edit');
        await waitLong(tab, (id) => Boolean(document.getElementById(id)), `${program}-editor`);
    }
    await tab.evaluate((id, text, given) => {
        const area = document.getElementById(id);
        area.value = text;
        area.dispatchEvent(new Event('input'));
        document.getElementById(`${id.replace(/-editor$/, '')}-input`).value = given;
    }, `${program}-editor`, source, input);
}

// Puts `source` in the program's editor, with `input`, and runs it;
// resolves to the state that the run ended in, however it ended.
export async function runEdited(tab, program, source, input = '') {
    await putSource(tab, program, source, input);
    await pressButton(tab, program, 'run');
    await waitState(tab, program, RUN_ENDS);
    return (await editorStatus(tab, program)).state;
}

// Each output line with the statements that it is paired with, as text.
export const pairs = (tab, program) => tab.evaluate((css) => [...document.querySelectorAll(`${css} .line`)]
    .map((line) => [line.textContent, (line.getAttribute('aria-describedby') ?? '').split(' ')
        .filter(Boolean).map((id) => document.getElementById(id)?.textContent)]), section(program));

// What the page shows for one program. The output is the text of its
// listing but the note on a line that has no line end; its standard
// error that of the listing under the heading of what it wrote as errors,
// or null.
export function shown(tab, program) {
    return tab.evaluate((name, errorsHeading) => {
        const section = document.querySelector(`[data-program="${name}"]`);
        const listing = section.querySelector('.output pre.listing')?.cloneNode(true);
        listing?.querySelectorAll('.no-line-end').forEach((note) => note.remove());
        const texts = (selector) => [...section.querySelectorAll(selector)]
            .map((node) => node.textContent);
        const stderr = [...section.querySelectorAll('.output h4')]
            .find((heading) => heading.textContent === errorsHeading)?.nextElementSibling;
        return {
            output: listing?.textContent ?? null,
            stderr: stderr?.textContent ?? null,
            status: section.querySelector('.status')?.textContent ?? null,
            problems: texts('.problem'),
            statements: texts('.statement'),
            paired: section.querySelectorAll('[data-pair]').length,
            lines: [...section.querySelectorAll('.line')].map((line) => {
                const after = line.nextSibling;
                return {
                    text: line.textContent,
                    statement: document.getElementById(line.getAttribute('aria-describedby'))
                        ?.textContent ?? null,
                    note: after?.matches?.('.no-line-end') ? after.textContent : null,
                };
            }),
        };
    }, program, words('standardError'));
}
