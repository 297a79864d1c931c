// What the checks expect of the page, whatever the check: each output the
// expected file's bytes, every line paired with its statement, names that
// tell every focusable element apart, skip links that skip, the light
// where the focus and the pointer are, and no faults. Each expectation
// reports what is wrong with fail() and goes on.

import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { outputFault, shownFaults } from './compare.mjs';
import { shown } from './driver.mjs';
import { programs } from './programs.mjs';
import { fail, step } from './runner.mjs';

// The test's command line (see checks.test.mjs): the check and the
// engine, and the folders: SITE, the page as laid out; LESSON, the
// one-file lesson; EXPECTED, the programs' expected outputs; MODULES,
// where "npm ci" ran; OUT, where the screenshots go.
const [check, engine, site, lesson, expectedFolder, modules, out] = process.argv.slice(2);
export const paths = { check, engine, site, lesson, expected: expectedFolder, modules, out };

// A folder of its own in the temporary folder, with a name that a URL
// must escape.
export const scratch = () => mkdtempSync(join(tmpdir(), 'lesson ü #1 '));

export const expected = (program) => readFileSync(join(paths.expected, `${program}.txt`));

// The lesson's source of `program`, as the site has it.
export const sourceOf = (program) => readFileSync(join(paths.site, `${program}.cpp`), 'utf8');

// The text the page shows, in UTF-8, is the bytes of the expected file.
export function expectOutput(program, what, bytes) {
    const fault = outputFault(program, what.output, bytes);
    if (fault) {
        fail(fault);
    }
}

// What the page shows of a run is what it wrote, `stdout` and `stderr`,
// and its exit status, and nothing reported (see compare.mjs).
export function expectShown(program, what, run) {
    shownFaults(program, what, run).forEach((fault) => fail(fault));
}

// The string literals of a statement but its line end "\n", in order.
function labels(statement) {
    return [...statement.matchAll(/"((?:[^"\\]|\\.)*)"/g)]
        .map((match) => match[1])
        .filter((text) => text !== '\\n');
}

// Every line is paired with the statement in the same place among the
// statements, and carries that statement's labels in their order.
export function expectPaired(program, what) {
    if (what.lines.length !== what.statements.length) {
        fail(`${program}: ${what.lines.length} lines, ${what.statements.length} statements`);
        return;
    }
    what.lines.forEach((line, n) => {
        const where = `${program} line ${n + 1}, ${JSON.stringify(line.text)}`;
        if (line.statement !== what.statements[n]) {
            fail(`${where}, is paired with ${JSON.stringify(line.statement)}, `
                + `not statement ${n + 1}, ${JSON.stringify(what.statements[n])}`);
            return;
        }
        let from = 0;
        for (const label of labels(line.statement)) {
            const at = line.text.indexOf(label, from);
            if (at < 0) {
                fail(`${where}, does not carry ${JSON.stringify(label)} of ${line.statement}`);
                return;
            }
            from = at + label.length;
        }
    });
}

// All three programs ran to their end and show their whole output, every
// line paired, exit status 0, no standard error and nothing reported;
// only truthdemo's last line has the note, in the page's text, that it
// has no line end.
export async function expectAllShown(tab) {
    for (const program of programs) {
        const what = await shown(tab, program);
        expectShown(program, what, { stdout: expected(program) });
        expectPaired(program, what);
    }
}

const lit = (tab) => tab.evaluate(() => [...document.querySelectorAll('.lit')]
    .map((node) => node.id).sort().join());

// After each step [what, action, id, pair], the element `id` has the focus
// and the statement and line of `pair` ("maskdemo 4"), and only they, are
// lit on the whole page.
export async function expectSteps(tab, steps) {
    for (const [what, action, id, pair] of steps) {
        step(`checking the light after ${what}`);
        await action();
        const focused = await tab.evaluate(() => document.activeElement.id);
        const [program, n] = pair.split(' ');
        const pairLit = await lit(tab);
        if (focused !== id || pairLit !== `${program}-line-${n},${program}-statement-${n}`) {
            fail(`after ${what}, ${focused || 'nothing'} has the focus and the lit elements are `
                + `${pairLit || 'none'}, not ${id} and ${pair}`);
        }
    }
}

// Everything in a program that can take the focus has an accessible name,
// the one that a screen reader says, with its visible text in it, and no
// two have the same name. Chromium's names are its accessibility tree's;
// the other engines' are computed from the DOM.
export async function expectNames(tab) {
    const squeezed = (text) => text.replace(/\s+/g, ' ').trim();
    for (const program of programs) {
        const names = await tab.accessibleNames(`[data-program="${program}"]`);
        const seen = new Map();
        for (const { id, text, name } of names) {
            const said = squeezed(name);
            if (!said || !said.includes(squeezed(text))) {
                fail(`${id}, which shows ${JSON.stringify(squeezed(text))}, is named ${JSON.stringify(said)}`);
            }
            if (seen.has(said)) {
                fail(`${program}: ${seen.get(said)} and ${id} are both named ${JSON.stringify(said)}`);
            }
            seen.set(said, id);
        }
        if (names.length < 3) {
            fail(`${program}: only ${names.length} elements take the focus`);
        }
    }
}

// From each program's skip link, the Tab key goes on to the link to its
// source; the skip link, followed, sends the Tab key past the program: to
// the first link after it, or out of it when there is none.
export async function expectSkips(tab) {
    for (const program of programs) {
        const section = `[data-program="${program}"]`;
        await tab.focus(`${section} .skip`);
        await tab.press('Tab');
        const next = await tab.evaluate(() => document.activeElement.textContent);
        if (next !== `${program}.cpp`) {
            fail(`the Tab key goes from ${program}'s skip link to ${JSON.stringify(next)}, `
                + `not to the link to ${program}.cpp`);
        }
        await tab.focus(`${section} .skip`);
        await tab.press('Enter');
        await tab.press('Tab');
        const wrong = await tab.evaluate((css) => {
            const node = document.querySelector(css);
            const after = [...document.querySelectorAll('a[href], button:not([disabled], [hidden])')].find((link) =>
                !node.contains(link)
                && node.compareDocumentPosition(link) & Node.DOCUMENT_POSITION_FOLLOWING);
            const focused = document.activeElement;
            const right = after ? focused === after : !node.contains(focused);
            return right ? null : focused.id || focused.outerHTML.slice(0, 60);
        }, section);
        if (wrong) {
            fail(`${program}'s skip link and the Tab key go to ${wrong}`);
        }
    }
}

// The faults of a page that should have none: what the engine saw (in
// Chromium and Firefox console errors and warnings, script errors, failed
// loads; in all, requests that leave the page) and what the server failed.
export async function expectNoFaults(tab, server) {
    for (const fault of [...await tab.faults(), ...(server?.failed ?? [])]) {
        fail(fault);
    }
}
