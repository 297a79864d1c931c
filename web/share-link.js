// The editor's links (Link): a link carries a changed source, and the
// standard input that it is to run with, in the fragment of the page's
// address, the part that the browser does not send to the server, so the
// source never leaves the browser.
//
// A link is versioned and its parts are named, so that parts can be
// added without breaking a link made before:
//
//   #v=3&program=NAME&source=CHECK.TEXT&input=TEXT&std=STANDARD
//
// each TEXT UTF-8, deflated (deflate.js) and in base64url, which needs no
// escaping in a fragment; STANDARD is the C++ standard that the source is
// compiled in (standards.js); input is left out when there is none, the parts
// may come in any order, and a part that this page does not know is
// passed over. A changed lesson program is mostly the lesson's source,
// which the page has: so the source is deflated with the lesson's source
// of its program as a dictionary, which its matches refer back into, and
// the link carries little more than the change. CHECK, before the ".", is
// the low 24 bits of the CRC-32 of that lesson's source, in base64url, so
// that a page whose lesson differs refuses the link rather than open
// another source. A source that is not mostly the lesson's is TEXT alone,
// without CHECK.
//
// A link to an exercise (exercise.js) carries its task, and its inputs and
// expected outputs as two lists of as many texts, one for each check, and
// a hand-in link, the exercise with the pupil's program, handin=1 too;
// a worksheet's link carries a list of its exercises' links:
//
//   #v=3&program=NAME&source=CHECK.TEXT&task=TEXT&inputs=LIST&outputs=LIST
//   #v=3&sheet=LIST
//
// Links of version 2 carried the source as TEXT alone, and the first
// links had no version; both still open as they did:
//
//   #v=2&program=NAME&source=TEXT&input=TEXT
//   #edit=PROGRAM:TEXT or #edit=PROGRAM:TEXT:INPUT

import { crc32, deflateRaw, storedPrefix } from './deflate.js';
import { LIMITS } from './limits.js';

const VERSION = '3';
// The versions that this page reads, the first links' aside.
const READS = ['2', '3'];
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

// Why a link cannot carry `parts` (as linkTo takes them), as the page that
// opens it would refuse them ('tooLarge'), or null.
export function linkRefusal(parts) {
    const bytes = (text) => new TextEncoder().encode(text).length;
    const tooLarge = Object.entries(PARTS).some(([name, kind]) => kind !== 'word' && parts[name] !== undefined
        && bytes(written(kind, parts[name])) > LIMITS.sourceBytes);
    return tooLarge ? 'tooLarge' : null;
}

// The named parts of a versioned link, in the order that a link writes
// them, each of its kind: a 'word' is a short plain value (a program's
// name), written as it is; a 'text' is a text of any size (an input),
// UTF-8, deflated and in base64url, and no larger inflated than the
// editor's limit of a source; a 'source' is a text that may be deflated
// with the lesson's source as its dictionary, CHECK.TEXT (see above); a
// 'list' is a list of texts, written as a text of their JSON array. A
// part is added here, with its kind.
const PARTS = Object.freeze({
    program: 'word',
    source: 'source',
    input: 'text',
    std: 'word',
    // An exercise (exercise.js), and a worksheet of exercises.
    task: 'text',
    inputs: 'list',
    outputs: 'list',
    handin: 'word',
    sheet: 'list',
});

// A part's value as a link writes it: a list as the text of its JSON.
const written = (kind, value) => (kind === 'list' ? JSON.stringify(value) : value);

// The address `href` with a fragment that carries the parts `parts`
// (PARTS): { program, source, input, ... }; a part that is empty or not
// given is left out (an empty list too), and so is input when there is
// none. `lesson` is the
// lesson's source of the program, when the page has it. It is made at
// once, within the click that asks for it.
export function linkTo(href, parts, lesson = null) {
    const url = new URL(href);
    const fragment = new URLSearchParams({ v: VERSION });
    for (const [name, kind] of Object.entries(PARTS)) {
        const value = parts[name];
        if (value !== undefined && value !== null && value.length !== 0) {
            fragment.set(name, PACK[kind](kind === 'list' ? value : String(value), lesson));
        }
    }
    url.hash = fragment.toString();
    return url;
}

const PACK = {
    word: (value) => value,
    text: (value) => packText(value),
    source: (value, lesson) => packSource(value, lesson),
    list: (value) => packText(written('list', value)),
};

// Reads a link's fragment `hash`: { program, source, input, tooLarge,
// newer, ... }, with each other part of PARTS that it carries, or null
// for a fragment that is not a link's; source is null when the link
// cannot be read: with tooLarge when what it carries is larger than the
// editor takes, with newer when a later version of the page made it,
// with otherLesson when it changes another lesson's source than this
// page's, with noLesson when it changes the lesson's source and that
// could not be had. A worksheet's link has no source, and its `sheet` in
// its place. `lessonOf(program)` gives the lesson's source of a
// program of the page, as a promise, asked for only when the link needs it.
export async function linkedSource(hash, lessonOf = () => undefined) {
    if (hash.startsWith(FIRST_PREFIX)) {
        return readFirst(hash.slice(FIRST_PREFIX.length));
    }
    const version = versionOf(hash);
    if (version === null) {
        return null;
    }
    const parts = new URLSearchParams(hash.slice(1));
    const program = parts.get('program') ?? '';
    if (!READS.includes(version)) {
        return refused(program, { newer: Number(version) > Number(VERSION) });
    }
    // A worksheet's link carries no program of its own.
    if (!parts.get('source') && !parts.get('sheet')) {
        return refused(program);
    }
    const given = Object.fromEntries(Object.keys(PARTS).filter((name) => name !== 'program'
        && (parts.get(name) ?? '') !== '').map((name) => [name, parts.get(name)]));
    // Version 2 carried its source as a text alone.
    return read(program, given, version === '2' ? { source: 'text' } : {}, () => lessonOf(program));
}

// A link of the first form: PROGRAM:TEXT or PROGRAM:TEXT:INPUT.
function readFirst(fragment) {
    const [program, text, given, ...rest] = fragment.split(':');
    return rest.length > 0 ? refused(program)
        : read(program, { source: text ?? '', ...(given ? { input: given } : {}) }, { source: 'text' });
}

// The link of the program `program` with its parts `given`, as written,
// read: each text unpacked, as its kind in PARTS, or in `kinds` where
// that differs, says.
async function read(program, given, kinds = {}, lesson = () => undefined) {
    try {
        const read = { program, source: null, input: '' };
        for (const [name, value] of Object.entries(given)) {
            read[name] = await UNPACK[kinds[name] ?? PARTS[name]](value, lesson);
        }
        return read;
    } catch (error) {
        return refused(program, { tooLarge: error instanceof LinkTooLarge,
            ...(error instanceof LinkUnread ? { [error.why]: true } : {}) });
    }
}

const UNPACK = {
    word: (value) => value,
    text: (value) => unpackText(value),
    source: (value, lesson) => unpackSource(value, lesson),
    list: async (value) => listOf(await unpackText(value)),
};

const refused = (program, { tooLarge = false, newer = false, otherLesson = false, noLesson = false } = {}) => ({
    program, source: null, input: '', tooLarge, ...(newer ? { newer } : {}),
    ...(otherLesson ? { otherLesson } : {}), ...(noLesson ? { noLesson } : {}),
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

const utf8 = (text) => new TextEncoder().encode(text);

function base64url(bytes) {
    let binary = '';
    bytes.forEach((byte) => {
        binary += String.fromCharCode(byte);
    });
    return btoa(binary).replaceAll('+', '-').replaceAll('/', '_').replace(/=+$/, '');
}

const fromBase64url = (text) => Uint8Array.from(atob(text.replaceAll('-', '+').replaceAll('_', '/')),
    (char) => char.charCodeAt(0));

// A text for a link: UTF-8, deflated, in base64url.
function packText(text) {
    return base64url(deflateRaw(utf8(text)));
}

// The check of a lesson's source in a link: the low 24 bits of its
// CRC-32, in base64url.
function lessonCheck(lessonBytes) {
    const crc = crc32(lessonBytes);
    return base64url(Uint8Array.of((crc >>> 16) & 0xff, (crc >>> 8) & 0xff, crc & 0xff));
}

// A source for a link: deflated with the lesson's source `lesson` as its
// dictionary, after that source's check, where that takes a quarter as
// many characters as the source deflated alone, or fewer: where the
// source is mostly the lesson's (a short program of its own shares only
// a line or two, such as its includes, and would take half as many).
// Any other source is not tied to the lesson's, and still opens once the
// lesson's source has changed.
function packSource(source, lesson) {
    const alone = packText(source);
    if (lesson === null || lesson === undefined) {
        return alone;
    }
    const lessonBytes = utf8(lesson);
    const withLesson = `${lessonCheck(lessonBytes)}.${base64url(deflateRaw(utf8(source), lessonBytes))}`;
    return 4 * withLesson.length <= alone.length ? withLesson : alone;
}

// The list that the JSON text `text` is, which must be of texts alone.
function listOf(text) {
    const list = JSON.parse(text);
    if (!Array.isArray(list) || !list.every((item) => typeof item === 'string')) {
        throw new Error('a list of a link is not a list of texts');
    }
    return list;
}

// It is inflated no further than the editor's limit of a source: a short
// link may inflate to gigabytes, which would hold the page up for long
// and fill its memory; beyond the limit it throws LinkTooLarge.
class LinkTooLarge extends Error {}

// A source that changes a lesson's source that is not this page's
// ('otherLesson'), or that could not be had ('noLesson').
class LinkUnread extends Error {
    constructor(why) {
        super(why);
        this.why = why;
    }
}

async function unpackText(text) {
    return new TextDecoder('utf-8', { fatal: true }).decode(await inflated(fromBase64url(text), LIMITS.sourceBytes));
}

// A source of a link, deflated alone or with the lesson's source, which
// `lesson()` gives, as its dictionary. The dictionary goes in front of
// the link's bytes as stored blocks, so that the browser's own inflate
// reads them, and its bytes are taken off the output again.
async function unpackSource(text, lesson) {
    const dot = text.indexOf('.');
    if (dot < 0) {
        return unpackText(text);
    }
    const lessonText = await Promise.resolve(lesson()).catch(() => undefined);
    if (typeof lessonText !== 'string') {
        throw new LinkUnread('noLesson');
    }
    const lessonBytes = utf8(lessonText);
    if (text.slice(0, dot) !== lessonCheck(lessonBytes)) {
        throw new LinkUnread('otherLesson');
    }
    const deflated = fromBase64url(text.slice(dot + 1));
    const prefix = storedPrefix(lessonBytes);
    const bytes = new Uint8Array(prefix.length + deflated.length);
    bytes.set(prefix);
    bytes.set(deflated, prefix.length);
    const out = await inflated(bytes, LIMITS.sourceBytes + lessonBytes.length);
    return new TextDecoder('utf-8', { fatal: true }).decode(out.subarray(lessonBytes.length));
}

// `bytes` inflated, as raw deflate, to at most `limit` bytes.
async function inflated(bytes, limit) {
    const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const parts = [];
    let size = 0;
    for (;;) {
        const { done, value } = await reader.read();
        if (done) {
            break;
        }
        size += value.length;
        if (size > limit) {
            await reader.cancel();
            throw new LinkTooLarge();
        }
        parts.push(value);
    }
    return new Uint8Array(await new Blob(parts).arrayBuffer());
}
