// What the browser tests and the page benchmark share: a small web server
// for a folder, and one way to drive each of the three browser engines
// that the page is tested in, so that a check is written once:
//
//   chromium  headless Chromium, driven by puppeteer-core over CDP
//   firefox   headless Firefox ESR, driven by puppeteer-core over WebDriver BiDi
//   webkit    WebKitGTK's MiniBrowser, driven by WebKitWebDriver over W3C
//             WebDriver with selenium-webdriver. It has no headless mode, so
//             it runs in a display of its own (Xvfb) with a window manager
//             (openbox), without which its window never gets the focus.
//
// start(name, modules) starts an engine and returns an Engine; its tabs
// (Tab) take the same calls in every engine. Where an engine cannot do a
// thing (print to PDF in WebKit, say), the call throws Unsupported, which
// a check can catch to say so and go on.

import { spawn } from 'node:child_process';
import { accessSync, constants, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { createServer as createNetServer } from 'node:net';
import { delimiter, extname, join, normalize, resolve } from 'node:path';

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.svg': 'image/svg+xml',
    '.wasm': 'application/wasm',
    '.cpp': 'text/plain; charset=utf-8',
};

// Serves the files of the folder `root` on 127.0.0.1, on a port that the
// system picks. Resolves to { origin, failed, close }; `failed` lists the
// requests answered with an error, as "404 /path". With `cache`, each
// file may be kept for an hour, as a web site's usually may, so that a
// page loaded again takes its files from the browser's cache; without,
// the server sends no such header, as the tests need.
export function serve(root, { cache = false } = {}) {
    const failed = [];
    const server = createServer(async (request, response) => {
        const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
        const file = join(root, normalize(path.endsWith('/') ? `${path}index.html` : path));
        try {
            const body = await readFile(file);
            response.writeHead(200, {
                'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream',
                ...(cache ? { 'Cache-Control': 'max-age=3600' } : {}),
            });
            response.end(body);
        } catch {
            failed.push(`404 ${path}`);
            response.writeHead(404, { 'Content-Type': 'text/plain' });
            response.end('not found\n');
        }
    });
    return new Promise((resolve) => {
        server.listen(0, '127.0.0.1', () => resolve({
            origin: `http://127.0.0.1:${server.address().port}`,
            failed,
            // The browser may hold a connection open, one that it opened
            // ahead of a request that never came for one: closed here, it
            // does not keep the server waiting for it.
            close: () => new Promise((done) => {
                server.close(done);
                server.closeAllConnections();
            }),
        }));
    });
}

// Thrown by a call that the engine cannot carry out.
export class Unsupported extends Error {}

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

// puppeteer-core, from the folder that the build ran "npm ci" in.
function loadPuppeteer(folder) {
    return createRequire(resolve(folder, 'package.json'))('puppeteer-core');
}

function loadSelenium(folder) {
    return createRequire(resolve(folder, 'package.json'))('selenium-webdriver');
}

// Media features that a check may ask for when it starts an engine:
// { colorScheme: 'light' | 'dark', forcedColors: 'active' }. Chromium sets
// them in each tab; Firefox takes them as preferences when it starts;
// WebKit takes the colour scheme from its GTK theme and has no forced
// colours.
function firefoxPrefs(media) {
    const prefs = {};
    if (media.colorScheme) {
        // 0 dark, 1 light
        prefs['layout.css.prefers-color-scheme.content-override'] = media.colorScheme === 'dark' ? 0 : 1;
    }
    if (media.forcedColors === 'active') {
        // Always the system's colours in place of the page's.
        prefs['browser.display.document_color_use'] = 2;
    }
    return prefs;
}

// Starts the engine `name` with the packages that the build installed in
// `modules`. Resolves to an Engine; throws when the engine fails to start.
export async function start(name, modules, { media = {} } = {}) {
    const paths = find(name);
    if (paths.missing) {
        throw new Error(paths.missing);
    }
    if (name === 'webkit') {
        return WebKit.start(loadSelenium(modules), paths, media);
    }
    const puppeteer = loadPuppeteer(modules);
    if (name === 'chromium') {
        return new Puppeteer(name, await launch(puppeteer, paths.CHROMIUM), media);
    }
    const browser = await puppeteer.launch({
        browser: 'firefox',
        executablePath: paths.FIREFOX,
        headless: true,
        // puppeteer lets a page from a file load the files beside it;
        // Firefox as it ships does not, and the page must run as it ships.
        extraPrefsFirefox: { 'security.fileuri.strict_origin_policy': true, ...firefoxPrefs(media) },
    });
    return new Puppeteer(name, browser, {});
}

// Starts headless Chromium. puppeteer gives it a new, empty profile and
// removes that when the browser is closed. Chromium's sandbox cannot run as
// root, so only root goes without it.
function launch(puppeteer, chromium) {
    const args = [
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
    ];
    if (process.getuid?.() === 0) {
        args.push('--no-sandbox');
    }
    return puppeteer.launch({ executablePath: chromium, headless: true, args });
}

// The processes of each engine that run its pages: a name for them and a
// test of their command line, its arguments joined by spaces (Chromium
// rewrites its processes' command lines as one string so).
const PAGE_PROCESSES = {
    chromium: ['renderer', (line) => / --type=renderer( |$)/.test(line)],
    firefox: ['content (tab)', (line) => / -contentproc /.test(line) && / tab$/.test(line)],
    webkit: ['WebKitWebProcess', (line) => /^\S*WebKitWebProcess( |$)/.test(line)],
};

// Every process that descends from one of `pids`, as [{ pid, line }],
// `line` its command line with spaces between its arguments; none where
// there is no /proc.
function descendants(pids) {
    const parents = new Map();
    let names;
    try {
        names = readdirSync('/proc').filter((name) => /^\d+$/.test(name));
    } catch {
        return [];
    }
    for (const name of names) {
        try {
            // The parent's pid is the second field after the name, which
            // is in parentheses and may hold spaces.
            const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
            parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
        } catch {
            // It ended meanwhile.
        }
    }
    const found = [];
    const wanted = new Set(pids);
    for (let grew = true; grew;) {
        grew = false;
        for (const [pid, parent] of parents) {
            if (wanted.has(parent) && !wanted.has(pid)) {
                wanted.add(pid);
                grew = true;
            }
        }
    }
    for (const pid of wanted) {
        try {
            const line = readFileSync(`/proc/${pid}/cmdline`, 'utf8').replace(/\0$/, '').replaceAll('\0', ' ');
            found.push({ pid, line });
        } catch {
            // It ended meanwhile.
        }
    }
    return found;
}

// The resident memory of the process `pid` in bytes, or undefined.
function residentBytes(pid) {
    try {
        const kilobytes = readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+) kB$/m);
        return kilobytes ? Number(kilobytes[1]) * 1024 : undefined;
    } catch {
        return undefined;
    }
}

// In-page code: a function, run in the page as its source text with the
// arguments given (which must be JSON), and what it returns, or resolves
// to, handed back; or a string, a script run as it is (a library put into
// the page, say).
const callText = (fn) => (typeof fn === 'string' ? fn : `return (${fn}).apply(null, arguments);`);

const until = (ms) => new Promise((done) => setTimeout(done, ms));

// Everything a check does in a tab, whatever the engine.
class Tab {
    // Waits until the page has shown every output.
    async open(url) {
        await this.goto(url);
        await this.waitFor(() => document.body.dataset.state === 'done');
    }

    // Waits, up to 10 s, until `fn` returns something true in the page.
    async waitFor(fn, ...args) {
        return this.waitWithin(10, fn, ...args);
    }

    // Waits, up to `seconds`, until `fn` returns something true in the page.
    async waitWithin(seconds, fn, ...args) {
        const end = Date.now() + seconds * 1000;
        for (;;) {
            const value = await this.evaluate(fn, ...args).catch(() => undefined);
            if (value) {
                return value;
            }
            if (Date.now() > end) {
                throw new Error(`waited ${seconds} s in vain for ${fn}`);
            }
            await until(50);
        }
    }

    focus(selector) {
        return this.evaluate((css) => document.querySelector(css).focus(), selector);
    }

    // The memory of the tab, as { bytes, what }: the resident memory of
    // the largest of the engine's processes that run pages (which the
    // page and its workers run in), read from Linux's /proc. No engine
    // tells a page's memory, its workers' included, in another way that
    // holds here (Chromium's performance.measureUserAgentSpecificMemory
    // needs a cross-origin isolated page).
    async memory() {
        const [kind, test] = PAGE_PROCESSES[this.engine];
        const found = descendants(this.enginePids()).filter(({ line }) => test(line))
            .map(({ pid }) => residentBytes(pid)).filter((bytes) => bytes !== undefined);
        if (found.length === 0) {
            throw new Unsupported(`no ${kind} process found in /proc`);
        }
        return { bytes: Math.max(...found), what: `the resident memory (RSS) of the largest ${kind} process` };
    }

    // The element's box in the window, once it is scrolled into sight.
    box(selector) {
        return this.evaluate((css) => {
            const node = document.querySelector(css);
            node.scrollIntoView({ block: 'nearest', inline: 'nearest' });
            const { x, y, width, height } = node.getBoundingClientRect();
            return { x, y, width, height };
        }, selector);
    }

    // The accessible name of every element that takes the focus in the
    // element `selector`, as [{ id, text, name }], `text` its visible text.
    // Computed from the DOM's ARIA attributes and text; Chromium's tab reads
    // its accessibility tree instead.
    accessibleNames(selector) {
        return this.evaluate((css) => {
            const text = (node) => node.innerText ?? node.textContent;
            const name = (node) => {
                if (node.getAttribute('aria-labelledby')) {
                    return node.getAttribute('aria-labelledby').split(/\s+/)
                        .map((id) => text(document.getElementById(id) ?? document.body)).join(' ');
                }
                return node.getAttribute('aria-label') ?? text(node);
            };
            return [...document.querySelector(css).querySelectorAll('a[href], [tabindex]')]
                .filter((node) => node.tabIndex >= 0)
                .map((node) => ({ id: node.id, text: text(node), name: name(node) }));
        }, selector);
    }
}

// Chromium and Firefox, through puppeteer. Each tab is a browser context
// of its own: a new, empty profile, with nothing cached.
class Puppeteer {
    constructor(name, browser, media) {
        this.name = name;
        this.browser = browser;
        this.media = media;
    }

    // { profile: true } opens the tab in the browser's own profile in
    // place of a new one: its cache is on disk, as a learner's browser
    // keeps it, and holds larger files than a new context's cache, which
    // is kept in memory. { proxy: ORIGIN } sends every request of a new
    // context to the server at ORIGIN as to a proxy, so that a page can be
    // opened under a name of its own, which no name server need know.
    async newTab({ profile = false, proxy } = {}) {
        const context = profile ? this.browser.defaultBrowserContext()
            : await this.browser.createBrowserContext(proxy ? { proxyServer: proxy } : {});
        const page = await context.newPage();
        const features = Object.entries(this.media).map(([feature, value]) => ({
            name: { colorScheme: 'prefers-color-scheme', forcedColors: 'forced-colors' }[feature],
            value,
        }));
        if (features.length > 0) {
            // puppeteer knows too few features by name: CDP's own call.
            const cdp = await page.createCDPSession();
            await cdp.send('Emulation.setEmulatedMedia', { features });
        }
        return new PuppeteerTab(this.name, context, page);
    }

    close() {
        return this.browser.close();
    }
}

class PuppeteerTab extends Tab {
    constructor(engine, context, page) {
        super();
        this.engine = engine;
        this.context = context;
        this.page = page;
        this.seen = [];
        // What shows a fault in a page that should have none: console
        // errors and warnings, script errors, failed loads and requests
        // that leave the page's own origin (for a page from a file, any
        // but its own).
        page.on('console', (message) => {
            if (message.type() === 'error' || message.type() === 'warn') {
                this.seen.push(`console ${message.type()}: ${message.text()}`);
            }
        });
        page.on('pageerror', (error) => this.seen.push(`script error: ${error.message}`));
        // A load that the browser gives up itself, as Firefox does with the
        // page's icon when the page is opened again, is no fault.
        page.on('requestfailed', (request) => {
            const reason = request.failure()?.errorText;
            if (!['NS_BINDING_ABORTED', 'net::ERR_ABORTED'].includes(reason)) {
                this.seen.push(`request failed: ${request.url()} (${reason})`);
            }
        });
        page.on('request', (request) => {
            const url = new URL(request.url());
            if (url.protocol !== 'data:' && this.origin !== undefined
                && (url.protocol === 'file:' ? url.href !== this.url : url.origin !== this.origin)) {
                this.seen.push(`request outside the page: ${request.url()}`);
            }
        });
    }

    async goto(url) {
        this.url = url;
        this.origin = new URL(url).origin;
        await this.page.goto(url);
    }

    enginePids() {
        return [this.context.browser().process()?.pid].filter(Boolean);
    }

    // The faults seen in the page since the tab was opened.
    async faults() {
        return this.seen;
    }

    evaluate(fn, ...args) {
        return this.page.evaluate(fn, ...args);
    }

    press(key) {
        return this.page.keyboard.press(key);
    }

    async hover(selector) {
        await this.page.hover(selector);
    }

    async moveMouse(x, y) {
        await this.page.mouse.move(x, y);
    }

    async click(selector) {
        await this.page.click(selector);
    }

    async tap(selector) {
        await this.page.tap(selector);
    }

    // A window `width` by `height` CSS pixels; a phone's has a touch screen.
    async setViewport(width, height, { phone = false } = {}) {
        await this.page.setViewport({ width, height, isMobile: phone, hasTouch: phone });
    }

    async screenshot(path, { selector, fullPage = false } = {}) {
        if (selector) {
            await this.evaluate(() => window.scrollTo(0, 0));
            const clip = await (await this.page.$(selector)).boundingBox();
            await this.page.screenshot({ path, clip });
        } else {
            await this.page.screenshot({ path, fullPage });
        }
    }

    // The page printed to PDF, into the file `path`, with puppeteer's
    // `options` (format, margin).
    async pdf(path, options = {}) {
        await this.page.pdf({ path, printBackground: false, ...options });
    }

    // Media emulation after the start, Chromium's alone: `type` 'print' or
    // 'screen' (or undefined for none), and `features` as CDP has them,
    // [{ name: 'forced-colors', value: 'active' }] for one.
    async emulateMedia(type, features = []) {
        if (this.engine !== 'chromium') {
            throw new Unsupported(`${this.engine} sets media features only when it starts`);
        }
        const cdp = await this.page.createCDPSession();
        await cdp.send('Emulation.setEmulatedMedia', { media: type ?? '', features });
    }

    async accessibleNames(selector) {
        if (this.engine !== 'chromium') {
            return super.accessibleNames(selector);
        }
        // Chromium's accessibility tree, which names the element that has
        // the focus by its text whatever its role: asked with the focus on
        // the page itself.
        await this.evaluate(() => document.activeElement?.blur());
        const cdp = await this.page.createCDPSession();
        const { nodes } = await cdp.send('Accessibility.getFullAXTree');
        const names = [];
        for (const node of nodes) {
            if (node.role?.value === 'RootWebArea'
                || !node.properties?.some(({ name, value }) => name === 'focusable' && value.value)) {
                continue;
            }
            const { object } = await cdp.send('DOM.resolveNode',
                { backendNodeId: node.backendDOMNodeId });
            const { result } = await cdp.send('Runtime.callFunctionOn', {
                objectId: object.objectId,
                functionDeclaration: `function (css) {
                    return document.querySelector(css).contains(this) ? [this.id, this.innerText] : null;
                }`,
                arguments: [{ value: selector }],
                returnByValue: true,
            });
            if (result.value) {
                const [id, text] = result.value;
                names.push({ id, text, name: node.name?.value ?? '' });
            }
        }
        await cdp.detach();
        return names;
    }

    close() {
        return this.context === this.context.browser().defaultBrowserContext()
            ? this.page.close() : this.context.close();
    }
}

// A TCP port on 127.0.0.1 that is free now.
export function freePort() {
    return new Promise((done, failed) => {
        const server = createNetServer();
        server.on('error', failed);
        server.listen(0, '127.0.0.1', () => {
            const { port } = server.address();
            server.close(() => done(port));
        });
    });
}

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
class WebKit {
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

    press(key) {
        const { Key } = this.selenium;
        const keys = { Tab: Key.TAB, Enter: Key.ENTER, Escape: Key.ESCAPE, Space: Key.SPACE };
        return this.driver.actions().sendKeys(keys[key] ?? key).perform();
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
        const [outerWidth, outerHeight] = await this.evaluate(
            () => [window.outerWidth - window.innerWidth, window.outerHeight - window.innerHeight]);
        await this.driver.manage().window().setRect(
            { width: width + outerWidth, height: height + outerHeight });
        const inner = await this.evaluate(() => window.innerWidth);
        if (inner !== width) {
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
