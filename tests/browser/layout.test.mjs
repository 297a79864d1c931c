// Runs the checks of layout.checks.mjs in one browser engine, through the
// driver that they are written against (see there), made of the tabs of
// engines.mjs, with the page served on 127.0.0.1.
//
//   node layout.test.mjs ENGINE SITE MODULES [NAME...]
//
// ENGINE is chromium, firefox or webkit; SITE the folder the page is laid
// out in, MODULES the folder that the build ran "npm ci" in; NAMEs, when
// given, pick the checks to run, and a NAME after "!" leaves a check out.
// Exits 0 when the page passes, 1 when it does not and 77 when the engine
// or an npm module is missing. A check that the engine cannot make
// (forced colours, a phone's width or a print in WebKit) is skipped, and
// says why.
//
// Firefox and WebKit take the colour scheme and forced colours only when
// they start, so the engine starts once for each setting that the checks
// ask for, and each check runs in a new tab, with nothing cached.

import { mkdtempSync } from 'node:fs';
import { readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ENGINES } from './browsers.mjs';
import { DRIVER_MODULES, start } from './engines.mjs';
import { SLOW_SCRIPT_MS, checks } from './layout.checks.mjs';
import { prepare } from './runner.mjs';
import { serve } from './server.mjs';
import { Unsupported } from './tab.mjs';

const [engineName, site, modules, ...names] = process.argv.slice(2);

if (!ENGINES.includes(engineName)) {
    console.log(`usage: node layout.test.mjs ENGINE SITE MODULES [NAME...] (ENGINE one of: ${ENGINES.join(', ')})`);
    process.exit(2);
}
prepare(engineName, modules, [...DRIVER_MODULES, 'axe-core']);

// The media that a check asks for, as engines.mjs's start takes it.
const mediaOf = ({ colorScheme = 'light', forcedColors = false }) => (forcedColors
    ? { colorScheme, forcedColors: 'active' } : { colorScheme });

function driverOf(tab, url, media) {
    return {
        modules,
        evaluate: (fn, ...args) => tab.evaluate(fn, ...args),
        press: (key) => tab.press(key),
        setViewport: (width, height) => tab.setViewport(width, height),
        // The engine was started with the media that the check asks for.
        emulate: (check) => {
            if (JSON.stringify(mediaOf(check)) !== JSON.stringify(media)) {
                throw new Error(`the engine runs with ${JSON.stringify(media)}, not ${JSON.stringify(mediaOf(check))}`);
            }
        },
        reload: () => tab.open(url),
        pdf: async () => {
            const folder = mkdtempSync(join(tmpdir(), 'lesson-pdf-'));
            try {
                await tab.pdf(join(folder, 'lesson.pdf'), {
                    format: 'A4',
                    margin: { top: '1cm', right: '1cm', bottom: '1cm', left: '1cm' },
                });
                return await readFile(join(folder, 'lesson.pdf'));
            } finally {
                await rm(folder, { recursive: true });
            }
        },
    };
}

const picked = names.filter((name) => !name.startsWith('!'));
const leftOut = names.filter((name) => name.startsWith('!')).map((name) => name.slice(1));
for (const name of [...picked, ...leftOut].filter((one) => !checks.some((check) => check.name === one))) {
    console.log(`FAIL: there is no check named ${JSON.stringify(name)}`);
    process.exit(1);
}
for (const name of leftOut) {
    console.log(`SKIP ${name}: left out for ${engineName} by the command line`);
}
const chosen = checks.filter(({ name }) => (picked.length === 0 || picked.includes(name))
    && !leftOut.includes(name));
const settings = [...new Set(chosen.map((check) => JSON.stringify(mediaOf(check))))];
const server = await serve(site);
// The checks that ask for a slow network get the page from a server that
// answers for its script only after the page's wait for it has passed.
const slow = await serve(site, { late: { '/lesson.js': SLOW_SCRIPT_MS } });
let failed = false;
try {
    for (const setting of settings) {
        const media = JSON.parse(setting);
        let engine;
        try {
            engine = await start(engineName, modules, { media });
        } catch (error) {
            if (!(error instanceof Unsupported)) {
                throw error;
            }
            for (const check of chosen.filter((one) => JSON.stringify(mediaOf(one)) === setting)) {
                console.log(`SKIP ${check.name}: ${error.message}`);
            }
            continue;
        }
        try {
            for (const check of chosen.filter((one) => JSON.stringify(mediaOf(one)) === setting)) {
                const tab = await engine.newTab();
                let result;
                try {
                    const driver = driverOf(tab, `${(check.slowScript ? slow : server).origin}/`, media);
                    await driver.setViewport(check.width, check.height);
                    driver.emulate(check);
                    await driver.reload();
                    result = await check.run(driver);
                } catch (error) {
                    if (!(error instanceof Unsupported)) {
                        throw error;
                    }
                    result = { skip: error.message };
                } finally {
                    await tab.close();
                }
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
            await engine.close();
        }
    }
} finally {
    await server.close();
    await slow.close();
}
process.exit(failed ? 1 : 0);
