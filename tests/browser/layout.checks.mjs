// The lesson page's layout, checked in whatever browser drives it: no
// layout shift while it loads, touch targets of 24 × 24 CSS pixels, the lit
// pair and the editor's chosen line visible in forced colours, the lit
// pair in contrast, the editor's borders in contrast, a phone that shows each
// line under its statement and wraps the sources, and a print that fits.
//
// Each check is { name, width, height, colorScheme, forcedColors,
// slowScript, run }. Whoever runs one sets the viewport to width × height
// CSS pixels, emulates the colour scheme ('light' or 'dark'; 'light' when
// not given) and forced colours (true or false; false when not given),
// loads the page afresh in a new profile or context, so that nothing is
// cached, and waits until it has shown every output, and then calls
// run(driver). With slowScript true, the page's script, lesson.js, comes
// SLOW_SCRIPT_MS late, past the time after which the page says that its
// script did not start. The driver is all that a
// check knows of the browser:
//
//   driver.evaluate(fn, ...args)  runs fn(...args) in the page and resolves
//                                 to its result (fn may return a promise);
//                                 fn may instead be a string of script,
//                                 run as it is, which is how a library is
//                                 put into the page
//   driver.press(key)             presses a key ('Tab', 'Enter', 'Escape')
//                                 where the focus is
//   driver.setViewport(width, height)
//   driver.emulate({ colorScheme, forcedColors })
//   driver.reload()               loads the page again and waits until
//                                 document.body.dataset.state is 'done'
//   driver.pdf()                  the page printed to A4 with margins of
//                                 1 cm, as a Buffer of PDF
//   driver.modules                the folder that "npm ci" ran in, with
//                                 node_modules/axe-core in it
//
// run resolves to { faults, figure }: faults is a list of what is wrong,
// empty when the page passes, and figure what was measured, for the log. It
// resolves to { skip: reason } when this browser or this machine cannot
// measure it. The print check reads the PDF with pdfinfo and pdftotext
// (Debian package poppler-utils).

import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { MISTAKES } from '../unit/mistakes.cases.mjs';
import { EditorState, RUN_ENDS } from './states.mjs';

const WIDE = { width: 1350, height: 900 };
const PHONE = { width: 360, height: 740 };
const CLS_BOUND = 0.1;
const TARGET = 24;
const MAX_PAGES = 4;
export const SLOW_SCRIPT_MS = 3000;

// The contrast ratio of two colours as getComputedStyle gives them,
// "rgb(R, G, B)" or "rgba(R, G, B, A)", from their relative luminance
// (WCAG 2).
function contrast(a, b) {
    const luminance = (colour) => {
        const [r, g, b] = colour.match(/[\d.]+/g).map(Number).slice(0, 3).map((value) => {
            const c = value / 255;
            return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (light + 0.05) / (dark + 0.05);
}

// The sum of the page's layout shifts since it started loading, as the
// browser reports them. Shifts just after an input do not count.
async function layoutShift(driver) {
    const total = await driver.evaluate(async () => {
        if (!PerformanceObserver.supportedEntryTypes?.includes('layout-shift')) {
            return null;
        }
        let sum = 0;
        const add = (entries) => {
            for (const entry of entries) {
                sum += entry.hadRecentInput ? 0 : entry.value;
            }
        };
        const observer = new PerformanceObserver((list) => add(list.getEntries()));
        observer.observe({ type: 'layout-shift', buffered: true });
        // What may still move the page: its fonts, images and other
        // loads, and its animations that end.
        await document.fonts.ready;
        if (document.readyState !== 'complete') {
            await new Promise((loaded) => window.addEventListener('load', loaded, { once: true }));
        }
        await Promise.all(document.getAnimations()
            .filter((animation) => animation.effect?.getComputedTiming().endTime !== Infinity)
            .map((animation) => animation.finished.catch(() => {})));
        // A frame's shifts are reported once it is drawn: two frames on,
        // every shift so far is with the observer, and what it has not
        // handed to its callback yet, takeRecords() hands over.
        await new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn)));
        add(observer.takeRecords());
        observer.disconnect();
        return sum;
    });
    if (total === null) {
        return { skip: 'this browser does not report layout shifts' };
    }
    return {
        faults: total < CLS_BOUND ? [] : [`the page shifts by ${total.toFixed(3)} while it loads `
            + `(bound ${CLS_BOUND})`],
        figure: `layout shift ${total.toFixed(4)}`,
    };
}

// Every statement and line, the links that the pairs are made of, is at
// least 24 × 24 pixels, or smaller but so far from every other that a
// circle of 24 pixels across, centred on it, meets no other link and no
// other such circle: what WCAG 2.2 asks of a target (2.5.8).
async function targetSize(driver) {
    const { faults, smallest } = await driver.evaluate((size) => {
        const targets = [...document.querySelectorAll('pre a[href]')].map((node) => {
            const box = node.getBoundingClientRect();
            return { node, box, x: box.left + box.width / 2, y: box.top + box.height / 2 };
        });
        const small = (t) => t.box.width < size || t.box.height < size;
        // The distance from the point (x, y) to the nearest point of box.
        const distance = (x, y, box) => Math.hypot(
            Math.max(box.left - x, 0, x - box.right), Math.max(box.top - y, 0, y - box.bottom));
        const found = [];
        for (const t of targets.filter(small)) {
            const crowded = targets.some((other) => other !== t
                && (distance(t.x, t.y, other.box) < size / 2
                    || (small(other) && Math.hypot(t.x - other.x, t.y - other.y) < size)));
            if (crowded) {
                found.push(`${t.node.id || t.node.textContent} is `
                    + `${t.box.width.toFixed(1)} × ${t.box.height.toFixed(1)} pixels, `
                    + 'with other links too close to it');
            }
        }
        const heights = targets.map((t) => t.box.height);
        return { faults: found, smallest: Math.min(...heights) };
    }, TARGET);
    return { faults, figure: `lowest target ${smallest.toFixed(1)} pixels high` };
}

// Lights a pair by focusing one of it, as the Tab key would.
function focusPair(driver, id) {
    return driver.evaluate((target) => document.getElementById(target).focus(), id);
}

// In forced colours the browser puts the system's colours in place of the
// page's, and the lit pair must still look different from the rest: the one
// of the pair that does not have the focus, which the focus ring does not
// mark, differs from an unlit link of its kind in a colour, outline, border
// or line under it. A background that the browser has made the colour of
// the page, Canvas, whatever its transparency, counts as none.
async function forcedColoursLit(driver) {
    const faults = [];
    for (const [focused, partner, unlit] of [
        ['maskdemo-statement-2', 'maskdemo-line-2', 'maskdemo-line-4'],
        ['maskdemo-line-3', 'maskdemo-statement-3', 'maskdemo-statement-5'],
    ]) {
        await focusPair(driver, focused);
        const lit = await driver.evaluate((id) => document.getElementById(id).classList.contains('lit'), partner);
        const [looks, unlitLooks] = await looksOf(driver, partner, unlit);
        const same = lit && looks === unlitLooks ? looks : null;
        if (same !== null) {
            faults.push(`with ${focused} focused, ${partner} is lit but looks like the unlit `
                + `${unlit}: ${same}`);
        }
    }
    return { faults };
}

// How the elements of `ids` look, each as a text of what may set it
// apart: a background that the browser has made the colour of the page,
// Canvas, whatever its transparency, counts as none.
function looksOf(driver, ...ids) {
    return driver.evaluate((list) => {
        const probe = document.body.appendChild(document.createElement('div'));
        probe.style.backgroundColor = 'Canvas';
        const rgb = (colour) => colour.match(/[\d.]+/g).slice(0, 3).join();
        const canvas = rgb(getComputedStyle(probe).backgroundColor);
        probe.remove();
        return list.map((id) => {
            const style = getComputedStyle(document.getElementById(id));
            const background = style.backgroundColor;
            return [
                rgb(background) === canvas || /, 0\)$/.test(background) ? 'none' : background,
                ...['color', 'outline-style', 'outline-color', 'border-top-style',
                    'border-bottom-style', 'text-decoration-line']
                    .map((property) => style.getPropertyValue(property)),
            ].join(' / ');
        });
    }, ids);
}

// In forced colours the line of the compiler's message chosen last, beside
// the editor's text, looks different from another marked line. The line
// numbers are made here as edit-box.js makes them, without its compiler.
async function forcedColoursChosen(driver) {
    await driver.evaluate(() => {
        const box = document.createElement('div');
        box.className = 'editor-box';
        box.id = 'gutter-probe';
        const gutter = document.createElement('pre');
        gutter.className = 'editor-gutter';
        const mark = (line, chosen) => {
            const node = document.createElement('span');
            node.className = `mark error${chosen ? ' chosen' : ''}`;
            node.id = `mark-${line}`;
            node.dataset.line = line;
            node.textContent = line;
            return node;
        };
        gutter.append(mark(1, true), '\n2\n', mark(3, false));
        box.append(gutter);
        document.querySelector('.pane.source').append(box);
    });
    const [chosen, marked] = await looksOf(driver, 'mark-1', 'mark-3');
    await driver.evaluate(() => document.getElementById('gutter-probe').remove());
    return { faults: chosen === marked ? [`the chosen line looks like another marked line: ${chosen}`] : [] };
}

// What tells the lit pair from the rest has a contrast of at least 3:1
// (WCAG 1.4.11): its background against the listing's, or a line under it
// or around it against the background it is drawn on.
async function litContrast(driver) {
    const faults = [];
    for (const [focused, partner] of [
        ['arithdemo-statement-2', 'arithdemo-line-2'],
        ['arithdemo-line-5', 'arithdemo-statement-5'],
    ]) {
        await focusPair(driver, focused);
        const cues = await driver.evaluate((id) => {
            const channels = (colour) => colour.match(/[\d.]+/g).map(Number);
            const opaque = (colour) => (channels(colour)[3] ?? 1) > 0;
            const node = document.getElementById(id);
            const style = getComputedStyle(node);
            const pane = getComputedStyle(node.closest('pre')).backgroundColor;
            const own = opaque(style.backgroundColor) ? style.backgroundColor : pane;
            const found = [];
            if (node.classList.contains('lit')) {
                if (opaque(style.backgroundColor)) {
                    found.push(['background', style.backgroundColor, pane]);
                }
                if (style.outlineStyle !== 'none') {
                    found.push(['outline', style.outlineColor, pane]);
                }
                if (style.textDecorationLine.includes('underline')) {
                    found.push(['underline', style.textDecorationColor, own]);
                }
                if (style.borderBottomStyle !== 'none') {
                    found.push(['border', style.borderBottomColor, pane]);
                }
            }
            return found;
        }, partner);
        const ratios = cues.map(([cue, colour, against]) => [cue, contrast(colour, against)]);
        const best = Math.max(0, ...ratios.map(([, ratio]) => ratio));
        if (best < 3) {
            faults.push(`with ${focused} focused, what marks ${partner} as lit has a contrast `
                + `below 3:1: ${ratios.map(([cue, ratio]) => `${cue} ${ratio.toFixed(2)}:1`).join(', ')
                    || 'nothing marks it'}`);
        }
    }
    return { faults };
}

// The editor's border stands out 3:1 from the page (WCAG 1.4.11), and
// so does the border of a text with errors in it from the editor's own
// background; such a text, focused, has an outline that it has not
// unfocused. The editor is made here as editor.js makes it, without its
// compiler, which this check does not load.
async function editorBorders(driver) {
    const colours = await driver.evaluate(() => {
        const box = document.createElement('div');
        box.className = 'editor-box';
        const area = document.createElement('textarea');
        area.className = 'editor-text';
        area.setAttribute('aria-invalid', 'true');
        box.append(area);
        document.querySelector('.pane.source').append(box);
        const page = getComputedStyle(document.body).backgroundColor;
        const outline = () => {
            const style = getComputedStyle(area);
            return style.outlineStyle === 'none' || parseFloat(style.outlineWidth) === 0
                ? null : style.outlineColor;
        };
        const unfocused = outline();
        area.focus();
        const focused = outline();
        const result = {
            page,
            box: getComputedStyle(box).borderTopColor,
            invalid: [getComputedStyle(area).borderTopColor, getComputedStyle(box).backgroundColor],
            unfocused,
            focused,
        };
        box.remove();
        return result;
    });
    const outlined = (colour) => (colour === null ? null : contrast(colour, colours.page));
    const found = {
        box: contrast(colours.box, colours.page),
        invalid: contrast(...colours.invalid),
        unfocused: outlined(colours.unfocused),
        focused: outlined(colours.focused),
    };
    const faults = [];
    if (found.box < 3) {
        faults.push(`the editor's border has a contrast of ${found.box.toFixed(2)}:1 against the page`);
    }
    if (found.invalid < 3) {
        faults.push(`a text with errors has a border of ${found.invalid.toFixed(2)}:1 against the editor`);
    }
    if (found.unfocused !== null || found.focused === null || found.focused < 3) {
        faults.push(`a text with errors has an outline of ${found.unfocused} unfocused, ${found.focused} focused`);
    }
    return { faults, figure: `border ${found.box.toFixed(2)}:1, with errors ${found.invalid.toFixed(2)}:1` };
}

// The compiler's messages of `cout << x > 3 ? "big" : "small";`, some
// 9,000 characters, most of them 31 notes from inside the C++ library,
// fit their box in the output pane, as a failed compile shows it: no line
// cut at the box's right edge nor the page's, folded to fit the window,
// and then in full, asked for with the box's button. The box is made as
// the editor makes it (edit-box.js's messagesBox), from the messages that
// the page's clang gave (mistakes.cases.mjs), without the compiler.
async function messagesFit(driver) {
    const { source, messages } = MISTAKES.find(({ name }) => name.startsWith('cout << x > 3'));
    const { folded, full } = await driver.evaluate(async (text, code) => {
        const module = (name) => import(new URL(name, document.baseURI).href);
        const [{ messagesBox }, { diagnosticsOf }] = await Promise.all([module('edit-box.js'),
            module('diagnostics.js')]);
        const pane = document.querySelector('[data-program="maskdemo"] .output');
        pane.replaceChildren(pane.querySelector('h3'),
            ...messagesBox('maskdemo.cpp', text, diagnosticsOf(text, 'maskdemo.cpp', code)));
        const box = pane.querySelector('.compiler-messages');
        const measure = () => {
            const edge = box.getBoundingClientRect().right;
            return {
                box: `${box.scrollWidth} in ${box.clientWidth}`,
                wide: box.scrollWidth > box.clientWidth,
                page: document.documentElement.scrollWidth > window.innerWidth,
                past: [...box.children].filter((line) => line.getBoundingClientRect().right > edge + 0.5).length,
                tall: box.getBoundingClientRect().height > window.innerHeight,
                height: Math.round(box.getBoundingClientRect().height),
                lines: box.textContent.split('\n').length - 1,
            };
        };
        const shown = measure();
        const button = pane.querySelector('.more-messages');
        button?.click();
        return { folded: shown, full: { ...measure(), button: Boolean(button) } };
    }, messages, source);
    const faults = [];
    for (const [what, shown] of [['folded', folded], ['in full', full]]) {
        if (shown.wide || shown.page || shown.past > 0) {
            faults.push(`the compiler's messages, ${what}, do not fit their box: ${JSON.stringify(shown)}`);
        }
    }
    if (folded.tall || !full.button || full.lines <= folded.lines) {
        faults.push(`the messages folded, ${JSON.stringify(folded)}, do not fit the window, or in full, `
            + `${JSON.stringify(full)}, show no more`);
    }
    return { faults, figure: `${folded.lines} lines folded, ${folded.height} pixels high, ${full.lines} in full, `
        + `the box ${full.box} pixels wide` };
}

// axe-core's rules that the editor once broke, which must find nothing,
// neither as a violation nor as what it leaves for review (the editor's
// own checks, editor-keyboard.checks.mjs, take them from here too).
export const AXE_KINDS = ['scrollable-region-focusable', 'aria-prohibited-attr', 'aria-allowed-attr',
    'nested-interactive', 'aria-valid-attr-value', 'label'];

// What axe-core, put into the page, finds now of AXE_KINDS, and any
// violation of serious or critical impact, each as a sentence.
async function axeFinds(driver) {
    const axe = readFileSync(join(driver.modules, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
    if (!(await driver.evaluate(() => Boolean(window.axe)))) {
        await driver.evaluate(axe);
    }
    return driver.evaluate(async (kinds) => {
        const { violations, incomplete } = await window.axe.run(document,
            { resultTypes: ['violations', 'incomplete'] });
        const found = (results, how) => results
            .filter(({ id, impact }) => kinds.includes(id)
                || (how === 'violation' && ['serious', 'critical'].includes(impact)))
            .map(({ id, nodes }) => `axe: ${how} ${id} at ${nodes.map((node) => node.target.join(' ')).join(', ')}`);
        return [...found(violations, 'violation'), ...found(incomplete, 'needs review')];
    }, AXE_KINDS);
}

// Polls `fn` in the page, every 50 ms for up to 10 s, until it returns
// something true, which it resolves to; or to null.
async function waitIn(driver, fn, ...args) {
    for (let tries = 0; tries < 200; tries++) {
        const value = await driver.evaluate(fn, ...args);
        if (value) {
            return value;
        }
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return null;
}

// Notes, once a frame, each time the focus is on the page's body, with
// the state of the status line `status` (a CSS selector) then, until
// bodySeen takes what it noted. `page` is a driver or a tab.
export const watchBody = (page, status) => page.evaluate((css) => {
    window.onBody = [];
    const look = () => {
        if (!document.activeElement || document.activeElement === document.body) {
            window.onBody.push(document.querySelector(css)?.dataset.state);
        }
        requestAnimationFrame(look);
    };
    look();
}, status);

export const bodySeen = (page) => page.evaluate(() => window.onBody.splice(0));

// What has the focus, as a short text; 'body' for the page's body.
const focusedNow = (driver) => driver.evaluate(() => {
    const node = document.activeElement;
    if (!node || node === document.body) {
        return 'body';
    }
    return `${node.tagName.toLowerCase()}${node.id ? `#${node.id}` : ''}${node.dataset.action
        ? `[${node.dataset.action}]` : ''}${node.closest('.editor-link') ? '.editor-link' : ''}`;
});

// Presses arithdemo's button `action` with the keyboard, its focus put
// there as the Tab key would.
async function pressByKey(driver, action) {
    await driver.evaluate((css) => document.querySelector(css).focus(),
        `[data-program="arithdemo"] button[data-action="${action}"]`);
    await driver.press('Enter');
}

// From the editor's text, Escape and then Tab, again and again, take the
// focus through arithdemo's section and out of it, never to the body:
// each stop on the way named, a control with its visible text in its
// name (a listing's region is named for what it holds, a text by its
// label).
async function tabThrough(driver) {
    const faults = [];
    await driver.evaluate(() => document.getElementById('arithdemo-editor').focus());
    for (let presses = 0; presses < 40; presses++) {
        await driver.press('Escape');
        await driver.press('Tab');
        const stop = await driver.evaluate(() => {
            const node = document.activeElement;
            if (!node || node === document.body || !node.closest('[data-program="arithdemo"]')) {
                return { out: true, body: !node || node === document.body };
            }
            const text = (node.innerText ?? node.textContent).trim();
            const name = (node.labels?.[0]?.textContent ?? node.getAttribute('aria-label')
                ?? node.getAttribute('aria-labelledby')?.split(' ')
                    .map((id) => document.getElementById(id)?.textContent).join(' ') ?? text).trim();
            return { text, name, what: node.getAttribute('role') === 'region' ? 'region' : node.tagName };
        });
        if (stop.out) {
            return stop.body ? [...faults, 'Tab from the editor\'s text left the focus on the body'] : faults;
        }
        if (!stop.name || (!['TEXTAREA', 'region'].includes(stop.what) && !stop.name.includes(stop.text))) {
            faults.push(`a ${stop.what} with the text ${JSON.stringify(stop.text)} is named ${JSON.stringify(stop.name)}`);
        }
    }
    return [...faults, 'Escape and Tab, 40 times, did not take the focus out of arithdemo\'s editor'];
}

// Run, pressed with Enter, hands the focus to Stop, and Stop, pressed with
// Enter, ends the Run, which waits for the compiler or compiles or runs
// a program that never ends, whichever it has come to: the focus is then
// on Run, or on Edit where the run ended with its output, and never on
// the body.
async function runAndStopByKeyboard(driver) {
    const faults = [];
    const status = '[data-program="arithdemo"] .editor-status';
    await driver.evaluate(() => {
        document.getElementById('arithdemo-editor').value = 'int main() {\n    for (;;) {\n    }\n}\n';
    });
    await watchBody(driver, status);
    await pressByKey(driver, 'run');
    const running = await focusedNow(driver);
    if (running !== 'button[stop]') {
        faults.push(`after Run, pressed with Enter, the focus is on ${running}, not Stop`);
    }
    await driver.press('Enter');
    const ended = await waitIn(driver, (css, ends) => ends.includes(document.querySelector(css).dataset.state),
        status, RUN_ENDS);
    const now = await focusedNow(driver);
    if (!ended || !['button[run]', 'button[edit]'].includes(now)) {
        faults.push(`Stop, pressed with Enter where Run left the focus, left it on ${now}, the run ended: ${ended}`);
    }
    const onBody = await bodySeen(driver);
    if (onBody.length > 0) {
        faults.push(`the focus was on the page's body, in the states ${[...new Set(onBody)].join(', ')}`);
    }
    return faults;
}

// The editor with the keyboard alone: Edit, Link and Reset pressed with
// Enter, each leaving the focus on a control, with nothing of AXE_KINDS
// after it; Link copies its link, and the Tab key from Link reaches it
// (Safari's Tab key, as it ships, passes over a link without a
// tabindex), and from the text out of the editor, with no trap; and Run
// and Stop as runAndStopByKeyboard says. Edit starts loading the
// compiler, which this check never waits for.
async function editorByKeyboard(driver) {
    const faults = [];
    const after = async (what, focused) => {
        const now = await focusedNow(driver);
        if (now !== focused) {
            faults.push(`after ${what} the focus is on ${now}, not ${focused}`);
        }
        faults.push(...(await axeFinds(driver)).map((found) => `after ${what}: ${found}`));
    };
    // The editor's buttons work once the page has loaded the editor.
    await waitIn(driver, () => !document.querySelector('[data-program="arithdemo"] button[data-action="edit"]')
        .disabled);
    await pressByKey(driver, 'edit');
    if (!(await waitIn(driver, () => Boolean(document.getElementById('arithdemo-editor'))))) {
        return { faults: ['Edit, pressed with Enter, did not open the editor'] };
    }
    await after('Edit', 'textarea#arithdemo-editor');
    faults.push(...await tabThrough(driver));
    faults.push(...await runAndStopByKeyboard(driver));
    await pressByKey(driver, 'link');
    await waitIn(driver, () => Boolean(document.querySelector('[data-program="arithdemo"] .editor-link a')));
    await after('Link', 'button[link]');
    // The page is served from 127.0.0.1, where the clipboard may be
    // written within the key's press; WebKit refused it after the await
    // for the link's compression.
    const told = await driver.evaluate(() => document.querySelector('[data-program="arithdemo"] .editor-status')
        .textContent);
    if (!told.includes('copied')) {
        faults.push(`Link, pressed with Enter, did not copy its link: ${JSON.stringify(told)}`);
    }
    await driver.press('Tab');
    const linked = await focusedNow(driver);
    if (linked !== 'a.editor-link') {
        faults.push(`Tab from Link took the focus to ${linked}, not the link that Link made`);
    }
    await pressByKey(driver, 'reset');
    await waitIn(driver, (css, reset) => document.querySelector(css).dataset.state === reset,
        '[data-program="arithdemo"] .editor-status', EditorState.RESET);
    await after('Reset', 'button[edit]');
    return { faults };
}

// axe-core's rules, with a pair lit: no lit link told apart by colour alone
// (link-in-text-block), and no serious or critical violation at all.
async function accessibility(driver) {
    const axe = readFileSync(join(driver.modules, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
    await driver.evaluate(axe);
    await focusPair(driver, 'arithdemo-statement-2');
    const violations = await driver.evaluate(async () => {
        const { violations } = await window.axe.run(document, { resultTypes: ['violations'] });
        return violations.map(({ id, impact, nodes }) => ({
            id, impact, targets: nodes.map((node) => node.target.join(' ')),
        }));
    });
    const faults = violations
        .filter(({ id, impact }) => id === 'link-in-text-block'
            || impact === 'serious' || impact === 'critical')
        .map(({ id, impact, targets }) => `axe: ${id} (${impact}) at ${targets.join(', ')}`);
    return { faults, figure: `${violations.length} violations in all` };
}

// On a phone, each statement, once focused, is on the screen together with
// its line, shown right under it.
async function phonePairs(driver) {
    const faults = await driver.evaluate(async () => {
        const found = [];
        const inView = (box) => box.top >= 0 && box.bottom <= window.innerHeight
            && box.left >= 0 && box.right <= window.innerWidth;
        const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
        for (const statement of document.querySelectorAll('.statement[data-pair]')) {
            const line = document.getElementById(statement.getAttribute('aria-describedby'));
            statement.focus();
            await frame();
            const box = statement.getBoundingClientRect();
            // What shows the line under the statement: an element after it
            // in its listing with the line's text.
            const shown = [...statement.closest('pre').querySelectorAll('*')].find((node) =>
                statement.compareDocumentPosition(node) & Node.DOCUMENT_POSITION_FOLLOWING
                && node.textContent === line.textContent && node.getClientRects().length > 0);
            const under = shown?.getBoundingClientRect();
            if (!under) {
                found.push(`${statement.id}'s line, ${JSON.stringify(line.textContent)}, `
                    + 'is not shown under it');
            } else if (!inView(box) || !inView(under) || under.top < box.bottom - 1
                || under.top > box.bottom + 8) {
                found.push(`${statement.id}, at ${Math.round(box.top)}–${Math.round(box.bottom)}, `
                    + `and its line, at ${Math.round(under.top)}–${Math.round(under.bottom)}, `
                    + `are not both in sight, one under the other, in ${window.innerHeight} pixels`);
            }
        }
        return found;
    });
    return { faults };
}

// On a phone no listing scrolls sideways: long lines wrap, and the rest of
// a wrapped statement or comment does not start left of its first line.
async function phoneWrapping(driver) {
    const { faults, wrapped } = await driver.evaluate(() => {
        const found = [];
        for (const pre of document.querySelectorAll('pre')) {
            if (pre.scrollWidth > pre.clientWidth) {
                found.push(`a listing in ${pre.closest('[data-program]')?.dataset.program} is `
                    + `${pre.scrollWidth} pixels wide in ${pre.clientWidth} and scrolls sideways`);
            }
        }
        let count = 0;
        for (const node of document.querySelectorAll('pre .statement, pre .comment')) {
            const [first, ...rest] = node.getClientRects();
            count += rest.length > 0 ? 1 : 0;
            const outdented = rest.find((box) => box.left < first.left - 0.5);
            if (outdented) {
                found.push(`${JSON.stringify(node.textContent)} starts at ${first.left.toFixed(1)} `
                    + `but goes on at ${outdented.left.toFixed(1)}`);
            }
        }
        return { faults: found, wrapped: count };
    });
    return { faults, figure: `${wrapped} statements and comments wrapped` };
}

function tool(name, ...args) {
    const run = spawnSync(name, args, { encoding: 'utf8' });
    if (run.error || run.status !== 0) {
        throw new Error(`${name} ${args.join(' ')} failed: ${run.error?.message ?? run.stderr}`);
    }
    return run.stdout;
}

// Printed to A4, the lesson takes at most four pages, and no page ends with
// a heading or the text under a program's heading, cut off from what they
// introduce.
async function print(driver) {
    if (spawnSync('pdfinfo', ['-v']).error) {
        return { skip: 'pdfinfo and pdftotext (Debian package poppler-utils) are not installed' };
    }
    const squeezed = (text) => text.replace(/\s+/g, ' ').trim();
    const { headings, intros } = await driver.evaluate(() => ({
        headings: [...document.querySelectorAll('h1, h2, h3, h4')].map((node) => node.textContent),
        intros: [...document.querySelectorAll('section > header > p')].map((node) => node.textContent),
    }));
    const folder = mkdtempSync(join(tmpdir(), 'lesson-print-'));
    const file = join(folder, 'lesson.pdf');
    try {
        writeFileSync(file, await driver.pdf());
        const pages = Number(/^Pages:\s*(\d+)/m.exec(tool('pdfinfo', file))[1]);
        const faults = pages <= MAX_PAGES ? [] : [`the print takes ${pages} A4 pages, `
            + `not at most ${MAX_PAGES}`];
        for (let page = 1; page < pages; page++) {
            const text = tool('pdftotext', '-layout', '-f', `${page}`, '-l', `${page}`, file, '-');
            const last = squeezed(text.split('\n').filter((line) => line.trim()).pop() ?? '');
            if (headings.some((heading) => squeezed(heading) === last)
                || (last.length > 20 && intros.some((intro) => squeezed(intro).includes(last)))) {
                faults.push(`page ${page} ends with ${JSON.stringify(last)}, cut off from what `
                    + 'follows it');
            }
        }
        return { faults, figure: `${pages} pages` };
    } finally {
        rmSync(folder, { recursive: true });
    }
}

export const checks = [
    { name: 'layout shift, wide', ...WIDE, run: layoutShift },
    { name: 'layout shift, phone', ...PHONE, run: layoutShift },
    { name: 'layout shift, phone, slow script', ...PHONE, slowScript: true, run: layoutShift },
    { name: 'target size, wide', ...WIDE, run: targetSize },
    { name: 'target size, phone', ...PHONE, run: targetSize },
    { name: 'lit pair in forced colours', ...WIDE, forcedColors: true, run: forcedColoursLit },
    { name: 'chosen line in forced colours', ...WIDE, forcedColors: true, run: forcedColoursChosen },
    { name: 'lit pair contrast, light', ...WIDE, colorScheme: 'light', run: litContrast },
    { name: 'lit pair contrast, dark', ...WIDE, colorScheme: 'dark', run: litContrast },
    { name: 'editor borders, light', ...WIDE, colorScheme: 'light', run: editorBorders },
    { name: 'editor borders, dark', ...WIDE, colorScheme: 'dark', run: editorBorders },
    { name: 'compiler messages fit, wide', ...WIDE, run: messagesFit },
    { name: 'compiler messages fit, phone', ...PHONE, run: messagesFit },
    { name: 'axe, light', ...WIDE, colorScheme: 'light', run: accessibility },
    { name: 'axe, dark', ...WIDE, colorScheme: 'dark', run: accessibility },
    { name: 'axe, phone, dark', ...PHONE, colorScheme: 'dark', run: accessibility },
    { name: 'pairs on a phone', ...PHONE, run: phonePairs },
    { name: 'the editor by keyboard, wide', ...WIDE, run: editorByKeyboard },
    { name: 'the editor by keyboard, phone', ...PHONE, run: editorByKeyboard },
    { name: 'wrapping on a phone', ...PHONE, run: phoneWrapping },
    { name: 'print', ...WIDE, run: print },
];
