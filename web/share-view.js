// What Link shows and does with the link that it made (editor.js's
// share()): it copies the link within the click, and shows it under the
// status line, a Tab stop, with its QR code, which prints with the page.
//
// A browser lets a page write the clipboard only while it handles the
// click (WebKit strictly so: not after anything awaited), and has no
// navigator.clipboard outside a secure context, on a plain http address:
// there the copy is the older copy command, on a text field of its own,
// selected, which every browser runs within a click.

import { words } from './messages.js';
import { qrCode, qrPath } from './qr-code.js';
import { onlyHere } from './share-link.js';

const SVG = 'http://www.w3.org/2000/svg';

// Copies `text`, beginning at once, within the click that called it:
// resolves to whether it was copied. `clipboard` and `doc` are the
// browser's, or stand-ins.
export function copyText(text, { clipboard = globalThis.navigator?.clipboard, doc = globalThis.document } = {}) {
    if (typeof clipboard?.writeText !== 'function') {
        return Promise.resolve(copyByCommand(text, doc));
    }
    let writing;
    try {
        writing = clipboard.writeText(text);
    } catch {
        return Promise.resolve(copyByCommand(text, doc));
    }
    // Refused (a document without the focus, a browser that asks first):
    // the copy command may still be allowed, the click still being recent.
    return Promise.resolve(writing).then(() => true, () => copyByCommand(text, doc));
}

// The copy command on a text field that holds `text`, selected, and out
// of sight; the page's handler of the copy puts the text on the clipboard
// as it is. The focus goes back where it was.
function copyByCommand(text, doc) {
    const field = doc.createElement('textarea');
    field.className = 'copy-field';
    field.value = text;
    field.readOnly = true;
    field.tabIndex = -1;
    field.setAttribute('aria-hidden', 'true');
    const focused = doc.activeElement;
    const put = (event) => {
        event.clipboardData?.setData('text/plain', text);
        event.preventDefault();
    };
    doc.body.append(field);
    field.focus({ preventScroll: true });
    field.select();
    doc.addEventListener('copy', put);
    try {
        return doc.execCommand('copy') === true;
    } catch {
        return false;
    } finally {
        doc.removeEventListener('copy', put);
        field.remove();
        focused?.focus?.({ preventScroll: true });
    }
}

// The sentence, beginning with a space, that tells whoever made the link
// `url` that it opens only on this machine, or '' where it opens anywhere.
export function onlyHereWords(url) {
    return onlyHere(url) ? words('linkOnlyHere', { where: url.protocol === 'file:' ? words('linkOnlyHereFile')
        : url.host }) : '';
}

// The QR code of `href` as an SVG element, dark on light whatever the
// page's colours, or null when the link is too long for one.
function qrElement(href) {
    const code = qrCode(new TextEncoder().encode(href));
    if (!code) {
        return null;
    }
    const { path, width } = qrPath(code);
    const svg = document.createElementNS(SVG, 'svg');
    svg.setAttribute('class', 'link-qr');
    svg.setAttribute('viewBox', `0 0 ${width} ${width}`);
    svg.setAttribute('width', String(width * 4));
    svg.setAttribute('height', String(width * 4));
    svg.setAttribute('role', 'img');
    svg.setAttribute('aria-label', words('linkQrLabel'));
    svg.setAttribute('shape-rendering', 'crispEdges');
    const light = document.createElementNS(SVG, 'rect');
    light.setAttribute('width', String(width));
    light.setAttribute('height', String(width));
    light.setAttribute('fill', '#fff');
    const dark = document.createElementNS(SVG, 'path');
    dark.setAttribute('d', path);
    dark.setAttribute('fill', '#000');
    svg.append(light, dark);
    return svg;
}

// What goes under the status line: the link, its whole address, a Tab
// stop in every browser (Safari's Tab key reaches only the links that ask
// for it), and its QR code, or a note that the link is too long for one.
export function linkView(url) {
    const view = document.createElement('div');
    view.className = 'editor-link';
    const line = document.createElement('p');
    const link = document.createElement('a');
    link.className = 'share';
    link.href = url.href;
    link.tabIndex = 0;
    link.textContent = url.href;
    line.append(link);
    const qr = qrElement(url.href);
    const note = document.createElement('p');
    note.className = 'editor-note';
    note.textContent = words('linkNoQr');
    view.append(line, qr ?? note);
    return view;
}
