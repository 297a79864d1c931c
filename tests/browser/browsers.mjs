// The programs that each of the three browser engines needs, found on
// PATH or where a variable of the environment says:
//
//   chromium  Chromium (CHROMIUM)
//   firefox   Firefox ESR (FIREFOX)
//   webkit    WebKitGTK's MiniBrowser (MINIBROWSER), driven by
//             WebKitWebDriver (WEBKIT_WEBDRIVER), in a display of its own
//             (XVFB) with a window manager (OPENBOX)
//
// find(name) says where they are, or which is missing, in a sentence that
// names its Debian package.

import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';

// The first of `names` that is an executable file, as a path or found on
// PATH; undefined when there is none.
function findProgram(...names) {
    const executable = (path) => {
        try {
            accessSync(path, constants.X_OK);
            return true;
        } catch {
            return false;
        }
    };
    for (const name of names) {
        if (name.includes('/')) {
            if (executable(name)) {
                return name;
            }
            continue;
        }
        for (const folder of (process.env.PATH ?? '').split(delimiter).filter(Boolean)) {
            if (executable(join(folder, name))) {
                return join(folder, name);
            }
        }
    }
    return undefined;
}

// The programs that each engine needs, each found by a variable of the
// environment when it is set (and then only there) or by its usual names.
const NEEDS = {
    chromium: [['CHROMIUM', 'Chromium (Debian package chromium)',
        ['chromium', 'chromium-browser', 'google-chrome-stable', 'google-chrome']]],
    firefox: [['FIREFOX', 'Firefox (Debian package firefox-esr)', ['firefox-esr', 'firefox']]],
    webkit: [
        ['WEBKIT_WEBDRIVER', 'WebKitWebDriver (Debian package webkit2gtk-driver)', ['WebKitWebDriver']],
        ['MINIBROWSER', 'MiniBrowser (Debian package webkit2gtk-driver)',
            ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
                '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser', 'MiniBrowser']],
        ['XVFB', 'Xvfb (Debian package xvfb)', ['Xvfb']],
        ['OPENBOX', 'openbox (Debian package openbox)', ['openbox']],
    ],
};

export const ENGINES = Object.keys(NEEDS);

// The paths of what the engine `name` needs, by variable, or { missing },
// a sentence that says what is not installed.
export function find(name) {
    const found = {};
    for (const [variable, what, names] of NEEDS[name]) {
        const path = process.env[variable] ? findProgram(process.env[variable]) : findProgram(...names);
        if (!path) {
            const where = process.env[variable] ? ` at ${process.env[variable]} (${variable})` : '';
            return { missing: `${what} is not installed${where}; set ${variable} to the one to run` };
        }
        found[variable] = path;
    }
    return found;
}
