// The editor's checks of its links (see editor.checks.mjs, which runs
// them in its order): a link made with Link opens the editor, in a new tab
// or in the same one; a link to a program that the page lacks, or to one
// too large, is told of; a link's carriage returns are line ends in its
// source and kept in its input; and bidirectional controls in a linked
// source are told and shown as marks.

import { deflateRawSync } from 'node:zlib';
import {
    editorStatus, pairs, pressButton, putSource, section, shown, waitLong, waitState,
} from './driver.mjs';
import { edit } from './editor.cases.mjs';
import { sourceOf } from './expect.mjs';
import { check, fail } from './runner.mjs';
import { EditorState, RUN_ENDS } from './states.mjs';

const LINK_MARK = '#v=';

// A link: made from an edit, opened in a new tab, it opens the editor
// with that source and its input and says so, and runs nothing before
// Run; resolves to the link.
async function linkOpensTheEditorInANewTab(engine, tab, source) {
    await putSource(tab, 'arithdemo', source, 'ü 1\n');
    await pressButton(tab, 'arithdemo', 'link');
    await waitState(tab, 'arithdemo', [EditorState.LINK]);
    const link = await tab.evaluate((css) => document.querySelector(css).href,
        `${section('arithdemo')} .editor-link a`);
    // This page is served on 127.0.0.1, which only this machine reaches:
    // the link is made, but the page says that pupils cannot open it.
    // The status line, read out, does not read out the address.
    const linkTold = (await editorStatus(tab, 'arithdemo')).text;
    if (!linkTold.includes('Pupils cannot open it') || !linkTold.includes('published copy')
        || linkTold.includes(LINK_MARK)) {
        fail(`Link on 127.0.0.1 says ${JSON.stringify(linkTold)}`);
    }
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
        || !(await editorStatus(linked, 'arithdemo')).text.endsWith('Standard input: 1 line, 5 bytes.')) {
        fail('the link\'s source did not run as edited, with its input');
    }
    await linked.close();
    return link;
}

// The same link followed in the tab that has the page open, which
// changes only the fragment, opens the editor there as well; without
// its part `input`, it gives the program none.
async function linkFollowedInTheSameTab(tab, source, link) {
    const [, withoutInput] = /^(.*#v=2&program=\w+&source=[\w-]+)&input=[\w-]+$/.exec(link) ?? [];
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

// The link checks, the link made from `source` in arithdemo's editor.
export async function links(engine, tab, source) {
    let link;
    await check('a link opens the editor in a new tab, running nothing before Run', async () => {
        link = await linkOpensTheEditorInANewTab(engine, tab, source);
    });
    await check('a link followed in the same tab opens the editor there', () => linkFollowedInTheSameTab(tab, source, link));
    await check('a link to a program that the page lacks is told', () => linkToAMissingProgramIsTold(tab, link));
    await check('a link too large for the editor refused', () => linkTooLargeIsRefused(tab));
    await check('a link\'s carriage returns: line ends in its source, kept in its input',
        () => carriageReturnsOfALink(tab));
}
