// Tests the lesson page in one browser engine: the site served over HTTP
// on 127.0.0.1 by a server that the test starts and stops itself, and the
// one-file lesson opened from disk.
//
//   node page.test.mjs CHECK ENGINE SITE LESSON EXPECTED MODULES OUT
//
// CHECK is one of the checks at the end of this file, ENGINE one of
// chromium, firefox and webkit (see harness.mjs). SITE is the folder the
// page is laid out in, LESSON the one-file lesson, EXPECTED the folder of
// the programs' expected outputs, MODULES the folder that the build ran
// "npm ci" in and OUT where the screenshots go. NPM in the environment is
// the npm that the build found, empty when it found none.
//
// Exits 0 when the page behaves, 1 when it does not, and 77 when the
// engine or npm is missing. A step that the engine cannot take (touch in
// WebKit, say) is left out with a note that says so.

import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { ENGINES, Unsupported, find, serve, start } from './harness.mjs';

const [check, engineName, site, lessonFile, expectedDir, modules, out] = process.argv.slice(2);
const programs = ['arithdemo', 'truthdemo', 'maskdemo'];
const expected = (program) => readFileSync(join(expectedDir, `${program}.txt`));

function skip(reason) {
    console.log(`SKIP: ${reason}`);
    process.exit(77);
}

let failed = false;
function fail(message) {
    console.log(`FAIL: ${engineName}: ${message}`);
    failed = true;
}

// What the check is doing, told when it takes too long: a browser that
// stops answering leaves a call waiting for ever.
let doing = 'starting the engine';
const STUCK_AFTER_S = 90;
setTimeout(() => {
    console.log(`FAIL: ${engineName}: no end after ${STUCK_AFTER_S} s, while ${doing}`);
    process.exit(1);
}, STUCK_AFTER_S * 1000).unref();

// Runs `step`; when the engine cannot take it, says so and goes on.
async function where(what, step) {
    try {
        await step();
    } catch (error) {
        if (!(error instanceof Unsupported)) {
            throw error;
        }
        console.log(`note: ${engineName} leaves out ${what}: ${error.message}`);
    }
}

// A folder of its own in the temporary folder, with a name that a URL
// must escape.
const scratch = () => mkdtempSync(join(tmpdir(), 'lesson ü #1 '));

// What the page shows for one program. The output is the text of its
// listing but the note on a line that has no line end.
function shown(tab, program) {
    return tab.evaluate((name) => {
        const section = document.querySelector(`[data-program="${name}"]`);
        const listing = section.querySelector('.output pre.listing')?.cloneNode(true);
        listing?.querySelectorAll('.no-line-end').forEach((note) => note.remove());
        const texts = (selector) => [...section.querySelectorAll(selector)]
            .map((node) => node.textContent);
        return {
            output: listing?.textContent ?? null,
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
    }, program);
}

// The text the page shows, in UTF-8, is the bytes of the expected file.
function expectOutput(program, what, bytes) {
    if (what.output === null || !Buffer.from(what.output).equals(bytes)) {
        fail(`the page shows ${program}'s output as ${JSON.stringify(what.output)}, `
            + `not ${JSON.stringify(bytes.toString())}`);
    }
}

// The string literals of a statement but its line end "\n", in order.
function labels(statement) {
    return [...statement.matchAll(/"((?:[^"\\]|\\.)*)"/g)]
        .map((match) => match[1])
        .filter((text) => text !== '\\n');
}

// Every line is paired with the statement in the same place among the
// statements, and carries that statement's labels in their order.
function expectPaired(program, what) {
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
// line paired and nothing reported; only truthdemo's last line has the
// note, in the page's text, that it has no line end.
async function expectAllShown(tab) {
    for (const program of programs) {
        const what = await shown(tab, program);
        expectOutput(program, what, expected(program));
        expectPaired(program, what);
        if (what.status === null || !what.status.startsWith('Exit status 0.')) {
            fail(`${program}: the exit status shown is ${JSON.stringify(what.status)}`);
        }
        if (what.problems.length > 0) {
            fail(`${program}: the page reports ${JSON.stringify(what.problems)}`);
        }
        const notes = what.lines.flatMap((line, n) => (line.note ? [`${n + 1}: ${line.note}`] : []));
        const want = program === 'truthdemo' ? [`${what.lines.length}: no line end`] : [];
        if (notes.join() !== want.join()) {
            fail(`${program}: the notes after its lines are ${JSON.stringify(notes)}`);
        }
    }
}

const lit = (tab) => tab.evaluate(() => [...document.querySelectorAll('.lit')]
    .map((node) => node.id).sort().join());

// After each step [what, action, id, pair], the element `id` has the focus
// and the statement and line of `pair` ("maskdemo 4"), and only they, are
// lit on the whole page.
async function expectSteps(tab, steps) {
    for (const [what, action, id, pair] of steps) {
        doing = `checking the light after ${what}`;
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
async function expectNames(tab) {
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
async function expectSkips(tab) {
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
            const after = [...document.querySelectorAll('a[href]')].find((link) =>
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
async function expectNoFaults(tab, server) {
    for (const fault of [...await tab.faults(), ...(server?.failed ?? [])]) {
        fail(fault);
    }
}

// A wasm module that does nothing but exit with the status -1, as C's
// exit(-1) does: made here, byte by byte.
function exitMinusOne() {
    const name = (text) => [text.length, ...Buffer.from(text)];
    const section = (id, ...items) => [id, items.flat().length, ...items.flat()];
    return Buffer.from([
        0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
        // types: (i32) -> (), () -> ()
        ...section(1, 2, [0x60, 1, 0x7f, 0], [0x60, 0, 0]),
        ...section(2, 1, name('wasi_snapshot_preview1'), name('proc_exit'), 0x00, 0),
        ...section(3, 1, 1),
        ...section(5, 1, 0x00, 1),
        ...section(7, 2, name('memory'), 0x02, 0, name('_start'), 0x00, 1),
        // _start: i32.const -1, call proc_exit
        ...section(10, 1, [6, 0, 0x41, 0x7f, 0x10, 0x00, 0x0b]),
    ]);
}

// The module `bytes` cut at the start of its data section, just after its
// code: it still compiles, but its strings and tables are gone.
function cutAtData(bytes) {
    let at = 8;
    while (at < bytes.length && bytes[at] !== 11) {
        let size = 0;
        let shift = 0;
        let byte;
        at += 1;
        do {
            byte = bytes[at++];
            size |= (byte & 0x7f) << shift;
            shift += 7;
        } while (byte & 0x80);
        at += size;
    }
    if (at >= bytes.length) {
        fail('the .wasm file has no data section to cut it at');
    }
    return bytes.subarray(0, at);
}

const checks = {
    // The page as it is built: every output as it is, every line paired,
    // everything that takes the focus named by its text and told apart,
    // the skip links, the pairing lit and followed by pointer, keyboard and
    // touch, one pair lit at a time, the page at phone width, and nothing
    // wrong in the console or the network.
    async page(engine) {
        const server = await serve(site);
        const tab = await engine.newTab();
        await tab.setViewport(1280, 900);
        await tab.open(`${server.origin}/`);
        await expectAllShown(tab);
        await expectNames(tab);
        await expectSkips(tab);

        // The Tab key moves the focus, and the light, to the next
        // statement; Enter follows a statement to its line and back. The
        // pointer lights what it is over, in whichever program, and the
        // focus the rest of the time.
        await tab.focus('#maskdemo-statement-3');
        await expectSteps(tab, [
            ['the Tab key', () => tab.press('Tab'), 'maskdemo-statement-4', 'maskdemo 4'],
            ['Enter', () => tab.press('Enter'), 'maskdemo-line-4', 'maskdemo 4'],
            ['Enter again', () => tab.press('Enter'), 'maskdemo-statement-4', 'maskdemo 4'],
            ['pointing at the second statement', () => tab.hover('#maskdemo-statement-2'),
                'maskdemo-statement-4', 'maskdemo 2'],
            ['pointing at arithdemo\'s fifth line', () => tab.hover('#arithdemo-line-5'),
                'maskdemo-statement-4', 'arithdemo 5'],
            ['the pointer leaving', () => tab.moveMouse(0, 0), 'maskdemo-statement-4', 'maskdemo 4'],
        ]);
        // The README's picture of the page is this one, of maskdemo lit up
        // (in Chromium), taken from the top of the page, where the output
        // pane is not held in sight by scrolling.
        await tab.screenshot(join(out, `page-maskdemo-${engine.name}.png`),
            { selector: '[data-program="maskdemo"]' });
        await tab.screenshot(join(out, `page-desktop-${engine.name}.png`), { fullPage: true });

        // A phone: a touch screen, 360 pixels wide. The page does not scroll
        // sideways (and the listings wrap their lines: layout.checks.mjs).
        await where('the phone', async () => {
            await tab.setViewport(360, 740, { phone: true });
            await tab.open(`${server.origin}/`);
            const [width, wide] = await tab.evaluate(() => [
                document.documentElement.clientWidth, document.documentElement.scrollWidth]);
            if (wide > width) {
                fail(`at phone width the page is ${wide} pixels wide and scrolls sideways in ${width}`);
            }
            await expectSteps(tab, [
                ['a tap on maskdemo\'s third statement', () => tab.tap('#maskdemo-statement-3'),
                    'maskdemo-line-3', 'maskdemo 3'],
            ]);
            await tab.screenshot(join(out, `page-phone-${engine.name}.png`), { fullPage: true });
        });

        await expectNoFaults(tab, server);
        await tab.close();
        await server.close();
    },

    // The page where things go wrong, one case at a time, each in a copy
    // of the site with its files changed: the page says what went wrong in
    // place of the output and shows the other programs as they are. Then
    // the site's page opened straight from disk, which cannot load its
    // scripts and says how to serve it.
    async failures(engine) {
        const truth = readFileSync(join(site, 'truthdemo.wasm'));
        const slipped = {
            inlineScript: '<script>document.body.dataset.inlineScript = "ran";</script>',
            inlineHandler: '<img src="icon.svg" alt="" '
                + 'onload="document.body.dataset.inlineHandler = \'ran\'">',
        };
        const cases = [
            // Served over HTTP, the page does not tell its visitor to serve it.
            ['without arithdemo.wasm', { 'arithdemo.wasm': null }, 'arithdemo', (what) =>
                what.output === null && what.problems.some((text) => text.includes(
                    'arithdemo.wasm could not be loaded (HTTP 404') && !text.includes('http.server'))],
            // What the page shows is what the .wasm file computes.
            ['with truthdemo.wasm as maskdemo.wasm', { 'maskdemo.wasm': truth }, 'maskdemo', (what) => {
                expectOutput('maskdemo, running truthdemo.wasm,', what, expected('truthdemo'));
                return what.paired === 0 && what.problems.some((text) => text.includes(
                    '6 output statements, but the program wrote 17 lines'));
            }],
            ['with arithdemo.wasm cut at its data', {
                'arithdemo.wasm': cutAtData(readFileSync(join(site, 'arithdemo.wasm'))),
            }, 'arithdemo', (what) => what.output === null && what.problems.some((text) =>
                text.startsWith('arithdemo stopped with an error (')
                && text.includes('arithdemo.wasm may be damaged'))],
            // The status as a shell shows it: exit(-1) is 255.
            ['with a maskdemo.wasm that exits with -1', { 'maskdemo.wasm': exitMinusOne() }, 'maskdemo',
                (what) => what.output === '' && what.status === 'Exit status 255.'],
            // Only the page's Content-Security-Policy keeps these from running.
            ['with script slipped into its HTML', {
                'index.html': readFileSync(join(site, 'index.html'), 'utf8')
                    .replace('</body>', `${Object.values(slipped).join('\n')}\n</body>`),
            }, null, async (what, tab) => (await tab.evaluate((names) => names.filter(
                (name) => document.body.dataset[name]), Object.keys(slipped))).length === 0],
        ];
        const tab = await engine.newTab();
        for (const [what, files, program, right] of cases) {
            doing = `opening the page ${what}`;
            const broken = scratch();
            cpSync(site, broken, { recursive: true });
            for (const [name, bytes] of Object.entries(files)) {
                if (bytes === null) {
                    rmSync(join(broken, name));
                } else {
                    writeFileSync(join(broken, name), bytes);
                }
            }
            const server = await serve(broken);
            await tab.goto(`${server.origin}/`);
            doing = `waiting for the outputs ${what}`;
            await tab.waitFor(() => document.body.dataset.state === 'done');
            doing = `reading the page ${what}`;
            const shownThen = program && await shown(tab, program);
            if (!await right(shownThen, tab)) {
                fail(`${what}, the page shows ${JSON.stringify(shownThen ?? 'script that ran')}`);
            }
            for (const other of programs.filter((name) => name !== program)) {
                const otherShown = await shown(tab, other);
                expectOutput(`${other} (${what})`, otherShown, expected(other));
                expectPaired(`${other} (${what})`, otherShown);
            }
            doing = `closing the server of the page ${what}`;
            await server.close();
            rmSync(broken, { recursive: true });
        }

        doing = 'opening the page from disk';
        // No engine runs a module script from a file: address (Firefox as
        // it ships, with security.fileuri.strict_origin_policy): the
        // page's own notes say so and how to serve it.
        await tab.goto(pathToFileURL(join(site, 'index.html')).href);
        await tab.waitFor(() => document.readyState === 'complete');
        const fromDisk = await tab.evaluate(() => ({
            state: document.body.dataset.state ?? null,
            note: document.getElementById('not-started')?.textContent ?? null,
            notRun: [...document.querySelectorAll('[data-program] .problem')]
                .map((node) => node.textContent),
        }));
        if (fromDisk.state !== null
            || !fromDisk.note?.includes('python3 -m http.server --bind 127.0.0.1')
            || fromDisk.notRun.length !== programs.length
            || !fromDisk.notRun.every((text) => text.startsWith('Not run'))) {
            fail(`opened from disk, the page shows ${JSON.stringify(fromDisk)}`);
        }
        await tab.close();
    },

    // The one-file lesson, copied into a folder of its own and opened from
    // there: all three programs run and show their outputs, nothing is
    // loaded, its Content-Security-Policy allows its own script and style
    // by their hashes and nothing inline besides, and script slipped into
    // it does not run.
    async 'lesson-file'(engine) {
        const html = readFileSync(lessonFile, 'utf8');
        const policy = html.match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/)?.[1];
        if (!policy || !/script-src 'sha256-[\w+/=]+' 'wasm-unsafe-eval';/.test(policy)
            || !/style-src 'sha256-[\w+/=]+';/.test(policy) || policy.includes('unsafe-inline')
            || !policy.startsWith("default-src 'none';")) {
            fail(`the one-file lesson's Content-Security-Policy is ${JSON.stringify(policy)}`);
        }
        const folder = scratch();
        const copy = join(folder, 'operator-demos-lesson.html');
        cpSync(lessonFile, copy);
        const slippedCopy = join(folder, 'slipped.html');
        writeFileSync(slippedCopy, html.replace('</body>',
            '<script>document.body.dataset.inlineScript = "ran";</script>\n</body>'));

        const tab = await engine.newTab();
        await tab.open(pathToFileURL(copy).href);
        await expectAllShown(tab);
        await expectNames(tab);
        await expectNoFaults(tab);
        await tab.open(pathToFileURL(slippedCopy).href);
        if (await tab.evaluate(() => document.body.dataset.inlineScript)) {
            fail('script slipped into the one-file lesson ran');
        }
        await tab.close();
        rmSync(folder, { recursive: true });
    },
};

if (!checks[check] || !ENGINES.includes(engineName)) {
    console.log('usage: node page.test.mjs CHECK ENGINE SITE LESSON EXPECTED MODULES OUT '
        + `(CHECK is one of: ${Object.keys(checks).join(', ')}; ENGINE one of: ${ENGINES.join(', ')})`);
    process.exit(2);
}
const found = find(engineName);
if (found.missing) {
    skip(found.missing);
}
for (const module of ['puppeteer-core', 'selenium-webdriver']) {
    if (!existsSync(join(modules, 'node_modules', module))) {
        if (!process.env.NPM) {
            skip(`npm is not installed, so ${module} could not be installed`);
        }
        fail(`${module} is not installed in ${modules}: build the project first`);
        process.exit(1);
    }
}
const engine = await start(engineName, modules);
try {
    doing = `checking ${check}`;
    await checks[check](engine);
    doing = 'closing the engine';
} finally {
    await engine.close();
}
process.exit(failed ? 1 : 0);
