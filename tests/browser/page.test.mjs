// Tests the lesson page in headless Chromium, the page served over HTTP on
// 127.0.0.1 by a server that the test starts and stops itself.
//
//   node page.test.mjs CHECK SITE EXPECTED MODULES SCREENSHOTS
//
// CHECK is one of the checks at the end of this file. SITE is the folder
// the page is laid out in, EXPECTED the folder of the programs' expected
// outputs, MODULES the folder that the build ran "npm ci" in and
// SCREENSHOTS where the screenshots go. NPM in the environment is the npm
// that the build found, empty when it found none.
//
// Exits 0 when the page behaves, 1 when it does not, and 77 when Chromium
// or npm is missing.

import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { findChromium, launch, loadPuppeteer, open, serve } from './harness.mjs';

const [check, site, expectedDir, modules, screenshots] = process.argv.slice(2);
const programs = ['arithdemo', 'truthdemo', 'maskdemo'];
const expected = (program) => readFileSync(join(expectedDir, `${program}.txt`));

function skip(reason) {
    console.log(`SKIP: ${reason}`);
    process.exit(77);
}

let failed = false;
function fail(message) {
    console.log(`FAIL: ${message}`);
    failed = true;
}

// What the page shows for one program. The output is the text of its
// listing but the note on a line that has no line end.
function shown(page, program) {
    return page.$eval(`[data-program="${program}"]`, (section) => {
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
                        ?.textContent,
                    note: after?.matches?.('.no-line-end') ? after.textContent : null,
                };
            }),
        };
    });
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

// Everything that shows a fault in a page that should have none: console
// errors and warnings, script errors, failed loads, and requests that leave
// the page's own origin.
function watch(page, origin) {
    const faults = [];
    page.on('console', (message) => {
        if (message.type() === 'error' || message.type() === 'warn') {
            faults.push(`console ${message.type()}: ${message.text()}`);
        }
    });
    page.on('pageerror', (error) => faults.push(`script error: ${error.message}`));
    page.on('requestfailed', (request) => faults.push(`request failed: ${request.url()}`));
    page.on('response', (response) => {
        if (response.status() >= 400) {
            faults.push(`HTTP ${response.status()}: ${response.url()}`);
        }
    });
    page.on('request', (request) => {
        if (new URL(request.url()).origin !== origin) {
            faults.push(`request outside ${origin}: ${request.url()}`);
        }
    });
    return faults;
}

const lit = (page) => page.$$eval('.lit', (nodes) => nodes.map((node) => node.id).sort());

// After each step [what, action, id, n], the element `id` has the focus and
// maskdemo's nth statement and line, and only they, are lit.
async function expectSteps(page, steps) {
    for (const [what, action, id, n] of steps) {
        await action();
        const focused = await page.evaluate(() => document.activeElement.id);
        const pair = (await lit(page)).join();
        if (focused !== id || pair !== `maskdemo-line-${n},maskdemo-statement-${n}`) {
            fail(`after ${what}, ${focused || 'nothing'} has the focus `
                + `and the lit elements are ${pair}`);
        }
    }
}

// Everything in the page that can take the focus, as Chromium's
// accessibility tree has it, has an accessible name, the one that a screen
// reader says, with its visible text in it. Asked before anything has the
// focus: Chromium names the element that has it by its text, whatever its
// role.
async function expectNamedByText(page) {
    const squeezed = (text) => text.replace(/\s+/g, ' ').trim();
    const cdp = await page.createCDPSession();
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    for (const node of nodes) {
        if (node.role?.value === 'RootWebArea'
            || !node.properties?.some(({ name, value }) => name === 'focusable' && value.value)) {
            continue;
        }
        const { object } = await cdp.send('DOM.resolveNode',
            { backendNodeId: node.backendDOMNodeId });
        const { result } = await cdp.send('Runtime.callFunctionOn', {
            objectId: object.objectId,
            functionDeclaration: 'function () { return [this.id, this.innerText]; }',
            returnByValue: true,
        });
        const [id, text] = result.value;
        const name = squeezed(node.name?.value ?? '');
        if (!name || !name.includes(squeezed(text))) {
            fail(`${id || node.role?.value}, which shows ${JSON.stringify(squeezed(text))}, `
                + `is named ${JSON.stringify(name)}`);
        }
    }
    await cdp.detach();
}

// Each program's skip link, followed, sends the Tab key past the program:
// to the first link after it, or out of it when there is none.
async function expectSkips(page) {
    for (const program of programs) {
        const section = `[data-program="${program}"]`;
        await page.focus(`${section} .skip`);
        await page.keyboard.press('Enter');
        await page.keyboard.press('Tab');
        const wrong = await page.$eval(section, (node) => {
            const after = [...document.querySelectorAll('a[href]')].find((link) =>
                !node.contains(link)
                && node.compareDocumentPosition(link) & Node.DOCUMENT_POSITION_FOLLOWING);
            const focused = document.activeElement;
            const right = after ? focused === after : !node.contains(focused);
            return right ? null : focused.id || focused.outerHTML.slice(0, 60);
        });
        if (wrong) {
            fail(`${program}'s skip link and the Tab key go to ${wrong}`);
        }
    }
}

const checks = {
    // The page as it is built, at desktop and at phone width: every
    // output as it is, every line paired, everything that takes the focus
    // named by its text, the skip links, the pairing lit and followed by
    // pointer, keyboard and touch, and nothing wrong in the console or the
    // network.
    async page(browser) {
        const server = await serve(site);
        const page = await browser.newPage();
        const faults = watch(page, server.origin);
        await page.setViewport({ width: 1280, height: 900 });
        await open(page, `${server.origin}/`);
        for (const program of programs) {
            const what = await shown(page, program);
            expectOutput(program, what, expected(program));
            expectPaired(program, what);
            if (what.status === null || !what.status.startsWith('Exit status 0.')) {
                fail(`${program}: the exit status shown is ${JSON.stringify(what.status)}`);
            }
            if (what.problems.length > 0) {
                fail(`${program}: the page reports ${JSON.stringify(what.problems)}`);
            }
            // Only truthdemo ends without a line end, and only there a note,
            // in the page's text, says so.
            const notes = what.lines.flatMap((line, n) => (line.note
                ? [`${n + 1}: ${line.note}`] : []));
            const want = program === 'truthdemo' ? [`${what.lines.length}: no line end`] : [];
            if (notes.join() !== want.join()) {
                fail(`${program}: the notes after its lines are ${JSON.stringify(notes)}`);
            }
        }
        await expectNamedByText(page);
        await expectSkips(page);

        // The Tab key moves the focus, and the light, to the next
        // statement; Enter follows a statement to its line and back. The
        // pointer lights what it is over, and the focus the rest of the time.
        await page.focus('#maskdemo-statement-3');
        await expectSteps(page, [
            ['the Tab key', () => page.keyboard.press('Tab'), 'maskdemo-statement-4', 4],
            ['Enter', () => page.keyboard.press('Enter'), 'maskdemo-line-4', 4],
            ['Enter again', () => page.keyboard.press('Enter'), 'maskdemo-statement-4', 4],
            ['pointing at the second statement', () => page.hover('#maskdemo-statement-2'),
                'maskdemo-statement-4', 2],
            ['the pointer leaving', () => page.mouse.move(0, 0), 'maskdemo-statement-4', 4],
        ]);
        // The README's picture of the page is this one, of maskdemo lit up.
        // Taken from the top of the page, where the output pane is not held
        // in sight by scrolling.
        await page.evaluate(() => window.scrollTo(0, 0));
        const clip = await (await page.$('[data-program="maskdemo"]')).boundingBox();
        await page.screenshot({ path: join(screenshots, 'page-maskdemo.png'), clip });
        await page.screenshot({ path: join(screenshots, 'page-desktop.png'), fullPage: true });

        // A phone: a touch screen, 360 pixels wide. The page does not scroll
        // sideways (and the listings wrap their lines: layout.checks.mjs).
        await page.setViewport({ width: 360, height: 740, isMobile: true, hasTouch: true });
        await open(page, `${server.origin}/`);
        const [width, wide] = await page.evaluate(() => [
            document.documentElement.clientWidth, document.documentElement.scrollWidth]);
        if (wide > width) {
            fail(`at phone width the page is ${wide} pixels wide and scrolls sideways in ${width}`);
        }
        await expectSteps(page, [
            ['a tap on maskdemo\'s third statement', () => page.tap('#maskdemo-statement-3'),
                'maskdemo-line-3', 3],
        ]);
        await page.screenshot({ path: join(screenshots, 'page-phone.png'), fullPage: true });

        for (const fault of faults) {
            fail(fault);
        }
        await server.close();
    },

    // The page where things go wrong: a .wasm file that cannot be loaded,
    // a .wasm file that is another program's, and the page opened straight
    // from disk. Each time the page says what went wrong in place of the
    // output. And script slipped into the page's HTML, which its
    // Content-Security-Policy keeps from running.
    async failures(browser) {
        const broken = mkdtempSync(join(tmpdir(), 'lesson-site-'));
        cpSync(site, broken, { recursive: true });
        rmSync(join(broken, 'arithdemo.wasm'));
        cpSync(join(site, 'truthdemo.wasm'), join(broken, 'maskdemo.wasm'));
        const slipped = {
            inlineScript: '<script>document.body.dataset.inlineScript = "ran";</script>',
            inlineHandler: '<img src="icon.svg" alt="" '
                + 'onload="document.body.dataset.inlineHandler = \'ran\'">',
        };
        const html = readFileSync(join(site, 'index.html'), 'utf8');
        if (!html.includes('</body>')) {
            fail('index.html has no </body> to slip script in before');
        }
        writeFileSync(join(broken, 'index.html'),
            html.replace('</body>', `${Object.values(slipped).join('\n')}\n</body>`));
        const server = await serve(broken);
        const page = await browser.newPage();
        await open(page, `${server.origin}/`);

        const ran = await page.evaluate(
            (names) => names.filter((name) => document.body.dataset[name]), Object.keys(slipped));
        if (ran.length > 0) {
            fail(`script slipped into the page ran: ${ran.join(', ')}`);
        }

        // Served over HTTP, the page does not tell its visitor to serve it.
        const arith = await shown(page, 'arithdemo');
        if (arith.output !== null || !arith.problems.some((text) => text.includes(
            'arithdemo.wasm could not be loaded (HTTP 404') && !text.includes('http.server'))) {
            fail(`without arithdemo.wasm the page shows ${JSON.stringify(arith)}`);
        }
        // What the page shows is what the .wasm file computes.
        const mask = await shown(page, 'maskdemo');
        expectOutput('maskdemo, running truthdemo.wasm,', mask, expected('truthdemo'));
        if (mask.paired !== 0 || !mask.problems.some((text) => text.includes(
            '6 output statements, but the program wrote 17 lines'))) {
            fail(`with six statements and 17 lines the page shows ${JSON.stringify(mask)}`);
        }
        const truth = await shown(page, 'truthdemo');
        expectOutput('truthdemo', truth, expected('truthdemo'));
        expectPaired('truthdemo', truth);
        await server.close();
        rmSync(broken, { recursive: true });

        await page.goto(pathToFileURL(join(site, 'index.html')).href);
        const fromDisk = await page.evaluate(() => ({
            state: document.body.dataset.state,
            note: document.getElementById('not-started')?.textContent,
            notRun: [...document.querySelectorAll('[data-program] .problem')]
                .map((node) => node.textContent),
        }));
        if (fromDisk.state !== undefined
            || !fromDisk.note?.includes('python3 -m http.server --bind 127.0.0.1')
            || fromDisk.notRun.length !== programs.length
            || !fromDisk.notRun.every((text) => text.startsWith('Not run'))) {
            fail(`opened from disk, the page shows ${JSON.stringify(fromDisk)}`);
        }
    },
};

if (!checks[check]) {
    console.log(`usage: node page.test.mjs CHECK SITE EXPECTED MODULES SCREENSHOTS `
        + `(CHECK is one of: ${Object.keys(checks).join(', ')})`);
    process.exit(2);
}
const chromium = findChromium();
if (!chromium) {
    skip('Chromium is not installed (or set CHROMIUM to the browser to run)');
}
if (!existsSync(join(modules, 'node_modules', 'puppeteer-core'))) {
    if (!process.env.NPM) {
        skip('npm is not installed, so puppeteer-core could not be installed');
    }
    fail(`puppeteer-core is not installed in ${modules}: build the project first`);
    process.exit(1);
}
const browser = await launch(loadPuppeteer(modules), chromium);
try {
    await checks[check](browser);
} finally {
    await browser.close();
}
process.exit(failed ? 1 : 0);
