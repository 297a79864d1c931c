// The editor's checks of its links (see editor.checks.mjs, which runs
// them in its order): Link copies its link within the click, leaves out
// what the lesson's source has and draws the link's QR code; a link made
// with Link opens the editor, in a new tab or in the same one; a link to
// a program that the page lacks, or to one too large, is told of; a
// link's carriage returns are line ends in its source and kept in its
// input; a link carries the C++ standard chosen, in which the page
// compiles; and bidirectional controls in a linked source are told and
// shown as marks.

import { deflateRawSync } from 'node:zlib';
import { qrCode, qrPath } from '../../web/qr-code.js';
import {
    editorStatus, pairs, pressButton, putSource, section, shown, waitLong, waitState,
} from './driver.mjs';
import { beforeReturn, edit } from './editor.cases.mjs';
import { sourceOf } from './expect.mjs';
import { check, fail } from './runner.mjs';
import { EditorState, RUN_ENDS } from './states.mjs';

const LINK_MARK = '#v=';

// Presses Link in `program`'s editor and resolves to { link, copied,
// copies, qr }: the link shown, whether the page says it copied it, each
// write of the clipboard and copy command that the page made, with the
// event that it was made within (window.event: 'click' while the click is
// handled, none after anything awaited) and the text that a copy put,
// and the path of the QR code drawn.
export async function linkPressed(tab, program) {
    await tab.evaluate(() => {
        window.copies = [];
        const { clipboard } = navigator;
        if (clipboard) {
            const write = clipboard.writeText.bind(clipboard);
            clipboard.writeText = (text) => {
                window.copies.push({ how: 'clipboard', text, within: window.event?.type ?? null });
                return write(text);
            };
        }
        const command = document.execCommand.bind(document);
        document.execCommand = (name, ...rest) => {
            window.copies.push({ how: name, within: window.event?.type ?? null });
            return command(name, ...rest);
        };
        window.addEventListener('copy', (event) => window.copies.push({ how: 'copy event',
            text: event.clipboardData.getData('text/plain') }));
    });
    await pressButton(tab, program, 'link');
    await waitState(tab, program, [EditorState.LINK]);
    return tab.evaluate((css) => ({
        link: document.querySelector(`${css} .editor-link a`).href,
        copied: document.querySelector(`${css} .editor-status`).dataset.copied,
        copies: window.copies,
        qr: document.querySelector(`${css} .editor-link svg.link-qr path`)?.getAttribute('d') ?? null,
    }), section(program));
}

// What Link made: its link, the first write of which came within the
// click and held the link, and the QR code of that link drawn beside it.
export function expectLinkCopied({ link, copied, copies, qr }, how) {
    if (copied !== 'true' || copies[0]?.how !== how || copies[0]?.within !== 'click'
        || !copies.some(({ text }) => text === link)) {
        fail(`Link copied ${JSON.stringify(copied)}, by ${JSON.stringify(copies)}, not by ${how} within the click`);
    }
    if (qr !== qrPath(qrCode(new TextEncoder().encode(link))).path) {
        fail(`the QR code drawn beside ${link} is not the link's: ${qr?.slice(0, 60)}`);
    }
}

// Link of a changed lesson program: copied within the click, the link
// short, its source deflated against the lesson's, which the editor has
// loaded by then, with the link's QR code; made on 127.0.0.1, which only
// this machine reaches, the page says that pupils cannot open it, and the
// status line, read out, does not read out the address. Resolves to the
// link.
async function linkMadeAndCopied(tab, source) {
    await putSource(tab, 'arithdemo', source, 'ü 1\n');
    const made = await linkPressed(tab, 'arithdemo');
    expectLinkCopied(made, 'clipboard');
    if (!/#v=3&program=arithdemo&source=[\w-]{4}\.[\w-]+&input=[\w-]+&std=17$/.test(made.link) || made.link.length > 150) {
        fail(`Link of arithdemo with one line changed made ${made.link}`);
    }
    const linkTold = (await editorStatus(tab, 'arithdemo')).text;
    if (!linkTold.includes('opens only on this computer') || !linkTold.includes('at its web address')
        || linkTold.includes(LINK_MARK)) {
        fail(`Link on 127.0.0.1 says ${JSON.stringify(linkTold)}`);
    }
    return made.link;
}

// A link opened in a new tab opens the editor with its source and its
// input and says so, and runs nothing before Run.
async function linkOpensTheEditorInANewTab(engine, source, link) {
    const linked = await engine.newTab();
    await linked.open(link);
    const opened = await linked.evaluate((css) => {
        const node = document.querySelector(css);
        return {
            text: node.querySelector('textarea')?.value,
            input: node.querySelector('.editor-input')?.value,
            state: node.querySelector('.editor-status').dataset.state,
            output: node.querySelector('.output .line')?.textContent,
            fetched: performance.getEntriesByType('resource').map((entry) => new URL(entry.name).pathname),
        };
    }, section('arithdemo'));
    if (opened.text !== source || opened.input !== 'ü 1\n' || opened.state !== EditorState.LINKED
        || opened.output !== '15 + 55 = 70') {
        fail(`the link opened ${JSON.stringify(opened)}`);
    }
    if (opened.fetched.some((path) => path.startsWith('/compiler/') || path.endsWith('-worker.js'))) {
        fail(`the link's page loaded the compiler or ran before Run: ${opened.fetched.join(', ')}`);
    }
    await pressButton(linked, 'arithdemo', 'run');
    await waitState(linked, 'arithdemo', RUN_ENDS);
    if ((await pairs(linked, 'arithdemo'))[0]?.[0] !== '16 + 55 = 71'
        || !(await editorStatus(linked, 'arithdemo')).text.endsWith('What it reads: 1 line, 5 bytes.')) {
        fail('the link\'s source did not run as edited, with its input');
    }
    await linked.close();
}

// The same link followed in the tab that has the page open, which
// changes only the fragment, opens the editor there as well; without
// its part `input`, it gives the program none.
async function linkFollowedInTheSameTab(tab, source, link) {
    const [, withoutInput] = /^(.*#v=3&program=\w+&source=[\w.-]+)&input=[\w-]+&std=17$/.exec(link) ?? [];
    if (!withoutInput) {
        fail(`the link ${link} carries no input`);
    }
    await pressButton(tab, 'arithdemo', 'reset');
    await waitState(tab, 'arithdemo', [EditorState.RESET]);
    await tab.evaluate((href) => {
        window.location.hash = new URL(href).hash;
    }, withoutInput ?? link);
    await waitState(tab, 'arithdemo', [EditorState.LINKED]);
    const again = await tab.evaluate((css) => ({
        text: document.querySelector(`${css} textarea`)?.value,
        input: document.querySelector(`${css} .editor-input`)?.value,
        output: document.querySelector(`${css} .output .line`)?.textContent,
    }), section('arithdemo'));
    if (again.text !== source || again.input !== '' || again.output !== '15 + 55 = 70') {
        fail(`the link followed in the same tab opened ${JSON.stringify(again)}`);
    }
}

// A link that names a program that the page does not have says so.
async function linkToAMissingProgramIsTold(tab, link) {
    await tab.evaluate((href) => {
        window.location.hash = new URL(href).hash.replace('program=arithdemo', 'program=nosuchdemo');
    }, link);
    const unknown = await waitLong(tab, (css) => [...document.querySelectorAll(`${css} .problem`)]
        .find((node) => node.textContent.includes('names a program'))?.textContent, section('arithdemo'));
    if (!unknown?.includes('"nosuchdemo", that this page does not have')) {
        fail(`a link to a program that does not exist is told as ${JSON.stringify(unknown)}`);
    }
}

// A short link that inflates to more than the editor takes (here
// 2 MB of empty lines in 2 KB) is refused as it inflates, not put
// whole into the editor: in a link of either form, the first without
// a version and the versioned one.
async function linkTooLargeIsRefused(tab) {
    const huge = deflateRawSync(Buffer.from('\n'.repeat(2000000))).toString('base64url');
    for (const hash of [`#edit=maskdemo:${huge}`, `#v=2&program=maskdemo&source=${huge}`]) {
        await tab.evaluate((css) => document.querySelectorAll(`${css} .problem`).forEach((node) => node.remove()),
            section('maskdemo'));
        await tab.evaluate((text) => {
            window.location.hash = text;
        }, hash);
        const tooLarge = await waitLong(tab, (css) => [...document.querySelectorAll(`${css} .problem`)]
            .find((node) => node.textContent.includes('larger than the editor takes'))?.textContent,
        section('maskdemo'));
        if (!tooLarge) {
            fail(`a link to a program too large for the editor was not refused: ${hash.slice(0, 30)}…`);
        }
    }
}

// A link whose source and input hold carriage returns: the source's are
// line ends, as the compiler reads them, and the editor says so; the
// input's reach the program as they are, so that getline reads "a\rb"
// whole, and the status line says that too. Over the changes to maskdemo
// that the checks before leave, the link asks first: its version is
// opened.
async function carriageReturnsOfALink(tab) {
    const source = '#include <iostream>\r\n#include <string>\rint main() { std::string line; '
        + 'std::getline(std::cin, line); std::cout << line.size() << "\\n"; }\r\n';
    const pack = (text) => deflateRawSync(Buffer.from(text)).toString('base64url');
    await tab.evaluate((hash) => {
        window.location.hash = hash;
    }, `#v=2&program=maskdemo&source=${pack(source)}&input=${pack('a\rb\n')}`);
    await waitState(tab, 'maskdemo', [EditorState.LINKED, EditorState.ASKING]);
    if ((await editorStatus(tab, 'maskdemo')).state === EditorState.ASKING) {
        await tab.click(`${section('maskdemo')} .editor-ask button:nth-of-type(2)`);
        await waitState(tab, 'maskdemo', [EditorState.LINKED, EditorState.KEPT]);
    }
    const told = (await editorStatus(tab, 'maskdemo')).text;
    await pressButton(tab, 'maskdemo', 'run');
    await waitState(tab, 'maskdemo', RUN_ENDS);
    const ran = await shown(tab, 'maskdemo');
    if (!told.includes('held 3 carriage returns') || !told.includes('holds 1 carriage return')
        || ran.output !== '3\n') {
        fail(`a link with carriage returns told ${JSON.stringify(told)} and ran to ${JSON.stringify(ran.output)}`);
    }
    await pressButton(tab, 'maskdemo', 'reset');
    await waitState(tab, 'maskdemo', [EditorState.RESET]);
}

// A "Trojan source": bidirectional controls in a comment make a
// line read as if an `if` guarded it, and one is in a statement's
// text too. The editor and a link's status say what the source
// holds and where; after Run the listing shows each control as a
// mark, in its text and in the statement's name, with a note.
export async function trojanSourceIsToldAndMarked(tab) {
    const BIDI = /[\u202a-\u202e\u2066-\u2069]/;
    const trojan = edit(edit(sourceOf('arithdemo'), '    int a = 15;\n',
        '    int a = 15;\n    /*\u202e } \u2066if (a == 0)\u2069 \u2066 begin only when zero */\n'),
    '<< " + " <<', '<< " +\u202e " <<');
    const held = trojan.split('\n').flatMap((text, n) => (BIDI.test(text) ? [n + 1] : []));
    const trojanLines = `bidirectional control characters (lines ${held.join(', ')})`;
    await putSource(tab, 'arithdemo', trojan);
    await pressButton(tab, 'arithdemo', 'link');
    await waitState(tab, 'arithdemo', [EditorState.LINK]);
    await tab.evaluate((css) => {
        window.location.hash = new URL(document.querySelector(css).href).hash;
    }, `${section('arithdemo')} .editor-link a`);
    await waitState(tab, 'arithdemo', [EditorState.LINKED]);
    const warned = await tab.evaluate((css) => ({
        status: document.querySelector(`${css} .editor-status`).textContent,
        note: document.querySelector(`${css} .editor-controls:not([hidden])`)?.textContent,
    }), section('arithdemo'));
    if (!warned.status.includes(trojanLines) || !warned.note?.includes(trojanLines)) {
        fail(`the editor with a Trojan source says ${JSON.stringify(warned)}`);
    }
    await pressButton(tab, 'arithdemo', 'run');
    await waitState(tab, 'arithdemo', RUN_ENDS);
    const listed = await tab.evaluate((css) => ({
        text: document.querySelector(`${css} .source pre.listing`)?.textContent,
        names: [...document.querySelectorAll(`${css} .source .statement`)]
            .map((node) => node.getAttribute('aria-label')).join('\n'),
        note: document.querySelector(`${css} .source > .note`)?.textContent,
    }), section('arithdemo'));
    if (!listed.text || BIDI.test(listed.text) || BIDI.test(listed.names)
        || !listed.text.includes('/*\u27e8U+202E\u27e9 } \u27e8U+2066\u27e9if (a == 0)\u27e8U+2069\u27e9')
        || !listed.names.includes('" +\u27e8U+202E\u27e9 "') || !listed.note?.includes(trojanLines)) {
        fail(`after Run a Trojan source is listed as ${JSON.stringify(listed)}`);
    }
}

// The list beside Run that chooses arithdemo's C++ standard, and what
// chooses one there.
const CHOSEN = `${section('arithdemo')} .editor-standard select`;
const choose = (tab, standard) => tab.evaluate((css, value) => {
    const select = document.querySelector(css);
    select.value = value;
    select.dispatchEvent(new Event('change'));
}, CHOSEN, standard);

// Resets arithdemo's editor, opens `hash` there as a followed link would,
// and resolves to { status, standard }: what the editor says and the
// standard chosen.
async function openLinkAfterReset(tab, hash) {
    await pressButton(tab, 'arithdemo', 'reset');
    await waitState(tab, 'arithdemo', [EditorState.RESET]);
    await tab.evaluate((fragment) => {
        window.location.hash = fragment;
    }, hash);
    await waitState(tab, 'arithdemo', [EditorState.LINKED]);
    return { status: (await editorStatus(tab, 'arithdemo')).text,
        standard: await tab.evaluate((css) => document.querySelector(css).value, CHOSEN) };
}

// Runs arithdemo's source in `standard`; resolves to the status line.
async function runIn(tab, standard) {
    await choose(tab, standard);
    await pressButton(tab, 'arithdemo', 'run');
    await waitState(tab, 'arithdemo', RUN_ENDS);
    return (await editorStatus(tab, 'arithdemo')).text;
}

// The C++ standard chosen beside Run: a link carries it, and the page
// compiles in it, so that a negative value shifted left runs in C++20 and
// stops as undefined behaviour in C++17; a standard that the page does
// not know, as a later page's link may name, is told, and is C++17.
async function standardOfALink(tab) {
    const source = beforeReturn(sourceOf('arithdemo'), '    volatile int n = -3;\n    std::cout << (n << 1) << "\\n";');
    await putSource(tab, 'arithdemo', source);
    await choose(tab, '20');
    await pressButton(tab, 'arithdemo', 'link');
    await waitState(tab, 'arithdemo', [EditorState.LINK]);
    const link = await tab.evaluate((css) => document.querySelector(css).href, `${section('arithdemo')} .editor-link a`);
    if (!link.endsWith('&std=20')) {
        fail(`Link with C++20 chosen made ${link}`);
    }
    const unknown = await openLinkAfterReset(tab, new URL(link).hash.replace(/&std=20$/, '&std=26'));
    if (unknown.standard !== '17' || !unknown.status.includes('"26", which this page does not know')) {
        fail(`a link with std=26 opened ${JSON.stringify(unknown)}`);
    }
    const opened = (await openLinkAfterReset(tab, new URL(link).hash)).standard;
    const in20 = await runIn(tab, opened);
    const { output } = await shown(tab, 'arithdemo');
    await putSource(tab, 'arithdemo', source);
    const in17 = await runIn(tab, '17');
    if (opened !== '20' || !output.includes('\n-6\n') || in20.includes('undefined')
        || !in17.includes('-3 << 1 shifts a negative value left')) {
        fail(`C++${opened} from the link: ${JSON.stringify(in20)}, ${JSON.stringify(output)}; C++17: `
            + `${JSON.stringify(in17)}`);
    }
    await pressButton(tab, 'arithdemo', 'reset');
    await waitState(tab, 'arithdemo', [EditorState.RESET]);
}

// The link checks, the link made from `source` in arithdemo's editor.
export async function links(engine, tab, source) {
    let link;
    await check('Link copies its link within the click, short, with its QR code', async () => {
        link = await linkMadeAndCopied(tab, source);
    });
    await check('a link opens the editor in a new tab, running nothing before Run',
        () => linkOpensTheEditorInANewTab(engine, source, link));
    await check('a link followed in the same tab opens the editor there', () => linkFollowedInTheSameTab(tab, source, link));
    await check('a link to a program that the page lacks is told', () => linkToAMissingProgramIsTold(tab, link));
    await check('a link too large for the editor refused', () => linkTooLargeIsRefused(tab));
    await check('a link\'s carriage returns: line ends in its source, kept in its input',
        () => carriageReturnsOfALink(tab));
    await check('a link carries the C++ standard chosen, which the page compiles in', () => standardOfALink(tab));
}
