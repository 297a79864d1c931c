// The figures of bench/page.sh, which says what they are:
//
//   node bench/page-figures.mjs [--short] SITE MODULES NATIVE
//
// SITE is the laid-out page, MODULES the folder that the web build ran
// "npm ci" in, NATIVE the folder of the native release programs. With
// --short, only Chromium, none of the figures that take long, and fewer
// of each time.
//
// The editor is used as a learner uses it, through the browser tests' own
// driver (tests/browser/driver.mjs): its buttons are clicked, its source
// put in, and its status line's data-state tells where it is. The times
// are taken in the page, by its own clock: a listener sees each press of
// a button, and an observer each change of the status line's state, so
// that the driver's polling adds nothing.

import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { ENGINES, find } from '../tests/browser/browsers.mjs';
import { editorStatus, pressButton, putSource } from '../tests/browser/driver.mjs';
import { start } from '../tests/browser/engines.mjs';
import { programs } from '../tests/browser/programs.mjs';
import { serve } from '../tests/browser/server.mjs';
import { EditorState, RUN_ENDS } from '../tests/browser/states.mjs';
import { printCompiler } from './compiler-bytes.mjs';
import { tabMemory } from './page-memory.mjs';

const short = process.argv[2] === '--short';
const [site, modules, native] = process.argv.slice(short ? 3 : 2);
const engines = short ? ['chromium'] : ENGINES;
const PAGE_LOADS = short ? 3 : 5;
const NATIVE_RUNS = short ? 5 : 20;
const WARM_RUNS = short ? 3 : 5;
const NATIVE_COMPILES = short ? 3 : 5;
const COMPILE_LINES = short ? [100] : [100, 1000, 5000];
const MEMORY_AFTER_RUNS = 20;
const GOAL_BYTES = 250 * 1000;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const compressed = (file) => gzipSync(readFileSync(file), { level: 9 }).length;
// A figure may be a string that says what it is ('<50').
const ms = (value) => (value === undefined ? '-' : value.toFixed?.(1) ?? value);
const ratio = (value, base) => (typeof value !== 'number' || base === undefined ? '-'
    : (value / base).toFixed(1));
const thousands = (count) => count.toLocaleString('en-GB');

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
// The compiler's own files, as manifest.json lists them, and its lines.
const compilerFiles = existsSync(join(compilerDir, 'manifest.json'))
    ? Object.entries(JSON.parse(readFileSync(join(compilerDir, 'manifest.json'), 'utf8')).files) : [];
printCompiler(site, short ? 1 : 3);

// The native programs: the wall time of one run, from start to exit.
const nativeTimes = programs.map((program) => median(Array.from({ length: NATIVE_RUNS }, () => {
    const start = process.hrtime.bigint();
    spawnSync(join(native, program), { stdio: 'ignore' });
    return Number(process.hrtime.bigint() - start) / 1e6;
})));
const nativeAll = nativeTimes.reduce((sum, time) => sum + time, 0);

// A source of `count` lines for the compile times: functions of one line
// each, and a main that calls each of them once.
function sourceOfLines(count) {
    const functions = Math.floor((count - 8) / 2);
    const calls = count - 8 - functions;
    return ['#include <iostream>', '',
        ...Array.from({ length: functions }, (unused, n) => `int f${n}(int x) { return x * ${n} % 1000 + ${n}; }`),
        '', 'int main() {', '    int total = 0;',
        ...Array.from({ length: calls }, (unused, n) => `    total += f${n % functions}(total) % 10;`),
        '    std::cout << total << \'\\n\';', '    return 0;', '}', ''].join('\n');
}

// 64,000 bytes of output in lines of two bytes, each written on its own.
const shortLines = '#include <iostream>\n\nint main() {\n    for (int i = 0; i < 32000; i++) {\n'
    + '        std::cout << i % 10 << \'\\n\';\n    }\n    return 0;\n}\n';
const maskdemo = readFileSync(join(site, 'maskdemo.cpp'), 'utf8');

// Native clang++, with the flags that the editor's compiler has in its
// manifest and the text files among its support files (its own headers),
// but none of what is WebAssembly's alone: its precompiled header, its
// objects and the libraries of WASI's emulations. `run` runs the program
// too. The median of `times` wall times in ms, or undefined.
const manifest = compilerFiles.length > 0
    ? JSON.parse(readFileSync(join(compilerDir, 'manifest.json'), 'utf8')) : null;
// The editor's clang is newer than this machine's (Debian 12's is clang
// 14), which does not know each of its -f flags: those are left out here,
// and named under the figures. (One after -Xclang is the compiler's own.)
const nativeFlags = (manifest?.flags ?? []).filter((flag, n, all) => !flag.startsWith('-f')
    || all[n - 1] === '-Xclang'
    || spawnSync('clang++', ['-x', 'c++', '-fsyntax-only', flag, '-'], { input: '' }).status === 0);
const nativeLeftOut = (manifest?.flags ?? []).filter((flag) => !nativeFlags.includes(flag));
const scratch = mkdtempSync(join(tmpdir(), 'page-bench-'));
for (const name of manifest?.support.filter((each) => each.endsWith('.h')) ?? []) {
    mkdirSync(dirname(join(scratch, name)), { recursive: true });
    writeFileSync(join(scratch, name), readFileSync(join(compilerDir, name)));
}
// With `plain`, it is plain clang++ -O0 instead, without the editor's
// flags: the warm Run's goal's measure.
function nativeClang(source, { run = false, times = NATIVE_COMPILES, plain = false } = {}) {
    if (!manifest) {
        return undefined;
    }
    writeFileSync(join(scratch, 'source.cpp'), source);
    const each = Array.from({ length: times }, () => {
        const start = process.hrtime.bigint();
        const built = spawnSync('clang++', [...(plain ? ['-O0'] : nativeFlags), 'source.cpp', '-o', 'program'],
            { cwd: scratch, stdio: 'ignore' });
        if (built.status !== 0) {
            return undefined;
        }
        if (run) {
            spawnSync(join(scratch, 'program'), { stdio: 'ignore' });
        }
        return Number(process.hrtime.bigint() - start) / 1e6;
    });
    return each.includes(undefined) ? undefined : median(each);
}
const nativeRun = nativeClang(maskdemo, { run: true });
const nativeCompile = Object.fromEntries(COMPILE_LINES.map((lines) => [lines, nativeClang(sourceOfLines(lines))]));
const plainRun = nativeClang(maskdemo, { run: true, plain: true });
const plainCompile = Object.fromEntries(COMPILE_LINES.map((lines) => [lines,
    nativeClang(sourceOfLines(lines), { plain: true })]));
rmSync(scratch, { recursive: true, force: true });

// The program whose editor is timed.
const edited = 'maskdemo';

// Puts into the page a log of what the benchmark times: each press of a
// button, as { press: action, at }, and each state of the status lines,
// as { state, at } (an observer may see several changes at once, and
// takes the states between from their old values).
function watch(tab) {
    return tab.evaluate(() => {
        const log = [];
        window.benchmarkLog = log;
        document.addEventListener('click', (event) => {
            const action = event.target.closest?.('button[data-action]')?.dataset.action;
            if (action) {
                log.push({ press: action, at: performance.now() });
            }
        }, true);
        for (const status of document.querySelectorAll('.editor-status')) {
            new MutationObserver((records) => {
                const at = performance.now();
                const states = [...records.slice(1).map((record) => record.oldValue), status.dataset.state];
                states.forEach((state) => log.push({ state, at }));
            }).observe(status, { attributes: true, attributeFilter: ['data-state'], attributeOldValue: true });
        }
        return true;
    });
}

// Presses the button `action` and waits until the status line is in one
// of `states`; resolves to the time from the press to the first of
// `timed` (by default the states waited for), in ms, or throws with what
// the status line says when the editor ended in another of `states`.
async function press(tab, action, states, { timed = states, seconds = 120 } = {}) {
    const from = await tab.evaluate(() => window.benchmarkLog.length);
    await pressButton(tab, edited, action);
    const log = await tab.waitWithin(seconds, (n, wanted) => {
        const since = window.benchmarkLog.slice(n);
        return since.some(({ state }) => wanted.includes(state)) && since;
    }, from, states);
    const pressed = log.find((entry) => entry.press === action);
    const reached = log.find(({ state }) => timed.includes(state));
    if (!pressed || !reached) {
        const { state, text } = await editorStatus(tab, edited);
        throw new Error(`${action} ended ${state}: ${text}`);
    }
    return reached.at - pressed.at;
}

// Opens the editor, if it is not open, and waits until the compiler is
// loaded; resolves to the time from Edit to then, or undefined when it
// was open.
async function openEditor(tab) {
    if (await tab.evaluate((id) => Boolean(document.getElementById(id)), `${edited}-editor`)) {
        return undefined;
    }
    const time = await press(tab, 'edit', [EditorState.READY, EditorState.UNAVAILABLE],
        { timed: [EditorState.READY] });
    await tab.waitFor((id) => Boolean(document.getElementById(id)), `${edited}-editor`);
    return time;
}

// Runs `source` (maskdemo's own when not given) from the editor: the time
// from Run to the output shown, or, with `compiled`, to the compile's end.
// It waits for every state that a Run can end in. Each Run's source ends
// in a comment of its own, so that each compiles: the editor does not
// compile a source again that it ran unchanged.
let runNumber = 0;
async function run(tab, source = maskdemo, { compiled = false } = {}) {
    await openEditor(tab);
    runNumber += 1;
    await putSource(tab, edited, `${source}// run ${runNumber}\n`);
    return press(tab, 'run', RUN_ENDS, { timed: [compiled ? EditorState.RUNNING : EditorState.DONE] });
}

// The longest task of the page's own thread while `source` runs and its
// output comes, until the output is shown: Chromium's 'longtask' entries
// (tasks of 50 ms or more), elsewhere the longest gap of a setTimeout
// loop. Resolves to { time, how }.
async function longestTask(tab, source) {
    const how = await tab.evaluate(() => {
        const probe = { longest: 0, running: true };
        window.benchmarkProbe = probe;
        if (PerformanceObserver.supportedEntryTypes?.includes('longtask')) {
            probe.add = (entries) => entries.forEach((entry) => {
                probe.longest = Math.max(probe.longest, entry.duration);
            });
            probe.observer = new PerformanceObserver((list) => probe.add(list.getEntries()));
            probe.observer.observe({ type: 'longtask' });
            return 'longtask';
        }
        let last = performance.now();
        const tick = () => {
            const now = performance.now();
            probe.longest = Math.max(probe.longest, now - last);
            last = now;
            if (probe.running) {
                setTimeout(tick, 0);
            }
        };
        setTimeout(tick, 0);
        return 'gap';
    });
    await run(tab, source);
    // The task that shows the output ends before its entry, or the next
    // tick, comes: a frame drawn after it and a task after that one, and
    // the entries that the observer has not yet handed on are taken.
    const time = await tab.evaluate(() => new Promise((done) => {
        requestAnimationFrame(() => setTimeout(() => {
            const probe = window.benchmarkProbe;
            probe.running = false;
            probe.add?.(probe.observer.takeRecords());
            done(probe.longest);
        }));
    }));
    return { time, how: how === 'longtask' ? 'from \'longtask\' entries (those of 50 ms or more)'
        : 'as the longest gap of a setTimeout loop' };
}

// Every figure of one engine, each undefined where it could not be had,
// with `notes` that say why, and what was measured.
async function measureEngine(name, origin) {
    const figures = {};
    const notes = [];
    const missing = find(name).missing;
    if (missing) {
        notes.push(`not measured: ${missing}`);
        return { figures, notes };
    }
    let engine;
    try {
        engine = await start(name, modules);
    } catch (error) {
        notes.push(`not measured: it did not start (${error.message})`);
        return { figures, notes };
    }
    // Takes one figure, or notes why it could not.
    const take = async (key, what, step) => {
        try {
            figures[key] = await step();
        } catch (error) {
            notes.push(`${what}: ${error.message}`);
        }
    };
    try {
        const tab = await engine.newTab();
        await tab.setViewport(1280, 900).catch(() => {});
        await tab.open(`${origin}/`);
        await watch(tab);
        let runs = 0;
        await take('firstLoad', 'first visit, loading', () => openEditor(tab));
        await take('firstRun', 'first visit, first Run', async () => {
            runs += 1;
            return run(tab);
        });
        // A later visit: the same browser context, the page loaded again,
        // the compiler's files in the browser's cache.
        await tab.open(`${origin}/`);
        await watch(tab);
        runs = 0;
        await take('laterLoad', 'later visit, loading', () => openEditor(tab));
        await take('laterRun', 'later visit, first Run', async () => {
            runs += 1;
            return run(tab);
        });
        await take('warmRun', 'warm Run', async () => {
            const times = [];
            for (let n = 0; n < WARM_RUNS; n++) {
                runs += 1;
                times.push(await run(tab));
            }
            return median(times);
        });
        for (const lines of COMPILE_LINES) {
            await take(`compile${lines}`, `compile of ${thousands(lines)} lines`, async () => {
                runs += 1;
                return run(tab, sourceOfLines(lines), { compiled: true });
            });
        }
        if (!short) {
            await take('memory', 'memory', async () => {
                for (let source = maskdemo; runs < MEMORY_AFTER_RUNS; source = undefined) {
                    runs += 1;
                    await run(tab, source);
                }
                const { bytes, what } = tabMemory(tab);
                notes.push(`memory: ${what}`);
                return bytes / 1e6;
            });
        }
        await take('longestTask', 'longest task', async () => {
            const { time, how } = await longestTask(tab, shortLines);
            notes.push(`longest task: ${how}`);
            return time === 0 && how.includes('longtask') ? '<50' : time;
        });
        await tab.close();
        // The page itself, each load with nothing cached where the engine
        // has a new context for each tab, timed by the page's own mark of
        // the moment that all outputs are shown.
        await take('page', 'the page', async () => {
            const times = [];
            for (let load = 0; load < PAGE_LOADS; load++) {
                const each = await engine.newTab();
                await each.open(`${origin}/`);
                times.push(await each.evaluate(
                    () => performance.getEntriesByName('outputs-shown')[0].startTime));
                await each.close();
            }
            return median(times);
        });
        if (name === 'webkit') {
            notes.push('the page: WebKit has one window, so every load but the first is from its cache');
        }
    } catch (error) {
        notes.push(`stopped: ${error.message}`);
    } finally {
        await engine.close().catch(() => {});
    }
    return { figures, notes };
}

const results = {};
if (compilerFiles.length > 0) {
    // Each file may be kept for an hour, as a web site's usually may, so
    // that a page loaded again takes its files from the browser's cache.
    const server = await serve(site, { headers: { 'Cache-Control': 'max-age=3600' } });
    for (const name of engines) {
        results[name] = await measureEngine(name, server.origin);
    }
    await server.close();
}

console.log();
console.log(`native start-up, median of ${NATIVE_RUNS} runs, ms: `
    + programs.map((program, n) => `${program} ${ms(nativeTimes[n])}`).join(', ')
    + `; all three ${ms(nativeAll)}`);
console.log(`native clang++ with the editor's flags, median of ${NATIVE_COMPILES}, ms: `
    + `maskdemo.cpp compiled, linked and run ${ms(nativeRun)}; compiled and linked, `
    + COMPILE_LINES.map((lines) => `${thousands(lines)} lines ${ms(nativeCompile[lines])}`).join(', ')
    + (nativeLeftOut.length > 0 ? ` (without ${nativeLeftOut.join(' ')}, which this clang++ does not know)` : ''));
console.log(`native clang++ -O0, median of ${NATIVE_COMPILES}, ms: `
    + `maskdemo.cpp compiled, linked and run ${ms(plainRun)}; compiled and linked, `
    + COMPILE_LINES.map((lines) => `${thousands(lines)} lines ${ms(plainCompile[lines])}`).join(', '));
console.log();
const column = 11;
const rows = [
    ['the page, navigation to all outputs shown, ms', 'page'],
    ['  ratio to the three native programs', 'page', nativeAll],
    ['first visit: Edit to the compiler loaded, ms', 'firstLoad'],
    ['first visit: first Run, ms', 'firstRun'],
    ['later visit: Edit to the compiler loaded, ms', 'laterLoad'],
    ['later visit: first Run, ms', 'laterRun'],
    [`warm Run, median of ${WARM_RUNS}, ms`, 'warmRun'],
    ['  ratio to native, the editor\'s flags', 'warmRun', nativeRun],
    ['  ratio to native clang++ -O0', 'warmRun', plainRun],
    ...COMPILE_LINES.flatMap((lines) => [
        [`compile of ${thousands(lines)} lines, ms`, `compile${lines}`],
        ['  ratio to native, the editor\'s flags', `compile${lines}`, nativeCompile[lines]],
        ['  ratio to native clang++ -O0', `compile${lines}`, plainCompile[lines]],
    ]),
    ...(short ? [] : [[`memory after ${MEMORY_AFTER_RUNS} Runs, MB`, 'memory']]),
    ['longest task, 64 KiB of short lines, ms', 'longestTask'],
];
const width = Math.max(...rows.map(([label]) => label.length)) + 2;
console.log(''.padEnd(width) + engines.map((name) => name.padStart(column)).join(''));
for (const [label, key, base] of rows) {
    console.log(label.padEnd(width) + engines.map((name) => {
        const value = results[name]?.figures[key];
        return (label.startsWith('  ') ? ratio(value, base) : ms(value)).padStart(column);
    }).join(''));
}
for (const name of engines) {
    for (const note of results[name]?.notes ?? ['not measured: the site has no compiler']) {
        console.log(`${name}: ${note}`);
    }
}

// The goals, each figure beside it: printed, never judged by a test.
const figure = (name, key, base) => {
    const value = results[name]?.figures[key];
    return base === null ? ms(value) : ratio(value, base);
};
const GOALS = [
    ['a warm Run within 1.0 times native clang++ -O0 compiling and running maskdemo.cpp in Chromium '
        + 'and Firefox, 2.0 in WebKit', 'warmRun', plainRun, { webkit: 2 }, 1],
    // A compile's own cost against native clang++ with the same checks:
    // what the page adds to a compile, not what the checks cost anywhere.
    ...COMPILE_LINES.filter((lines) => lines === 1000).map((lines) => [`a compile of ${thousands(lines)} lines `
        + 'within 3.0 times native clang++ with the editor\'s flags', `compile${lines}`, nativeCompile[lines], {}, 3]),
    ...COMPILE_LINES.filter((lines) => lines === 5000).map((lines) => [`a compile of ${thousands(lines)} lines `
        + 'within the page\'s 30 s, in ms', `compile${lines}`, null, {}, 30000]),
];
console.log();
for (const [what, key, base, goals, goal] of GOALS) {
    console.log(`goal: ${what}: ${engines.map((name) => {
        const value = figure(name, key, base);
        const met = value === '-' ? '' : ` (${Number(value) <= (goals[name] ?? goal) ? 'met' : 'missed'})`;
        return `${name} ${value}${met}`;
    }).join(', ')}`);
}
