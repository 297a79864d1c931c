// The editor's links (Link): a link carries a changed source in its
// fragment, #edit=PROGRAM:TEXT or #edit=PROGRAM:TEXT:INPUT, the text and
// the program's standard input deflated and in base64url (which has no
// colon), a link without input giving the program none. The fragment is
// the part of the address that the browser does not send to the server,
// so the source never leaves the browser.

import { LIMITS } from './limits.js';

const LINK_PREFIX = '#edit=';

// Whether the fragment `hash` carries a changed source.
export function hasLink(hash) {
    return hash.startsWith(LINK_PREFIX);
}

// The address `href` with a fragment that carries `source` of the
// program `name`, and its standard input `input` when there is one.
export async function linkTo(href, name, source, input) {
    const url = new URL(href);
    url.hash = `${LINK_PREFIX}${name}:${await packSource(source)}`
        + (input ? `:${await packSource(input)}` : '');
    return url;
}

// Reads a link's fragment `hash`, #edit=PROGRAM:TEXT or
// #edit=PROGRAM:TEXT:INPUT: { program, source, input, tooLarge }, or null
// for a fragment that is not a link's; source is null when the link
// cannot be read, or, with tooLarge, when what it carries is larger than
// the editor takes.
export async function linkedSource(hash) {
    if (!hasLink(hash)) {
        return null;
    }
    const [program, text, given, ...rest] = hash.slice(LINK_PREFIX.length).split(':');
    try {
        if (rest.length > 0) {
            throw new Error('a part too many');
        }
        return { program, source: await unpackSource(text ?? ''), input: given ? await unpackSource(given) : '' };
    } catch (error) {
        return { program, source: null, input: '', tooLarge: error instanceof LinkTooLarge };
    }
}

// Whether the page is opened in a way that only this machine can open
// it too: from a file, or from a loopback address (localhost, any name
// under .localhost, with or without the final dot, 127.0.0.0/8 or [::1],
// as URL writes them), or from 0.0.0.0 or [::], the "any address" that a
// server listens on and prints (python3 -m http.server does), which a
// browser takes for this machine. A link made there is of no use to
// anyone else.
export function onlyHere({ protocol, hostname }) {
    const host = hostname.replace(/\.$/, '');
    return protocol === 'file:' || host === 'localhost' || host.endsWith('.localhost')
        || /^127\.\d+\.\d+\.\d+$/.test(host) || host === '[::1]' || host === '0.0.0.0' || host === '[::]'
        || /^\[::ffff:7f[0-9a-f]{2}:[0-9a-f]{1,4}\]$/.test(host);
}

// A source's text for a link: UTF-8, deflated, in base64url.
async function packSource(source) {
    const stream = new Blob([source]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
    let binary = '';
    bytes.forEach((byte) => {
        binary += String.fromCharCode(byte);
    });
    return btoa(binary).replaceAll('+', '-').replaceAll('/', '_').replace(/=+$/, '');
}

// It is inflated no further than the editor's limit of a source: a short
// link may inflate to gigabytes, which would hold the page up for long
// and fill its memory; beyond the limit it throws LinkTooLarge.
class LinkTooLarge extends Error {}

async function unpackSource(text) {
    const binary = atob(text.replaceAll('-', '+').replaceAll('_', '/'));
    const bytes = Uint8Array.from(binary, (char) => char.charCodeAt(0));
    const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const parts = [];
    let size = 0;
    for (;;) {
        const { done, value } = await reader.read();
        if (done) {
            break;
        }
        size += value.length;
        if (size > LIMITS.sourceBytes) {
            await reader.cancel();
            throw new LinkTooLarge();
        }
        parts.push(value);
    }
    return new TextDecoder('utf-8', { fatal: true }).decode(await new Blob(parts).arrayBuffer());
}
