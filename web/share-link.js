// The editor's links (Link): a link carries a changed source, and the
// standard input that it is to run with, in the fragment of the page's
// address, the part that the browser does not send to the server, so the
// source never leaves the browser.
//
// A link is versioned and its parts are named, so that parts can be
// added without breaking a link made before:
//
//   #v=2&program=NAME&source=TEXT&input=TEXT&std=STANDARD
//
// each TEXT UTF-8, deflated and in base64url, which needs no escaping in
// a fragment; STANDARD is the C++ standard that the source is compiled
// in (standards.js); input is left out when there is none, the parts may come
// in any order, and a part that this page does not know is passed over. The first links had no
// version, and still open as they did:
//
//   #edit=PROGRAM:TEXT or #edit=PROGRAM:TEXT:INPUT

import { LIMITS } from './limits.js';

const VERSION = '2';
const FIRST_PREFIX = '#edit=';

// The version of a link's fragment `hash` of the versioned form, in any
// of its parts, or null.
function versionOf(hash) {
    const version = new URLSearchParams(hash.slice(1)).get('v');
    return /^\d+$/.test(version ?? '') ? version : null;
}

// Whether the fragment `hash` carries a changed source, in either form.
export function hasLink(hash) {
    return hash.startsWith(FIRST_PREFIX) || versionOf(hash) !== null;
}

// Why a link cannot carry `source` and `input`, as the page that opens
// it would refuse them ('tooLarge'), or null.
export function linkRefusal({ source, input = '' }) {
    const bytes = (text) => new TextEncoder().encode(text).length;
    return bytes(source) > LIMITS.sourceBytes || bytes(input) > LIMITS.sourceBytes ? 'tooLarge' : null;
}

// The named parts of a versioned link, in the order that a link writes
// them, each of its kind: a 'word' is a short plain value (a program's
// name), written as it is; a 'text' is a text of any size (a source, an
// input), UTF-8, deflated and in base64url, and no larger inflated than
// the editor's limit of a source. A part is added here, with its kind.
const PARTS = Object.freeze({
    program: 'word',
    source: 'text',
    input: 'text',
    std: 'word',
});

// The address `href` with a fragment that carries the parts `parts`
// (PARTS): { program, source, input, ... }; a part that is empty or not
// given is left out, and so is input when there is none.
export async function linkTo(href, parts) {
    const url = new URL(href);
    const written = new URLSearchParams({ v: VERSION });
    for (const [name, kind] of Object.entries(PARTS)) {
        const value = parts[name];
        if (value !== undefined && value !== null && value !== '') {
            written.set(name, kind === 'text' ? await packText(value) : String(value));
        }
    }
    url.hash = written.toString();
    return url;
}

// Reads a link's fragment `hash`: { program, source, input, tooLarge,
// newer, ... }, with each other part of PARTS that it carries, or null
// for a fragment that is not a link's; source is null when the link
// cannot be read: with tooLarge when what it carries is larger than the
// editor takes, with newer when a later version of the page made it.
export async function linkedSource(hash) {
    if (hash.startsWith(FIRST_PREFIX)) {
        return readFirst(hash.slice(FIRST_PREFIX.length));
    }
    const version = versionOf(hash);
    if (version === null) {
        return null;
    }
    const parts = new URLSearchParams(hash.slice(1));
    const program = parts.get('program') ?? '';
    if (version !== VERSION) {
        return refused(program, { newer: Number(version) > Number(VERSION) });
    }
    if (!parts.get('source')) {
        return refused(program);
    }
    return read(program, Object.fromEntries(Object.keys(PARTS).filter((name) => name !== 'program'
        && (parts.get(name) ?? '') !== '').map((name) => [name, parts.get(name)])));
}

// A link of the first form: PROGRAM:TEXT or PROGRAM:TEXT:INPUT.
function readFirst(fragment) {
    const [program, text, given, ...rest] = fragment.split(':');
    return rest.length > 0 ? refused(program) : read(program, { source: text ?? '', ...(given ? { input: given } : {}) });
}

// The link of the program `program` with its parts `given`, as written,
// read: each text unpacked.
async function read(program, given) {
    try {
        const read = { program, source: null, input: '' };
        for (const [name, value] of Object.entries(given)) {
            read[name] = PARTS[name] === 'text' ? await unpackText(value) : value;
        }
        return read;
    } catch (error) {
        return refused(program, { tooLarge: error instanceof LinkTooLarge });
    }
}

const refused = (program, { tooLarge = false, newer = false } = {}) => ({
    program, source: null, input: '', tooLarge, ...(newer ? { newer } : {}),
});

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

// A text for a link: UTF-8, deflated, in base64url.
async function packText(text) {
    const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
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

async function unpackText(text) {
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
