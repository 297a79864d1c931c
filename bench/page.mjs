// The figures of bench/page.sh, which says what they are:
//
//   node bench/page.mjs SITE MODULES NATIVE
//
// SITE is the laid-out page, MODULES the folder that the web build ran
// "npm ci" in, NATIVE the folder of the native release programs.

import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { findChromium, launch, loadPuppeteer, open, serve } from '../tests/browser/harness.mjs';

const [site, modules, native] = process.argv.slice(2);
const programs = ['arithdemo', 'truthdemo', 'maskdemo'];
const PAGE_LOADS = 5;
const NATIVE_RUNS = 20;
const EDITOR_RUNS = 5;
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
// The page's first load; the editor's compiler, in compiler/, is loaded
// only when Edit is pressed.
// The guide for the host and Apache's settings are not fetched.
const files = readdirSync(site).filter((name) => statSync(join(site, name)).isFile()
    && !['HOSTING.md', '.htaccess'].includes(name));
const pageBytes = files.reduce((sum, name) => sum + compressed(join(site, name)), 0);
console.log(`the whole page, ${files.length} files, gzip: ${pageBytes} bytes `
    + `(goal: under ${GOAL_BYTES})`);
const compilerDir = join(site, 'compiler');
// The compiler's own files, without the compressed copies that the editor
// fetches in their place (manifest.json lists their sizes).
const compilerFiles = existsSync(compilerDir)
    ? readdirSync(compilerDir).filter((name) => statSync(join(compilerDir, name)).isFile()
        && !name.endsWith('.gz')) : [];
const compilerRaw = compilerFiles.reduce((sum, name) => sum + statSync(join(compilerDir, name)).size, 0);
const compilerGzip = compilerFiles.reduce((sum, name) => sum + compressed(join(compilerDir, name)), 0);
console.log(compilerFiles.length === 0 ? 'the editor\'s compiler: not in this site'
    : `the editor's compiler, ${compilerFiles.length} files in compiler/: ${compilerRaw} bytes, `
    + `gzip: ${compilerGzip} bytes (loaded only when Edit is pressed)`);
if (compilerFiles.length > 0) {
    const { files: fetched } = JSON.parse(readFileSync(join(compilerDir, 'manifest.json'), 'utf8'));
    const sizes = ['bundle.js', 'manifest.json'].map((name) => statSync(join(compilerDir, name)).size)
        .concat(Object.values(fetched).map(({ bytes, gzip }) => gzip ?? bytes));
    console.log(`the editor's first Edit fetches ${sizes.reduce((sum, size) => sum + size, 0)} bytes `
        + 'from a host that compresses nothing (the .gz copies, bundle.js and manifest.json as they are)');
}

// The native programs: the wall time of one run, from start to exit.
const nativeTimes = programs.map((program) => median(Array.from({ length: NATIVE_RUNS }, () => {
    const start = process.hrtime.bigint();
    spawnSync(join(native, program), { stdio: 'ignore' });
    return Number(process.hrtime.bigint() - start) / 1e6;
})));
const nativeAll = nativeTimes.reduce((sum, time) => sum + time, 0);

// Native clang++ -O0, compiling maskdemo.cpp as the editor does (C++17,
// no exceptions, line tables) and running it: the time the editor is
// measured against.
const scratch = mkdtempSync(join(tmpdir(), 'page-bench-'));
const nativeEdit = median(Array.from({ length: EDITOR_RUNS }, () => {
    const start = process.hrtime.bigint();
    const built = spawnSync('clang++', ['-std=c++17', '-fno-exceptions', '-O0', '-gline-tables-only',
        join(site, 'maskdemo.cpp'), '-o', join(scratch, 'maskdemo')], { stdio: 'ignore' });
    if (built.status !== 0) {
        return undefined;
    }
    spawnSync(join(scratch, 'maskdemo'), { stdio: 'ignore' });
    return Number(process.hrtime.bigint() - start) / 1e6;
}));
rmSync(scratch, { recursive: true, force: true });

// The page: each load in a new browser context, so with nothing cached,
// timed by the page's own mark of the moment that all outputs are shown,
// which counts from the start of navigation.
let pageTime;
let editorTimes = {};

// The editor in a new browser context: the time from Edit to the compiler
// loaded (from this machine's own server, so mostly the compiling of its
// modules), then from Run to the output shown, the first time and the
// median of the later ones, with maskdemo's own source.
async function timeEditor(browser, origin) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await open(page, `${origin}/`);
    const state = () => page.$eval('[data-program="maskdemo"] .editor-status',
        (node) => node.dataset.state);
    const until = (wanted) => page.waitForFunction((want) => want.includes(document.querySelector(
        '[data-program="maskdemo"] .editor-status').dataset.state), { timeout: 300000 }, wanted);
    let start = performance.now();
    await page.click('[data-program="maskdemo"] button[aria-label^="Edit "]');
    await until(['ready', 'unavailable']);
    const load = performance.now() - start;
    const runs = [];
    for (let run = 0; run <= EDITOR_RUNS; run++) {
        if (run > 0) {
            await page.click('[data-program="maskdemo"] button[aria-label^="Edit "]');
        }
        // A comment of its own makes each source new, so that each Run
        // compiles (an unchanged source is not compiled again).
        await page.$eval('#maskdemo-editor', (area, n) => {
            area.value = `${area.value.replace(/\/\/ run \d+\n$/, '')}// run ${n}\n`;
            area.dispatchEvent(new Event('input'));
        }, run);
        start = performance.now();
        await page.click('[data-program="maskdemo"] button[aria-label^="Run "]');
        await until(['done', 'failed', 'unavailable']);
        runs.push(await state() === 'done' ? performance.now() - start : undefined);
    }
    await context.close();
    return { load, first: runs[0], later: median(runs.slice(1)) };
}

const chromium = findChromium();
if (chromium) {
    const server = await serve(site);
    const browser = await launch(loadPuppeteer(modules), chromium);
    const times = [];
    if (compilerFiles.length > 0) {
        editorTimes = await timeEditor(browser, server.origin);
    }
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
console.log();
console.log(`native clang++ -O0, compile and run of maskdemo.cpp, median of ${EDITOR_RUNS}, ms: `
    + ms(nativeEdit));
console.log(`the editor, Edit to the compiler loaded, ms: ${ms(editorTimes.load)}`);
console.log(`the editor, Run to the output shown, maskdemo.cpp, ms: first ${ms(editorTimes.first)}, `
    + `later (median of ${EDITOR_RUNS}) ${ms(editorTimes.later)}`);
console.log('ratio, the editor\'s later runs to native clang++ -O0: '
    + (editorTimes.later === undefined || nativeEdit === undefined ? '-'
        : (editorTimes.later / nativeEdit).toFixed(1)));
