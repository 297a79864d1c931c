// Runs the checks of layout.checks.mjs in headless Chromium, through the
// driver that they are written against (see there), made of puppeteer-core.
//
//   node layout.test.mjs SITE MODULES [NAME...]
//
// SITE is the folder the page is laid out in, MODULES the folder that the
// build ran "npm ci" in; NAMEs, when given, pick the checks to run. Exits 0
// when the page passes, 1 when it does not and 77 when Chromium or npm is
// missing.

import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { findChromium, launch, loadPuppeteer, open, serve } from './harness.mjs';
import { checks } from './layout.checks.mjs';

const [site, modules, ...names] = process.argv.slice(2);

// puppeteer's own emulateMediaFeatures knows no forced-colors: the
// DevTools protocol's Emulation.setEmulatedMedia, which it calls, does.
async function chromiumDriver(page, url) {
    const cdp = await page.createCDPSession();
    return {
        modules,
        evaluate: (fn, ...args) => page.evaluate(fn, ...args),
        setViewport: (width, height) => page.setViewport({ width, height }),
        emulate: ({ colorScheme = 'light', forcedColors = false }) => cdp.send(
            'Emulation.setEmulatedMedia', { features: [
                { name: 'prefers-color-scheme', value: colorScheme },
                { name: 'forced-colors', value: forcedColors ? 'active' : 'none' },
            ] }),
        reload: () => open(page, url),
        pdf: () => page.pdf({
            format: 'A4',
            margin: { top: '1cm', right: '1cm', bottom: '1cm', left: '1cm' },
        }),
    };
}

const chromium = findChromium();
if (!chromium || !existsSync(join(modules, 'node_modules', 'puppeteer-core'))) {
    console.log(`SKIP: ${chromium ? 'puppeteer-core is not installed' : 'Chromium is not installed'}`);
    process.exit(77);
}
const server = await serve(site);
const browser = await launch(loadPuppeteer(modules), chromium);
let failed = false;
try {
    for (const check of checks.filter(({ name }) => names.length === 0 || names.includes(name))) {
        // Each check in a context of its own, so that nothing is cached.
        const context = await browser.createBrowserContext();
        const driver = await chromiumDriver(await context.newPage(), `${server.origin}/`);
        await driver.setViewport(check.width, check.height);
        await driver.emulate(check);
        await driver.reload();
        const result = await check.run(driver);
        await context.close();
        if (result.skip) {
            console.log(`SKIP ${check.name}: ${result.skip}`);
            continue;
        }
        console.log(`${result.faults.length ? 'FAIL' : 'ok  '} ${check.name}`
            + (result.figure ? ` (${result.figure})` : ''));
        for (const fault of result.faults) {
            console.log(`    ${fault}`);
        }
        failed ||= result.faults.length > 0;
    }
} finally {
    await browser.close();
    await server.close();
}
process.exit(failed ? 1 : 0);
