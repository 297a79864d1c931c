// The checks of the editor (browser.editor.ENGINE), in Chromium and
// Firefox, in one tab with one compiler loaded for all of them: nothing of
// the compiler is fetched before Edit; an edit of each program gives its
// output, paired as written; the editor's keys edit and run as a
// programmer's editor's do; a compile error is shown with its line,
// marked in the editor, and taken to; programs that do not end are
// stopped, and one that traps is reported; Reset brings the lesson back;
// a link carries a changed source into a new tab, which runs nothing until
// Run is pressed; what is typed is kept over a reload, Reset is undone,
// and a link asks before it replaces typed text; an exercise in a link
// is checked, and prints as a worksheet (editor-exercises.checks.mjs).
// Each check leaves the editor as the next one expects it, so they run
// in this order.

import { words } from '../../web/messages.js';
import {
    editorStatus, openEditor, pairs, pressButton, putSource, runEdited, section, shown, waitLong, waitState,
} from './driver.mjs';
import { exercises } from './editor-exercises.checks.mjs';
import { kept } from './editor-kept.checks.mjs';
import { keyboard } from './editor-keyboard.checks.mjs';
import { keys } from './editor-keys.checks.mjs';
import { links, trojanSourceIsToldAndMarked } from './editor-links.checks.mjs';
import { stops } from './editor-stops.checks.mjs';
import { edit, editCases, editedArithdemo } from './editor.cases.mjs';
import { expectNoFaults, expectOutput, expectShown, paths, sourceOf } from './expect.mjs';
import { keptCompiler, tamperedStore, withoutStore } from './host.checks.mjs';
import { check, fail } from './runner.mjs';
import { serve } from './server.mjs';
import { EditorState, RUN_ENDS } from './states.mjs';

// Before Edit the page fetches nothing of the compiler, as its own
// resource timing lists what it fetched: the compiler's worker, which
// fetches the compiler, does not start before Edit.
async function nothingOfTheCompilerBeforeEdit(tab) {
    const fetched = () => tab.evaluate(() => performance.getEntriesByType('resource')
        .map((entry) => new URL(entry.name).pathname));
    const early = (await fetched()).filter((path) => path.startsWith('/compiler/')
        || path.endsWith('-worker.js'));
    if (early.length > 0) {
        fail(`before Edit the page fetched ${early.join(', ')}`);
    }
}

// Every change of the status lines' text, which a screen reader reads
// out: a handful while the compiler loads, not one a piece, and no
// attribute of what is in them changed (the progress bar is not). Edit loads
// the compiler, and the editor is labelled with the file's name. Resolves
// to whether the compiler loaded.
async function compilerLoadsTellingAHandful(tab) {
    await tab.evaluate(() => {
        window.statusTexts = [];
        window.statusAttributes = [];
        for (const node of document.querySelectorAll('.editor-status')) {
            new MutationObserver((changes) => {
                const inside = changes.filter((change) => change.type === 'attributes' && change.target !== node);
                window.statusAttributes.push(...inside.map((change) => `${change.target.tagName} ${change.attributeName}`));
                if (inside.length < changes.length) {
                    window.statusTexts.push(node.textContent);
                }
            }).observe(node, { childList: true, characterData: true, subtree: true, attributes: true });
        }
    });
    const loaded = await openEditor(tab, 'maskdemo');
    if (loaded.state !== EditorState.READY) {
        fail(`the compiler did not load: ${loaded.text}`);
        return false;
    }
    const loadingTold = await tab.evaluate(() => window.statusTexts.splice(0));
    if (loadingTold.length > 8 || !loadingTold[0]?.startsWith('Loading the compiler')) {
        fail(`while the compiler loaded the status line said ${loadingTold.length} things, `
            + `first ${JSON.stringify(loadingTold[0])}`);
    }
    const changed = await tab.evaluate(() => window.statusAttributes.splice(0));
    if (changed.length > 0) {
        fail(`while the compiler loaded, attributes inside the status line changed ${changed.length} times, `
            + `first ${changed[0]}`);
    }
    const label = await tab.evaluate(() => document.getElementById('maskdemo-editor').labels[0]?.textContent);
    if (label !== 'maskdemo.cpp') {
        fail(`the editor is labelled ${JSON.stringify(label)}`);
    }
    return true;
}

// A change to a program (editCases) runs to its end and writes what the
// case says, paired as the program was seen writing, every line a target
// a row high.
async function editRunsAsWritten(tab, { program, source, input, first, last, pairs: want, says, told, whole }) {
    const state = await runEdited(tab, program, source, input);
    const got = await pairs(tab, program);
    const what = await shown(tab, program);
    if (state !== EditorState.DONE || !what.status?.startsWith(words('exitStatus', { status: 0 }))) {
        fail(`${program}, edited, ended ${state} with ${JSON.stringify(what.status)}`);
    }
    if (first && got[0]?.[0] !== first) {
        fail(`${program}, edited, wrote ${JSON.stringify(got[0]?.[0])} first, not ${first}`);
    }
    if (last && got[got.length - 1]?.[0] !== last) {
        fail(`${program}, edited, wrote ${JSON.stringify(got[got.length - 1]?.[0])} last, not ${last}`);
    }
    if (says && !what.status.includes(says)) {
        fail(`${program}, edited: the page says ${JSON.stringify(what.status)}`);
    }
    if (want && JSON.stringify(got) !== JSON.stringify(want)) {
        fail(`${program}, edited, is paired as ${JSON.stringify(got)}`);
    }
    const status = (await editorStatus(tab, program)).text;
    if (told && !status.endsWith(told)) {
        fail(`${program}, edited, says ${JSON.stringify(status)}, not ${told}`);
    }
    if (whole) {
        await waitLong(tab, (css, length) => document.querySelector(css).textContent.length >= length,
            `${section(program)} .output pre.listing`, whole.length);
        expectOutput(`${program}, edited`, await shown(tab, program), Buffer.from(whole));
    }
    // Every line, an empty one too, is a target a row high.
    const low = await tab.evaluate((css) => [...document.querySelectorAll(`${css} .line`)]
        .filter((node) => node.getBoundingClientRect().height < 24).map((node) => node.id), section(program));
    if (low.length > 0) {
        fail(`${program}, edited: lines ${low.join(', ')} are less than 24 pixels high`);
    }
    // The listing is marked again once the editor has closed, with
    // the statements that wrote.
    const marked = new Set(want?.flatMap(([, statements]) => statements));
    if (want && what.statements.length !== marked.size) {
        fail(`after Run the listing of ${program} marks ${what.statements.length} statements, not ${marked.size}`);
    }
}

// Edit keeps the page where it is and puts the caret at the
// statement lit last; Run keeps the caret's place for the next Edit.
async function editKeepsItsPlaceAndTheCaret(tab) {
    const reopen = (focusStatement) => tab.evaluate(async (css, nth) => {
        const node = document.querySelector(css);
        const statement = node.querySelectorAll('.source .statement')[nth];
        statement?.focus();
        // The focus lights the statement, and the editor notes the lit
        // statement in a task that the focus queued (followCaret): once
        // it is lit, a task queued now runs after that one.
        while (statement && !statement.classList.contains('lit')) {
            await new Promise((resolve) => requestAnimationFrame(resolve));
        }
        await new Promise((resolve) => setTimeout(resolve));
        const before = window.scrollY;
        node.querySelector('button[data-action="edit"]').click();
        while (!node.querySelector('.editor-text')) {
            await new Promise((resolve) => requestAnimationFrame(resolve));
        }
        const area = node.querySelector('.editor-text');
        return {
            statement: Number(/^line (\d+)/.exec(statement?.getAttribute('aria-label'))?.[1]),
            caret: area.selectionStart,
            line: area.value.slice(0, area.selectionStart).split('\n').length,
            moved: window.scrollY - before,
            focused: document.activeElement === area,
        };
    }, section('arithdemo'), focusStatement);
    const reopened = await reopen(0);
    if (reopened.line !== reopened.statement || reopened.moved !== 0 || !reopened.focused) {
        fail(`Edit, with a statement lit, opened the editor as ${JSON.stringify(reopened)}`);
    }
    const keptAt = await tab.evaluate((id) => {
        const area = document.getElementById(id);
        area.setSelectionRange(30, 30);
        return area.selectionStart;
    }, 'arithdemo-editor');
    await pressButton(tab, 'arithdemo', 'run');
    await waitState(tab, 'arithdemo', RUN_ENDS);
    const kept = await reopen(-1);
    if (kept.caret !== keptAt || kept.moved !== 0) {
        fail(`Edit after a Run opened the editor as ${JSON.stringify(kept)}, not with the caret at ${keptAt}`);
    }
}

// Once the compiler is loaded, no status line says it is loading.
async function noLoadingOnceLoaded(tab) {
    const laterTold = await tab.evaluate(() => window.statusTexts.filter((text) => text.includes('Loading')));
    if (laterTold.length > 0) {
        fail(`after the compiler loaded a status line said ${JSON.stringify(laterTold[0])}`);
    }
}

// After a run of a changed source, its heading no longer links to
// the lesson's file.
async function changedSourceHeadingUnlinked(tab) {
    const heading = await tab.evaluate((css) => {
        const node = document.querySelector(`${css} .source h3`);
        return { text: node.textContent, links: node.querySelectorAll('a').length };
    }, section('maskdemo'));
    if (heading.text !== 'Source: your changed maskdemo.cpp' || heading.links !== 0) {
        fail(`after an edit ran, the source's heading is ${JSON.stringify(heading)}`);
    }
}

// <bits/stdc++.h>, which many courses start with, is the project's
// own, with every standard header that the compiler's library has.
async function bitsHeaderCompiles(tab) {
    const everything = '#include <bits/stdc++.h>\n\nusing namespace std;\n\nint main() {\n'
        + '    vector<int> v{3, 1, 2};\n    sort(v.begin(), v.end());\n'
        + '    for (int x : v) {\n        cout << x << \'\\n\';\n    }\n}\n';
    const allState = await runEdited(tab, 'maskdemo', everything);
    if (allState !== EditorState.DONE) {
        fail(`a program with <bits/stdc++.h> ended ${allState}`);
    }
    expectShown('a program with <bits/stdc++.h>', await shown(tab, 'maskdemo'), { stdout: '1\n2\n3\n' });
}

// A compile error: its line and column in the page's text, its line
// marked beside the text, no output, and the focus on the first message.
// Resolves to the line.
async function compileErrorShownAndMarked(tab) {
    const broken = edit(sourceOf('maskdemo'), '    int left = value << 1;', '    int left = value <<;');
    const line = broken.split('\n').findIndex((text) => text.includes('value <<;')) + 1;
    if (await runEdited(tab, 'maskdemo', broken) !== EditorState.FAILED) {
        fail('a source that does not compile was not reported as such');
    }
    const error = await tab.evaluate((css) => {
        const node = document.querySelector(css);
        return {
            diagnostics: [...node.querySelectorAll('.diagnostic')].map((item) => item.textContent),
            marked: [...node.querySelectorAll('.editor-gutter .mark')].map((mark) => mark.textContent),
            invalid: node.querySelector('textarea').getAttribute('aria-invalid'),
            lines: node.querySelectorAll('.output .line').length,
            // The messages in full are a named box that Tab reaches, to
            // scroll it with the keyboard when it is wider than its room.
            box: [...node.querySelectorAll('.compiler-messages')].map((box) => [box.tabIndex,
                box.getAttribute('role'), box.getAttribute('aria-label')]),
        };
    }, section('maskdemo'));
    if (!error.diagnostics.some((text) => text.startsWith(`maskdemo.cpp:${line}:`) && text.includes('error'))
        || !error.marked.includes(String(line)) || error.invalid !== 'true' || error.lines !== 0
        || JSON.stringify(error.box) !== JSON.stringify([[0, 'region', 'The compiler\'s messages about maskdemo.cpp']])) {
        fail(`a compile error on line ${line} is shown as ${JSON.stringify(error)}`);
    }
    // The focus is on the first message.
    const focused = await tab.evaluate((css) => document.activeElement
        === document.querySelector(`${css} .diagnostic`), section('maskdemo'));
    if (!focused) {
        fail('after a failed compile the focus is not on the first message');
    }
    return line;
}

// A common mistake, the brackets of `(5 ^ 3)` taken away after a
// `std::cout <<`, gets the page's sentence under clang's error, in the
// list under the editor, where it describes the message, and in the box.
async function mistakeToldInPlainWords(tab) {
    const broken = edit(sourceOf('maskdemo'), '<< (5 ^ 3) << "\\n";', '<< 5 ^ 3;');
    if (await runEdited(tab, 'maskdemo', broken) !== EditorState.FAILED) {
        fail('a source with `std::cout << 5 ^ 3` was not reported as failing to compile');
    }
    const told = await tab.evaluate((css) => {
        const node = document.querySelector(css);
        const first = node.querySelector('.diagnostic');
        return {
            message: first?.textContent,
            listed: document.getElementById(first?.getAttribute('aria-describedby') ?? '')?.textContent,
            boxed: [...node.querySelectorAll('.compiler-messages .mistake')].map((line) => line.textContent),
        };
    }, section('maskdemo'));
    const sentence = /^<< is worked out before \^, so the \^ is applied to the stream/;
    if (!told.message?.includes(': error: ') || !sentence.test(told.listed ?? '') || told.boxed.length !== 1
        || !sentence.test(told.boxed[0])) {
        fail(`\`std::cout << 5 ^ 3\` is told as ${JSON.stringify(told)}`);
    }
}

// Choosing the first message, with its line out of sight above, puts
// the caret on its line, brings the line into view and marks it.
async function messageTakesTheCaretToItsLine(tab, line) {
    await tab.evaluate((css) => {
        document.querySelector(`${css} .diagnostic`).scrollIntoView({ block: 'start' });
        window.scrollBy(0, -4);
    }, section('maskdemo'));
    await tab.click(`${section('maskdemo')} .diagnostic`);
    const caret = await tab.evaluate((css) => {
        const area = document.activeElement;
        const chosen = document.querySelector(`${css} .editor-gutter .chosen`)?.getBoundingClientRect();
        return {
            line: area.tagName === 'TEXTAREA' ? area.value.slice(0, area.selectionStart).split('\n').length : null,
            chosen: chosen && chosen.top >= 0 && chosen.bottom <= window.innerHeight,
        };
    }, section('maskdemo'));
    if (caret.line !== line || !caret.chosen) {
        fail(`choosing the diagnostic put the caret on line ${caret.line}, not ${line}, `
            + `its line marked and in view: ${caret.chosen}`);
    }
}

// A source without main compiles but does not link, as natively.
async function missingMainIsALinkError(tab) {
    const noMain = edit(sourceOf('maskdemo'), 'int main()', 'int notMain()');
    const unlinked = await runEdited(tab, 'maskdemo', noMain);
    const linkMessages = await tab.evaluate((css) => document.querySelector(css)?.textContent,
        `${section('maskdemo')} .compiler-messages`);
    if (unlinked !== EditorState.FAILED || !linkMessages?.includes('undefined reference to \'main\'')) {
        fail(`a source without main ended ${unlinked} with ${JSON.stringify(linkMessages)}`);
    }
}

// A recursion of templates with no end meets clang's own limit.
async function endlessTemplateRecursionMeetsClangsLimit(tab) {
    const recursion = 'template <int N> struct Count { static const int value = Count<N + 1>::value; };\n'
        + 'int main() { return Count<0>::value; }\n';
    const recursed = await runEdited(tab, 'maskdemo', recursion);
    const recursionMessages = await tab.evaluate((css) => document.querySelector(css)?.textContent,
        `${section('maskdemo')} .compiler-messages`);
    if (recursed !== EditorState.FAILED
        || !recursionMessages?.includes('recursive template instantiation exceeded maximum depth')) {
        fail(`an endless template recursion ended ${recursed} with ${JSON.stringify(recursionMessages)}`);
    }
}

// A short source whose macros make hundreds of warnings, each with a
// right-to-left override from the source in it, and an error: the list
// under the editor and the box of messages are cut short, the error
// listed first, the rest of the box shown on request, and the override
// shown as a mark everywhere.
async function longMessagesAreCut(tab) {
    const source = '#define W _Pragma("GCC warning \\"\u202e many\\"")\n#define A W W W W W W W W\n'
        + '#define B A A A A A A A A\n#define C B B B B B B B B\nint main() { C return undeclared; }\n';
    const ended = await runEdited(tab, 'maskdemo', source);
    const shownMessages = () => tab.evaluate((css) => {
        const node = document.querySelector(css);
        return {
            listed: node.querySelectorAll('.diagnostic').length,
            more: node.querySelector('.more-diagnostics')?.textContent,
            lines: node.querySelector('.compiler-messages')?.textContent.split('\n').length,
            button: Boolean(node.querySelector('.more-messages')),
            raw: node.textContent.includes('\u202e'),
            marked: [...node.querySelectorAll('.diagnostic')].some((item) => item.textContent
                .includes('\u27e8U+202E\u27e9')),
            first: node.querySelector('.diagnostic')?.textContent.includes(': error: '),
        };
    }, section('maskdemo'));
    const cut = await shownMessages();
    if (ended !== EditorState.FAILED || cut.listed !== 50 || !/and [\d,]+ more messages/.test(cut.more ?? '')
        || cut.lines > 201 || !cut.button || cut.raw || !cut.marked || !cut.first) {
        fail(`a source of 512 warnings ended ${ended}, shown as ${JSON.stringify(cut)}`);
    }
    await tab.click(`${section('maskdemo')} .more-messages`);
    const whole = await shownMessages();
    if (whole.lines < 8000 || whole.button || whole.raw) {
        fail(`the rest of the messages, asked for, is shown as ${JSON.stringify(whole)}`);
    }
}

// Control characters that a program writes are shown as marks wherever
// its output is: as it comes, while it runs, and past the lines that are
// paired, which are plain text.
async function controlsInOutputAreMarks(tab) {
    const writer = (lines, forever) => '#include <cstdio>\nint main() {\n'
        + `    for (int i = 0; i < ${lines}; i++) {\n        std::printf("%d\\n", i);\n    }\n`
        + '    std::printf("\\x1b[31mred\\n");\n    std::fflush(stdout);\n'
        + `${forever ? '    for (;;) {\n    }\n' : ''}}\n`;
    await putSource(tab, 'maskdemo', writer(3, true));
    await pressButton(tab, 'maskdemo', 'run');
    const live = await waitLong(tab, (css) => document.querySelector(css)?.textContent.includes('red')
        && document.querySelector(css).textContent, `${section('maskdemo')} .output .live`);
    await pressButton(tab, 'maskdemo', 'stop');
    await waitState(tab, 'maskdemo', RUN_ENDS);
    await runEdited(tab, 'maskdemo', writer(1100, false));
    const plain = await waitLong(tab, (css) => [...document.querySelectorAll(css)].map((node) => node.textContent)
        .join('').includes('red') && [...document.querySelectorAll(css)].map((node) => node.textContent).join(''),
    `${section('maskdemo')} .output .plain`);
    for (const [where, text] of [['as it came', live], ['past the paired lines', plain]]) {
        if (text.includes('\x1b') || !text.includes('\u241b[31mred')) {
            fail(`an escape written by the program is shown ${where} as ${JSON.stringify(text.slice(-20))}`);
        }
    }
}

// A source past the page's limit is not compiled, and says why;
// nothing of the last run is left in the output.
async function tooLongASourceIsRefused(tab) {
    const long = await runEdited(tab, 'maskdemo', '\n'.repeat(70000));
    const longTold = await editorStatus(tab, 'maskdemo');
    const longShown = await shown(tab, 'maskdemo');
    if (long !== EditorState.FAILED || !longTold.text.includes('at most 10,000 lines')
        || longShown.lines.length !== 0 || longShown.output !== null) {
        fail(`70,000 empty lines ended ${long}: ${JSON.stringify(longTold.text)}, `
            + `${longShown.lines.length} lines of output shown`);
    }
}

// A source run twice unchanged is compiled once: the second Run
// runs the first one's module, to the same output.
async function unchangedSourceIsCompiledOnce(tab, source) {
    const twice = [];
    for (let run = 0; run < 2; run++) {
        const state = await runEdited(tab, 'arithdemo', `${source}// run twice\n`);
        twice.push({ state, reused: await tab.evaluate((css) => document.querySelector(css).dataset.reused,
            `${section('arithdemo')} .editor-status`), output: (await pairs(tab, 'arithdemo'))[0]?.[0] });
    }
    if (JSON.stringify(twice.map(({ state, reused }) => [state, reused]))
        !== JSON.stringify([[EditorState.DONE, 'false'], [EditorState.DONE, 'true']]) || twice[1].output !== twice[0].output) {
        fail(`a source run twice unchanged gave ${JSON.stringify(twice)}`);
    }
}

// The edits, each run to its end, and the compiles that fail or are
// refused, in the order that each leaves the editor for the next.
async function editsAndCompiles(tab) {
    for (const each of editCases) {
        await check(`${each.what}: runs, writes and is paired as written`, () => editRunsAsWritten(tab, each));
    }
    await check('Edit keeps the page\'s place and the caret', () => editKeepsItsPlaceAndTheCaret(tab));
    await keys(tab);
    await check('no "Loading" once the compiler is loaded', () => noLoadingOnceLoaded(tab));
    await check('a changed source\'s heading no longer links to the lesson\'s', () => changedSourceHeadingUnlinked(tab));
    await check('<bits/stdc++.h> compiles', () => bitsHeaderCompiles(tab));
    let line;
    await check('a compile error shown, its line marked, the focus on it', async () => {
        line = await compileErrorShownAndMarked(tab);
    });
    await check('choosing a message takes the caret to its line', () => messageTakesTheCaretToItsLine(tab, line));
    await check('a common mistake told in plain words under clang\'s', () => mistakeToldInPlainWords(tab));
    await check('a source without main fails to link', () => missingMainIsALinkError(tab));
    await check('an endless template recursion meets clang\'s limit', () => endlessTemplateRecursionMeetsClangsLimit(tab));
    await check('hundreds of messages cut short, the rest on request, controls as marks',
        () => longMessagesAreCut(tab));
    await check('control characters of the output marks, as it comes and past the paired lines',
        () => controlsInOutputAreMarks(tab));
    await check('a source of 70,000 lines refused unrun', () => tooLongASourceIsRefused(tab));
}

export async function editor(engine) {
    const server = await serve(paths.site);
    const tab = await engine.newTab();
    await tab.setViewport(1280, 900);
    await tab.open(`${server.origin}/`);
    await check('nothing of the compiler fetched before Edit', () => nothingOfTheCompilerBeforeEdit(tab));
    let loaded = false;
    await check('Edit loads the compiler, telling a handful of steps', async () => {
        loaded = await compilerLoadsTellingAHandful(tab);
    });
    if (!loaded) {
        await server.close();
        return;
    }
    await editsAndCompiles(tab);
    await stops(tab);
    const { source } = editedArithdemo;
    await links(engine, tab, source);
    await check('a source run twice unchanged compiled once', () => unchangedSourceIsCompiledOnce(tab, source));
    await check('bidirectional controls told and shown as marks', () => trojanSourceIsToldAndMarked(tab));
    await keyboard(engine, tab);
    await kept(tab, server.origin);
    await exercises(engine, tab);
    await check('nothing wrong in the console or the network', () => expectNoFaults(tab, server));
    await tab.close();
    await server.close();
    await check('the compiler kept in the browser loads without the host\'s files', () => keptCompiler(engine));
    await check('the compiler loads where there is no Cache Storage', () => withoutStore(engine));
    await check('a compiler kept in the browser and changed by another page of the origin is not used',
        () => tamperedStore(engine));
}
