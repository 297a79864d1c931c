// The figures of bench/page.sh, which says what they are:
//
//   node bench/page.mjs SITE MODULES NATIVE
//
// SITE is the laid-out page, MODULES the folder that the web build ran
// "npm ci" in, NATIVE the folder of the native release programs.

import { spawnSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { findChromium, launch, loadPuppeteer, open, serve } from '../tests/browser/harness.mjs';

const [site, modules, native] = process.argv.slice(2);
const programs = ['arithdemo', 'truthdemo', 'maskdemo'];
const PAGE_LOADS = 5;
const NATIVE_RUNS = 20;
const GOAL_BYTES = 250 * 1000;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const compressed = (file) => gzipSync(readFileSync(file), { level: 9 }).length;
const ms = (value) => (value === undefined ? '-' : value.toFixed(1));

// Sizes. A web server compresses each file on its own, so the page's
// figure is the sum of its files compressed one by one.
console.log('file                 bytes     gzip');
for (const program of programs) {
    const file = join(site, `${program}.wasm`);
    const raw = readFileSync(file).length;
    console.log(`${program}.wasm`.padEnd(16) + String(raw).padStart(10) + String(compressed(file)).padStart(9));
}
const files = readdirSync(site);
const pageBytes = files.reduce((sum, name) => sum + compressed(join(site, name)), 0);
console.log(`the whole page, ${files.length} files, gzip: ${pageBytes} bytes `
    + `(goal: under ${GOAL_BYTES})`);

// The native programs: the wall time of one run, from start to exit.
const nativeTimes = programs.map((program) => median(Array.from({ length: NATIVE_RUNS }, () => {
    const start = process.hrtime.bigint();
    spawnSync(join(native, program), { stdio: 'ignore' });
    return Number(process.hrtime.bigint() - start) / 1e6;
})));
const nativeAll = nativeTimes.reduce((sum, time) => sum + time, 0);

// The page: each load in a new browser context, so with nothing cached,
// timed by the page's own mark of the moment that all outputs are shown,
// which counts from the start of navigation.
let pageTime;
const chromium = findChromium();
if (chromium) {
    const server = await serve(site);
    const browser = await launch(loadPuppeteer(modules), chromium);
    const times = [];
    for (let load = 0; load < PAGE_LOADS; load++) {
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        await open(page, `${server.origin}/`);
        times.push(await page.evaluate(
            () => performance.getEntriesByName('outputs-shown')[0].startTime));
        await context.close();
    }
    await browser.close();
    await server.close();
    pageTime = median(times);
}

console.log();
console.log(`native start-up, median of ${NATIVE_RUNS} runs, ms: `
    + programs.map((program, n) => `${program} ${ms(nativeTimes[n])}`).join(', ')
    + `; all three ${ms(nativeAll)}`);
console.log(`the page, navigation to all three outputs shown, median of ${PAGE_LOADS} `
    + `loads, ms: ${ms(pageTime)}`);
console.log(`ratio, the page to the three native programs: `
    + (pageTime === undefined ? '-' : (pageTime / nativeAll).toFixed(0)));
