// Starts one of the three browser engines that the page is tested in:
//
//   chromium  headless Chromium, driven by puppeteer-core over CDP
//   firefox   headless Firefox ESR, driven by puppeteer-core over WebDriver BiDi
//   webkit    WebKitGTK's MiniBrowser, driven by WebKitWebDriver over W3C
//             WebDriver with selenium-webdriver, in a display of its own
//
// start(name, modules) resolves to an Engine, whose tabs (Tab, in tab.mjs)
// take the same calls in every engine, so that a check is written once.
// The npm modules come from the folder that the build ran "npm ci" in.

import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { find } from './browsers.mjs';
import { startPuppeteer } from './puppeteer.mjs';
import { WebKit } from './webkit.mjs';

// The npm modules that driving the engines takes.
export const DRIVER_MODULES = ['puppeteer-core', 'selenium-webdriver'];

// A sentence that says which of the npm modules `names` is not installed
// in `modules`, the folder that the build ran "npm ci" in, and how it is
// installed; undefined when every one is there.
export function missingModule(modules, names = DRIVER_MODULES) {
    const missing = names.find((name) => !existsSync(join(modules, 'node_modules', name)));
    return missing && `the npm module ${missing} is not installed in ${modules}: the build installs it `
        + 'with "npm ci" from tests/browser/package-lock.json, which needs npm (Debian package npm) '
        + 'and the network';
}

const load = (modules, name) => createRequire(resolve(modules, 'package.json'))(name);

// Starts the engine `name` with the modules that the build installed in
// `modules`. `media` holds the media features that a check may ask for
// when it starts an engine: { colorScheme: 'light' | 'dark', forcedColors:
// 'active' }. Chromium sets them in each tab; Firefox takes them as
// preferences when it starts; WebKit takes the colour scheme from its GTK
// theme and has no forced colours. Resolves to an Engine; throws when the
// engine fails to start.
export async function start(name, modules, { media = {} } = {}) {
    const paths = find(name);
    if (paths.missing) {
        throw new Error(paths.missing);
    }
    if (name === 'webkit') {
        return WebKit.start(load(modules, 'selenium-webdriver'), paths, media);
    }
    return startPuppeteer(name, load(modules, 'puppeteer-core'), paths, media);
}
