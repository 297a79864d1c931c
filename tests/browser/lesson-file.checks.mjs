// The checks of the one-file lesson (browser.lesson-file.ENGINE), copied
// into a folder of its own and opened from there.

import { cpSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { expectAllShown, expectNames, expectNoFaults, paths, scratch } from './expect.mjs';
import { check, fail } from './runner.mjs';
import { EditorState } from './states.mjs';

// Its Content-Security-Policy allows its own script and style by their
// hashes and nothing inline besides; it has no compiler beside it, and so
// no links to its licences.
function policyAllowsOnlyItsOwn(html) {
    const policy = html.match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/)?.[1];
    if (!policy || !/script-src 'sha256-[\w+/=]+' 'wasm-unsafe-eval';/.test(policy)
        || !/style-src 'sha256-[\w+/=]+';/.test(policy) || policy.includes('unsafe-inline')
        || !policy.startsWith("default-src 'none';")) {
        fail(`the one-file lesson's Content-Security-Policy is ${JSON.stringify(policy)}`);
    }
    if (html.includes('compiler/LICENSES/')) {
        fail('the one-file lesson links to the compiler\'s licences, which it does not carry');
    }
}

// Edit, in a page that carries no editor, says that editing is not
// available there, and why, in its status line, and points to the site
// zip, which has the editor, and loads nothing.
async function editSaysWhyNot(tab) {
    await tab.evaluate(() => document.querySelector('[data-program="maskdemo"] button[data-action="edit"]').click());
    const told = await tab.evaluate(() => {
        const status = document.querySelector('[data-program="maskdemo"] .editor-status');
        return { state: status.dataset.state, text: status.textContent };
    });
    if (told.state !== EditorState.UNAVAILABLE || !told.text.includes('not available in the one-file lesson')
        || !told.text.includes('-site.zip') || !told.text.includes('python3 -m http.server')) {
        fail(`Edit in the one-file lesson says ${JSON.stringify(told)}`);
    }
}

// All three programs run and show their outputs, paired and named, and
// nothing is loaded; Edit says why it does not edit; script slipped into
// a copy of it does not run.
export async function lessonFile(engine) {
    const html = readFileSync(paths.lesson, 'utf8');
    await check('its policy allows its own script and style alone', () => policyAllowsOnlyItsOwn(html));
    const folder = scratch();
    const copy = join(folder, 'operator-demos-lesson.html');
    cpSync(paths.lesson, copy);
    const slippedCopy = join(folder, 'slipped.html');
    writeFileSync(slippedCopy, html.replace('</body>',
        '<script>document.body.dataset.inlineScript = "ran";</script>\n</body>'));

    const tab = await engine.newTab();
    await tab.open(pathToFileURL(copy).href);
    await check('opened from disk, every output shown as expected and paired', () => expectAllShown(tab));
    await check('every focusable element named by its text, no two alike', () => expectNames(tab));
    await check('Edit says that editing is not available here, and why', () => editSaysWhyNot(tab));
    await check('nothing requested, nothing wrong in the console', () => expectNoFaults(tab));
    await check('script slipped into a copy does not run', async () => {
        await tab.open(pathToFileURL(slippedCopy).href);
        if (await tab.evaluate(() => document.body.dataset.inlineScript)) {
            fail('script slipped into the one-file lesson ran');
        }
    });
    await tab.close();
    rmSync(folder, { recursive: true });
}
