// Tests the lesson page in one browser engine: the site served over HTTP
// on 127.0.0.1 by a server that the test starts and stops itself (its
// own, server.mjs, or for the checks host.SERVER one of Debian's web
// servers, see hosts.mjs), and the one-file lesson opened from disk.
//
//   node checks.test.mjs CHECK ENGINE SITE LESSON EXPECTED MODULES OUT
//
// CHECK is one of page, failures, lesson-file, editor and host.SERVER,
// each a file of checks by concern (page.checks.mjs, failures.checks.mjs,
// lesson-file.checks.mjs, editor.checks.mjs with the other
// editor-*.checks.mjs, host.checks.mjs); ENGINE one of chromium, firefox
// and webkit (see engines.mjs). SITE is the folder the page is laid out
// in, LESSON the one-file lesson, EXPECTED the folder of the programs'
// expected outputs, MODULES the folder that the build ran "npm ci" in and
// OUT where the screenshots go.
//
// Each check says "ok" or "FAIL" with its name. The test exits 0 when the
// page behaves, 1 when it does not, and 77 when the engine, an npm module
// or the check's web server is missing. A step that the engine cannot
// take (touch in WebKit, say) is left out with a note that says so.

import { existsSync } from 'node:fs';
import { ENGINES } from './browsers.mjs';
import { start } from './engines.mjs';
import { paths } from './expect.mjs';
import { SERVERS } from './hosts.mjs';
import { prepare, skip, status, step } from './runner.mjs';

// Each check: its file, the function there that runs it, and what that
// takes besides the engine. A file is imported only once the command
// line is known, since its tables of cases read the site's sources.
const checks = {
    page: ['./page.checks.mjs', 'page'],
    failures: ['./failures.checks.mjs', 'failures'],
    'lesson-file': ['./lesson-file.checks.mjs', 'lessonFile'],
    editor: ['./editor.checks.mjs', 'editor'],
};
for (const name of Object.keys(SERVERS)) {
    checks[`host.${name}`] = ['./host.checks.mjs', 'host', name];
}

const { check, engine: engineName, modules } = paths;
if (!checks[check] || !ENGINES.includes(engineName)) {
    console.log('usage: node checks.test.mjs CHECK ENGINE SITE LESSON EXPECTED MODULES OUT '
        + `(CHECK is one of: ${Object.keys(checks).join(', ')}; ENGINE one of: ${ENGINES.join(', ')})`);
    process.exit(2);
}
prepare(engineName, modules, undefined, check === 'editor' || check.startsWith('host.') ? 240 : 90);
const server = SERVERS[check.replace(/^host\./, '')];
if (check.startsWith('host.') && !existsSync(server.program)) {
    skip(`${server.program} is not installed (Debian package ${server.package})`);
}
const [file, run, ...more] = checks[check];
const checked = await import(file);
const engine = await start(engineName, modules);
try {
    step(`checking ${check}`);
    await checked[run](engine, ...more);
    step('closing the engine');
} finally {
    await engine.close();
}
process.exit(status());
