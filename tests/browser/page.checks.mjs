// The checks of the page as it is built (browser.page.ENGINE), in one tab
// at desktop width, then at a phone's, and a worker started as the page
// starts its own.

import { rmSync } from 'node:fs';
import { join } from 'node:path';
import {
    expectAllShown, expectNames, expectNoFaults, expectSkips, expectSteps, paths, scratch,
} from './expect.mjs';
import { programs } from './programs.mjs';
import { check, fail, where } from './runner.mjs';
import { serve } from './server.mjs';

// The pairing is seen while the programs run where the engine's stack
// traces give code offsets; WebKit's give none, and there the page says,
// under each output, that it pairs by count.
async function pairsByCountOnlyInWebKit(tab, engine) {
    const byCount = await tab.evaluate(() => [...document.querySelectorAll('.output > .note')]
        .filter((note) => note.textContent.startsWith('This browser does not tell')).length);
    if (byCount !== (engine.name === 'webkit' ? programs.length : 0)) {
        fail(`${byCount} programs say that this browser cannot tell which statement wrote a line`);
    }
}

// The Tab key moves the focus, and the light, to the next statement;
// Enter follows a statement to its line and back. The pointer lights what
// it is over, in whichever program, and the focus the rest of the time.
// Then the screenshots: the README's picture of the page is the one of
// maskdemo lit up (in Chromium), taken from the top of the page, where the
// output pane is not held in sight by scrolling.
async function lightFollowsKeysAndPointer(tab, engine) {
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
    await tab.screenshot(join(paths.out, `page-maskdemo-${engine.name}.png`),
        { selector: '[data-program="maskdemo"]' });
    await tab.screenshot(join(paths.out, `page-desktop-${engine.name}.png`), { fullPage: true });
}

// A phone: a touch screen, 360 pixels wide. The page does not scroll
// sideways (and the listings wrap their lines: layout.checks.mjs), and a
// tap moves the light and the focus.
async function phoneNeitherScrollsSidewaysNorLosesTheTap(tab, engine, origin) {
    await where('the phone', async () => {
        await tab.setViewport(360, 740, { phone: true });
        await tab.open(`${origin}/`);
        const [width, wide] = await tab.evaluate(() => [
            document.documentElement.clientWidth, document.documentElement.scrollWidth]);
        if (wide > width) {
            fail(`at phone width the page is ${wide} pixels wide and scrolls sideways in ${width}`);
        }
        await expectSteps(tab, [
            ['a tap on maskdemo\'s third statement', () => tab.tap('#maskdemo-statement-3'),
                'maskdemo-line-3', 'maskdemo 3'],
        ]);
        await tab.screenshot(join(paths.out, `page-phone-${engine.name}.png`), { fullPage: true });
    });
}

// A worker started as the page starts its workers, from a blob: URL,
// keeps the page's policy: it can neither evaluate code nor reach another
// site (a second server here, which must see no request). In a tab of its
// own, since the browser reports what the policy refuses.
async function expectWorkerSandboxed(engine, server) {
    const empty = scratch();
    const elsewhere = await serve(empty);
    const probe = await engine.newTab();
    await probe.open(`${server.origin}/`);
    const tried = await probe.evaluate((url) => new Promise((resolve) => {
        const code = `onmessage = async () => {
            const tried = {};
            try { tried.eval = eval('1 + 1'); } catch (error) { tried.eval = error.name; }
            try { tried.Function = new Function('return 2')(); } catch (error) { tried.Function = error.name; }
            try { await fetch('${url}', { mode: 'no-cors' }); tried.fetch = 'fetched'; }
            catch (error) { tried.fetch = error.name; }
            postMessage(tried);
        };`;
        const worker = new Worker(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })),
            { type: 'module' });
        worker.onmessage = ({ data }) => resolve(data);
        worker.onerror = (event) => resolve({ error: event.message });
        worker.postMessage(null);
    }), `${elsewhere.origin}/reached`);
    if (tried.eval !== 'EvalError' || tried.Function !== 'EvalError' || tried.fetch !== 'TypeError'
        || elsewhere.failed.length > 0) {
        fail(`a worker started from a blob: URL did ${JSON.stringify(tried)}, and the other site saw `
            + `${JSON.stringify(elsewhere.failed)}`);
    }
    await probe.close();
    await elsewhere.close();
    rmSync(empty, { recursive: true });
}

// The page as it is built: every output as it is, every line paired,
// everything that takes the focus named by its text and told apart, the
// skip links, the pairing lit and followed by pointer, keyboard and touch,
// one pair lit at a time, the page at phone width, nothing wrong in the
// console or the network; and a worker started the page's way kept
// within the page's policy.
export async function page(engine) {
    const server = await serve(paths.site);
    const tab = await engine.newTab();
    await tab.setViewport(1280, 900);
    await tab.open(`${server.origin}/`);
    await check('every output shown as expected and paired', () => expectAllShown(tab));
    await check('pairing by count only in WebKit, and said', () => pairsByCountOnlyInWebKit(tab, engine));
    await check('every focusable element named by its text, no two alike', () => expectNames(tab));
    await check('each skip link skips its program', () => expectSkips(tab));
    await check('the light follows the keys and the pointer', () => lightFollowsKeysAndPointer(tab, engine));
    await check('at phone width no sideways scroll, and a tap lights its pair',
        () => phoneNeitherScrollsSidewaysNorLosesTheTap(tab, engine, server.origin));
    await check('nothing wrong in the console or the network', () => expectNoFaults(tab, server));
    await tab.close();
    await check('a worker from a blob: URL kept within the page\'s policy',
        () => expectWorkerSandboxed(engine, server));
    await server.close();
}
