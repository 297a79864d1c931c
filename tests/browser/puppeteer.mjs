// Chromium and Firefox, driven by puppeteer-core: Chromium over the
// DevTools protocol (CDP), headless; Firefox ESR over WebDriver BiDi,
// headless, with Firefox's own security.fileuri.strict_origin_policy.

import { Tab, Unsupported } from './tab.mjs';

// The media features that Firefox takes as preferences when it starts
// (see engines.mjs); Chromium sets them in each tab.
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

// Starts the engine `name`, chromium or firefox, with the module
// `puppeteer` and the programs found (`paths`, see browsers.mjs), and the
// media features that a check asks for; resolves to an Engine.
export async function startPuppeteer(name, puppeteer, paths, media) {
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

    // Presses `key` with the keys `held` ('Shift', 'Control') held down.
    async press(key, held = []) {
        for (const down of held) {
            await this.page.keyboard.down(down);
        }
        await this.page.keyboard.press(key);
        for (const up of [...held].reverse()) {
            await this.page.keyboard.up(up);
        }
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
