// A tab of any of the three engines: what a check does in a page, written
// once. Each engine's adapter (puppeteer.mjs, webkit.mjs) makes its tabs
// from Tab and gives them the calls that differ: goto, evaluate, press,
// hover, moveMouse, click, tap, setViewport, screenshot, pdf,
// emulateMedia, faults and close, and enginePids, the processes of the
// engine. Where an engine cannot do a thing (print to PDF in WebKit, say),
// the call throws Unsupported, which a check can catch to say so and go
// on.

import { PageState } from './states.mjs';

// Thrown by a call that the engine cannot carry out.
export class Unsupported extends Error {}

// Resolves after `ms` milliseconds.
export const until = (ms) => new Promise((done) => setTimeout(done, ms));

// Everything a check does in a tab, whatever the engine.
export class Tab {
    // Opens `url` and waits until the page has shown every output.
    async open(url) {
        await this.goto(url);
        await this.outputsShown();
    }

    // Waits until the page in the tab has shown every output.
    outputsShown() {
        return this.waitFor((done) => document.body.dataset.state === done, PageState.DONE);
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
