// What every browser test does around its checks: it skips, with status
// 77 and the reason, when its engine or an npm module is missing; it runs
// each check by name, saying "ok" or "FAIL" with the name, and goes on
// after a failed one; it notes a step that the engine cannot take, and
// goes on; and it fails when a browser stops answering, saying what it was
// doing then.

import { find } from './browsers.mjs';
import { missingModule } from './engines.mjs';
import { Unsupported } from './tab.mjs';

let engineName = '';
let failures = 0;
let doing = 'starting the engine';

export function skip(reason) {
    console.log(`SKIP: ${reason}`);
    process.exit(77);
}

// Skips the test when the engine `name`, or one of the npm modules
// `names` in `modules`, is missing; then, given `seconds`, fails it when
// it has not ended by then, for a browser that stops answering leaves a
// call waiting for ever.
export function prepare(name, modules, names, seconds) {
    engineName = name;
    const found = find(name);
    if (found.missing) {
        skip(found.missing);
    }
    const missing = missingModule(modules, names);
    if (missing) {
        skip(missing);
    }
    if (seconds === undefined) {
        return;
    }
    setTimeout(() => {
        console.log(`FAIL: ${engineName}: no end after ${seconds} s, while ${doing}`);
        process.exit(1);
    }, seconds * 1000).unref();
}

export function fail(message) {
    console.log(`FAIL: ${engineName}: ${message}`);
    failures += 1;
}

// Says what the test is doing, which a test that takes too long tells.
export function step(what) {
    doing = what;
}

// Runs the check named `name`, `run()`, and says whether it passed. A
// check fails by calling fail(), and goes on to find what more is wrong.
export async function check(name, run) {
    const before = failures;
    step(name);
    await run();
    console.log(`${failures > before ? 'FAIL' : 'ok  '} ${name}`);
}

// Runs `run`; when the engine cannot take it, says so and goes on.
export async function where(what, run) {
    try {
        await run();
    } catch (error) {
        if (!(error instanceof Unsupported)) {
            throw error;
        }
        console.log(`note: ${engineName} leaves out ${what}: ${error.message}`);
    }
}

// The status that the test ends with.
export const status = () => (failures > 0 ? 1 : 0);
