// The checks of the page where things go wrong (browser.failures.ENGINE),
// one case at a time, each in a copy of the site with its files changed:
// the page says what went wrong in place of the output and shows the
// other programs as they are. Then the site's page opened straight from
// disk, which cannot load its scripts and says how to serve it; and the
// engine's own traps, as the page tells them.

import { cpSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { StopReason } from '../../web/editor-states.js';
import { sections } from '../../web/lines.js';
import { words } from '../../web/messages.js';
import { ENGINE_WORDS, STACK } from '../unit/engine-words.mjs';
import { TRAPS, u32, wasiProgram } from '../unit/wasm.mjs';
import { openEditor, shown } from './driver.mjs';
import { expectOutput, expectPaired, expected, paths, scratch } from './expect.mjs';
import { programs } from './programs.mjs';
import { check, fail, step, where } from './runner.mjs';
import { serve } from './server.mjs';
import { EditorState } from './states.mjs';

// A wasm module that does nothing but exit with the status -1, as C's
// exit(-1) does: made by the unit tests' own maker of modules.
const exitMinusOne = () => wasiProgram([{ exitWith: 0 }], { 0: u32(-1) });

// The module `bytes` cut at the start of its data section, just after its
// code: it still compiles, but its strings and tables are gone. Sections
// follow one another, so the data section's starts where the one before
// it ends.
function cutAtData(bytes) {
    const all = sections(bytes);
    const data = all.findIndex(({ id }) => id === 11);
    if (data < 1) {
        fail('the .wasm file has no data section to cut it at');
        return bytes;
    }
    return bytes.subarray(0, all[data - 1].end);
}

// Each case: [what, proves, files, program, right]. `files` are the copy's
// changes ({ name: bytes }, null to remove the file); `right(what, tab)`
// says whether the page shows `program`'s section (what, from shown()),
// or the page in the tab when `program` is null, as it should.
function failureCases() {
    const site = paths.site;
    const truth = readFileSync(join(site, 'truthdemo.wasm'));
    const slipped = {
        inlineScript: '<script>document.body.dataset.inlineScript = "ran";</script>',
        inlineHandler: '<img src="icon.svg" alt="" '
            + 'onload="document.body.dataset.inlineHandler = \'ran\'">',
    };
    return [
        // Served over HTTP, the page does not tell its visitor to serve it.
        ['without arithdemo.wasm', 'the file could not be loaded', { 'arithdemo.wasm': null }, 'arithdemo',
            (what) => what.output === null && what.problems.some((text) => text.includes(
                'arithdemo.wasm could not be loaded (HTTP 404') && !text.includes('http.server'))],
        // What the page shows is what the .wasm file computes.
        ['with truthdemo.wasm as maskdemo.wasm', 'its output shown, none paired', { 'maskdemo.wasm': truth },
            'maskdemo', async (what, tab) => {
            expectOutput('maskdemo, running truthdemo.wasm,', what, expected('truthdemo'));
            // Unpaired, the source's and the output's listings hold no Tab
            // stop of their own: each is one, named, to scroll with the
            // keyboard, and no statement or line, no link, carries a name.
            const unpaired = await tab.evaluate((css) => {
                const node = document.querySelector(css);
                return {
                    stops: [...node.querySelectorAll('pre.listing')].filter((pre) => pre.tabIndex === 0
                        && pre.getAttribute('role') === 'region' && pre.getAttribute('aria-label')).length,
                    named: node.querySelectorAll('a:not([href])[aria-label]').length,
                };
            }, '[data-program="maskdemo"]');
            return what.paired === 0 && what.problems.some((text) => text.includes(
                '6 output statements, but the program wrote 17 lines'))
                && unpaired.stops === 2 && unpaired.named === 0;
        }],
        ['with arithdemo.wasm cut at its data', 'the file may be damaged', {
            'arithdemo.wasm': cutAtData(readFileSync(join(site, 'arithdemo.wasm'))),
        }, 'arithdemo', (what) => what.output === null && what.problems.some((text) =>
            text.startsWith('arithdemo was stopped: it ')
            && text.includes('arithdemo.wasm may be damaged'))],
        // The status as a shell shows it: exit(-1) is 255.
        ['with a maskdemo.wasm that exits with -1', 'exit status 255', { 'maskdemo.wasm': exitMinusOne() },
            'maskdemo', (what) => what.output === '' && what.status === words('exitStatus', { status: 255 })],
        // Without the compiler, Edit says that editing is not available,
        // and the lesson stays as it is.
        ['without the editor\'s compiler', 'Edit says that editing is not available', {}, null, async (what, tab) => {
            const said = await openEditor(tab, 'truthdemo');
            return said.state === EditorState.UNAVAILABLE
                && said.text.includes('Editing is not available in this copy of the page');
        }],
        // Only the page's Content-Security-Policy keeps these from running.
        ['with script slipped into its HTML', 'the script does not run', {
            'index.html': readFileSync(join(site, 'index.html'), 'utf8')
                .replace('</body>', `${Object.values(slipped).join('\n')}\n</body>`),
        }, null, async (what, tab) => (await tab.evaluate((names) => names.filter(
            (name) => document.body.dataset[name]), Object.keys(slipped))).length === 0],
    ];
}

// The page in a copy of the site (built without the editor's compiler)
// with `files` changed shows what `right` expects, and the programs
// other than `program` as they are.
async function expectFailureTold(tab, [what, , files, program, right]) {
    step(`opening the page ${what}`);
    const broken = scratch();
    cpSync(paths.site, broken, { recursive: true, filter: (path) => path !== join(paths.site, 'compiler') });
    for (const [name, bytes] of Object.entries(files)) {
        if (bytes === null) {
            rmSync(join(broken, name));
        } else {
            writeFileSync(join(broken, name), bytes);
        }
    }
    const server = await serve(broken);
    await tab.goto(`${server.origin}/`);
    step(`waiting for the outputs ${what}`);
    await tab.outputsShown();
    step(`reading the page ${what}`);
    const shownThen = program && await shown(tab, program);
    if (!await right(shownThen, tab)) {
        fail(`${what}, the page shows ${JSON.stringify(shownThen ?? 'script that ran')}`);
    }
    for (const other of programs.filter((name) => name !== program)) {
        const otherShown = await shown(tab, other);
        expectOutput(`${other} (${what})`, otherShown, expected(other));
        expectPaired(`${other} (${what})`, otherShown);
    }
    step(`closing the server of the page ${what}`);
    await server.close();
    rmSync(broken, { recursive: true });
}

// No engine runs a module script from a file: address (Firefox as it
// ships, with security.fileuri.strict_origin_policy): the page's own
// notes say so, how to serve it and where the one-file lesson is, the one
// at the top in sight once the page has waited for its script.
async function fromDiskSaysHowToServe(tab) {
    await tab.goto(pathToFileURL(join(paths.site, 'index.html')).href);
    await tab.waitFor(() => document.readyState === 'complete');
    const inSight = await tab.waitFor(() => {
        const note = document.getElementById('not-started');
        const box = note?.getBoundingClientRect();
        return note && getComputedStyle(note).visibility === 'visible'
            && box.height > 0 && box.top >= 0 && box.bottom <= window.innerHeight;
    }).catch(() => false);
    if (!inSight) {
        fail('opened from disk, the note that the script did not start is not in sight');
    }
    const fromDisk = await tab.evaluate(() => ({
        state: document.body.dataset.state ?? null,
        note: document.getElementById('not-started')?.textContent ?? null,
        notRun: [...document.querySelectorAll('[data-program] .problem')]
            .map((node) => node.textContent),
    }));
    if (fromDisk.state !== null
        || !fromDisk.note?.includes('python3 -m http.server --bind 127.0.0.1')
        || !fromDisk.note?.includes('-lesson.html')
        || fromDisk.notRun.length !== programs.length
        || !fromDisk.notRun.every((text) => text.startsWith('Not run'))) {
        fail(`opened from disk, the page shows ${JSON.stringify(fromDisk)}`);
    }
}

// The page opened from disk, with its note in sight, in a short window,
// as of a phone held sideways, where the note takes all the room at the
// window's bottom that it may: the Tab key, pressed once for each thing on
// the page that takes the focus, never leaves the focus under the note,
// and the end of the page scrolls clear of it.
async function nothingUnderTheNote(tab) {
    const focusable = await tab.evaluate(
        () => document.querySelectorAll('a[href], button, [tabindex]').length);
    const under = [];
    for (let press = 0; press < focusable; press += 1) {
        await tab.press('Tab');
        const hidden = await tab.evaluate(() => {
            const focused = document.activeElement;
            const note = document.getElementById('not-started');
            if (!focused || focused === document.body || note.contains(focused)) {
                return null;
            }
            const box = focused.getBoundingClientRect();
            return box.bottom > note.getBoundingClientRect().top
                ? focused.textContent.trim().slice(0, 40) : null;
        });
        if (hidden !== null) {
            under.push(hidden);
        }
    }
    if (under.length > 0) {
        fail(`opened from disk, the Tab key left the focus under the note on ${JSON.stringify([...new Set(under)])}`);
    }
    const end = await tab.evaluate(() => {
        window.scrollTo(0, document.documentElement.scrollHeight);
        const note = document.getElementById('not-started').getBoundingClientRect();
        const footer = document.querySelector('footer').getBoundingClientRect();
        return { footer: footer.bottom, note: note.top };
    });
    if (end.footer > end.note) {
        fail(`opened from disk, the end of the page is under the note: ${JSON.stringify(end)}`);
    }
}

// The modules of wasm.mjs's TRAPS, each run in this engine by the site's
// own runProgram, stop as the unit tests' table of each engine's words
// (tests/unit/engine-words.mjs) says they do. Words other than the
// table's are noted, for the table to be brought up to date: the page
// tells them by their rule, which holds.
async function trapsToldAsTheTableSays(tab) {
    const server = await serve(paths.site);
    await tab.open(`${server.origin}/`);
    const ends = await tab.evaluate(async (traps) => {
        const { runProgram } = await import('./run-program.js');
        const found = {};
        for (const [what, bytes] of traps) {
            found[what] = await runProgram(new WebAssembly.Module(new Uint8Array(bytes)), {});
        }
        return found;
    }, Object.entries(TRAPS).map(([what, bytes]) => [what, [...bytes]]));
    await server.close();
    for (const [what, [message, rule]] of Object.entries(ENGINE_WORDS[tab.engine])) {
        const end = ends[what];
        if (rule === STACK ? end.stopped !== StopReason.STACK
            : end.stopped !== StopReason.TRAP || end.rule !== rule) {
            fail(`${what} ended ${JSON.stringify(end)}, not ${rule}`);
        } else if (rule !== STACK && end.detail !== message) {
            console.log(`note: ${tab.engine} words ${what} ${JSON.stringify(end.detail)}, `
                + `tests/unit/engine-words.mjs ${JSON.stringify(message)}`);
        }
    }
}

export async function failures(engine) {
    const tab = await engine.newTab();
    for (const each of failureCases()) {
        await check(`the page ${each[0]}: ${each[1]}, the other programs as they are`,
            () => expectFailureTold(tab, each));
    }
    await tab.close();
    // Both from disk in one short window, since the note shows only after
    // the page has waited for its script.
    const short = await engine.newTab();
    await where('a window of 480 × 320 pixels', () => short.setViewport(480, 320));
    await check('opened from disk, the page runs nothing and says how to serve it',
        () => fromDiskSaysHowToServe(short));
    await check('opened from disk in a short window, nothing that takes the focus under the note',
        () => nothingUnderTheNote(short));
    await short.close();
    const traps = await engine.newTab();
    await check('each trap of the engine\'s told as the table of its words says',
        () => trapsToldAsTheTableSays(traps));
    await traps.close();
}
