// WebKit: WebKitGTK's MiniBrowser, driven by WebKitWebDriver over W3C
// WebDriver with selenium-webdriver. It has no headless mode, so it runs
// in a display of its own (Xvfb) with a window manager (openbox), without
// which its window never gets the focus.

import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { freePort } from './server.mjs';
import { Tab, Unsupported, until } from './tab.mjs';

// In-page code: a function, run in the page as its source text with the
// arguments given (which must be JSON), and what it returns, or resolves
// to, handed back; or a string, a script run as it is (a library put into
// the page, say).
const callText = (fn) => (typeof fn === 'string' ? fn : `return (${fn}).apply(null, arguments);`);

// Resolves to the first line that `child` writes to `stream` (stdout, or
// the pipe numbered so) that passes `test`; rejects when it ends first, or
// has written no such line in 15 s.
function lineFrom(child, stream, what, test = () => true) {
    return new Promise((done, failed) => {
        const timer = setTimeout(() => failed(new Error(`${what} did not start within 15 s`)), 15000);
        timer.unref();
        let text = '';
        child.stdio[stream].on('data', (data) => {
            text += data;
            const line = text.split('\n').slice(0, -1).find(test);
            if (line !== undefined) {
                clearTimeout(timer);
                done(line);
            }
        });
        child.on('exit', (code) => failed(new Error(`${what} ended (exit status ${code}) before it started`)));
        child.on('error', failed);
    });
}

// Waits, up to 10 s, until the WebDriver server `child` at `server`
// answers that it is ready.
async function waitForDriver(child, server) {
    const end = Date.now() + 10000;
    for (;;) {
        if (child.exitCode !== null || child.signalCode !== null) {
            throw new Error(`WebKitWebDriver ended (${child.exitCode ?? child.signalCode}) before it started`);
        }
        const ready = await fetch(`${server}/status`).then((response) => response.json())
            .then((status) => status.value?.ready, () => false);
        if (ready) {
            return;
        }
        if (Date.now() > end) {
            throw new Error(`WebKitWebDriver did not answer at ${server} within 10 s`);
        }
        await until(50);
    }
}

// WebKitGTK's MiniBrowser. It runs as Safari ships, with the Tab key
// reaching links only when they have a tabindex (Safari's "Press Tab to
// highlight each item on a webpage" is off by default). WebKitWebDriver
// has one session at a time, so the engine has one tab, a window of its
// own, and the tests must not run two WebKit engines at once.
export class WebKit {
    static async start(selenium, paths, media) {
        if (media.forcedColors) {
            throw new Unsupported('WebKit has no forced colours');
        }
        const engine = new WebKit(selenium);
        try {
            await engine.launch(paths, media);
        } catch (error) {
            await engine.close();
            throw error;
        }
        return engine;
    }

    constructor(selenium) {
        this.name = 'webkit';
        this.selenium = selenium;
        this.children = [];
        // Should the test end without closing the engine, its programs go too.
        this.cleanup = () => this.children.forEach((child) => child.kill());
        process.on('exit', this.cleanup);
    }

    spawn(path, args, env, stdio) {
        const child = spawn(path, args, { env, stdio });
        this.children.push(child);
        return child;
    }

    async launch(paths, media) {
        // Xvfb picks a free display and writes its number to fd 3.
        const xvfb = this.spawn(paths.XVFB,
            ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
            process.env, ['ignore', 'ignore', 'ignore', 'pipe']);
        const display = `:${(await lineFrom(xvfb, 3, 'Xvfb')).trim()}`;
        // No accessibility bus: there is no desktop session to have one.
        const env = { ...process.env, DISPLAY: display, NO_AT_BRIDGE: '1' };
        // WebKitGTK takes prefers-color-scheme from the GTK theme.
        if (media.colorScheme) {
            env.GTK_THEME = media.colorScheme === 'dark' ? 'Adwaita:dark' : 'Adwaita';
        }
        const openbox = this.spawn(paths.OPENBOX, ['--startup', 'echo openbox started'],
            env, ['ignore', 'pipe', 'ignore']);
        await lineFrom(openbox, 1, 'openbox', (line) => line === 'openbox started');
        const port = await freePort();
        const driver = this.spawn(paths.WEBKIT_WEBDRIVER, [`--port=${port}`], env, 'ignore');
        const server = `http://127.0.0.1:${port}`;
        await waitForDriver(driver, server);
        this.driver = await new this.selenium.Builder()
            .usingServer(server)
            .withCapabilities({
                browserName: 'MiniBrowser',
                'webkitgtk:browserOptions': {
                    binary: paths.MINIBROWSER,
                    args: ['--automation', '--enable-tabs-to-links=false'],
                },
            })
            .build();
        await this.driver.manage().window().setRect({ x: 0, y: 0, width: 1280, height: 900 });
    }

    async newTab() {
        if (this.tab) {
            await this.tab.goto('about:blank');
        }
        this.tab = new WebKitTab(this.selenium, this.driver, this.children.map((child) => child.pid));
        return this.tab;
    }

    async close() {
        try {
            await this.driver?.quit();
        } finally {
            for (const child of this.children.reverse()) {
                child.kill();
                if (child.exitCode === null && child.signalCode === null) {
                    await new Promise((done) => child.once('exit', done));
                }
            }
            process.off('exit', this.cleanup);
        }
    }
}

// The narrowest that MiniBrowser's window has been seen to be, once it was
// asked for less: asked for less again, it fails at once.
let narrowest = 0;

class WebKitTab extends Tab {
    constructor(selenium, driver, pids) {
        super();
        this.engine = 'webkit';
        this.selenium = selenium;
        this.driver = driver;
        this.pids = pids;
    }

    enginePids() {
        return this.pids;
    }

    async goto(url) {
        this.url = url;
        await this.driver.get(url);
    }

    // WebDriver hands undefined back as null.
    evaluate(fn, ...args) {
        return this.driver.executeScript(callText(fn), ...args);
    }

    // WebDriver shows no console and no requests: the faults are the
    // requests outside the page that its resource timing lists (the
    // checks' own server tells the failed loads).
    async faults() {
        return this.evaluate((page) => {
            const own = new URL(page);
            return performance.getEntriesByType('resource').map((entry) => new URL(entry.name))
                .filter((url) => url.protocol !== 'data:'
                    && (own.protocol === 'file:' ? url.href !== own.href : url.origin !== own.origin))
                .map((url) => `request outside the page: ${url.href}`);
        }, this.url);
    }

    // Presses `key` with the keys `held` ('Shift', 'Control') held down.
    press(key, held = []) {
        const { Key } = this.selenium;
        const keys = { Tab: Key.TAB, Enter: Key.ENTER, Escape: Key.ESCAPE, Space: Key.SPACE,
            Shift: Key.SHIFT, Control: Key.CONTROL };
        const actions = this.driver.actions();
        held.forEach((down) => actions.keyDown(keys[down]));
        actions.sendKeys(keys[key] ?? key);
        [...held].reverse().forEach((up) => actions.keyUp(keys[up]));
        return actions.perform();
    }

    async pointAt(selector) {
        const { x, y, width, height } = await this.box(selector);
        return { x: Math.round(x + width / 2), y: Math.round(y + height / 2) };
    }

    async hover(selector) {
        await this.moveMouse(...Object.values(await this.pointAt(selector)));
    }

    async moveMouse(x, y) {
        await this.driver.actions().move({ x, y, origin: 'viewport' }).perform();
    }

    async click(selector) {
        const { x, y } = await this.pointAt(selector);
        await this.driver.actions().move({ x, y, origin: 'viewport' }).click().perform();
    }

    // WebKitWebDriver has no touch input.
    tap() {
        throw new Unsupported('WebKitWebDriver has no touch input');
    }

    // MiniBrowser's window is no narrower than its toolbar, about 450
    // pixels, and it has no touch screen: no phone.
    async setViewport(width, height, { phone = false } = {}) {
        if (phone) {
            throw new Unsupported('MiniBrowser cannot be as narrow as a phone, nor touched');
        }
        if (width < narrowest) {
            throw new Unsupported(`MiniBrowser's window cannot be ${width} pixels wide (it is ${narrowest} at the least)`);
        }
        const [outerWidth, outerHeight] = await this.evaluate(
            () => [window.outerWidth - window.innerWidth, window.outerHeight - window.innerHeight]);
        await this.driver.manage().window().setRect(
            { width: width + outerWidth, height: height + outerHeight });
        // The window manager may take the new size a while after the
        // driver has answered, more so on a busy machine: the width is
        // read until it is the one asked for, or has stayed the same for
        // a second and a half (a window can be no narrower than its
        // toolbar).
        let inner = await this.evaluate(() => window.innerWidth);
        for (let still = 0; inner !== width && still < 15; still += 1) {
            await until(100);
            const now = await this.evaluate(() => window.innerWidth);
            still = now === inner ? still : -1;
            inner = now;
        }
        if (inner !== width) {
            narrowest = inner > width ? inner : narrowest;
            throw new Unsupported(`MiniBrowser's window cannot be ${width} pixels wide (it is ${inner})`);
        }
    }

    async screenshot(path, { selector } = {}) {
        let png;
        if (selector) {
            await this.evaluate(() => window.scrollTo(0, 0));
            png = await this.driver.findElement(this.selenium.By.css(selector)).takeScreenshot();
        } else {
            png = await this.driver.takeScreenshot();
        }
        writeFileSync(path, png, 'base64');
    }

    pdf() {
        throw new Unsupported('WebKitWebDriver cannot print');
    }

    emulateMedia() {
        throw new Unsupported('WebKit cannot emulate media');
    }

    async close() {}
}
