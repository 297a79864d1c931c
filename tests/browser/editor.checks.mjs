// The checks of the editor (browser.editor.ENGINE), in Chromium and
// Firefox, in one tab with one compiler loaded for all of them: nothing of
// the compiler is fetched before Edit; an edit of each program gives its
// output, paired as written; a compile error is shown with its line,
// marked in the editor, and taken to; programs that do not end are
// stopped, and one that traps is reported; Reset brings the lesson back;
// a link carries a changed source into a new tab, which runs nothing until
// Run is pressed. Each check leaves the editor as the next one expects
// it, so they run in this order.

import { deflateRawSync } from 'node:zlib';
import {
    editorStatus, openEditor, pairs, pressButton, putSource, runEdited, section, shown, waitLong, waitState,
} from './driver.mjs';
import {
    beforeReturn, edit, editCases, editedArithdemo, escapeCases, slowSource, stackCases, stopCases,
    undefinedCases,
} from './editor.cases.mjs';
import { expectNoFaults, expectOutput, expected, paths, sourceOf } from './expect.mjs';
import { keptCompiler } from './host.checks.mjs';
import { check, fail } from './runner.mjs';
import { serve } from './server.mjs';
import { EditorState, RUN_ENDS } from './states.mjs';

const LINK_MARK = '#edit=';

// Every change of the status lines' text, which a screen reader reads
// out: a handful while the compiler loads, not one a piece. Edit loads
// the compiler, and the editor is labelled with the file's name. Resolves
// to whether the compiler loaded.
async function compilerLoadsTellingAHandful(tab) {
    await tab.evaluate(() => {
        window.statusTexts = [];
        for (const node of document.querySelectorAll('.editor-status')) {
            new MutationObserver(() => window.statusTexts.push(node.textContent))
                .observe(node, { childList: true, characterData: true, subtree: true });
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
    if (state !== EditorState.DONE || !what.status?.startsWith('Exit status 0.')) {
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

// A program that does not end well (stopCases) is stopped and told of,
// keeping what it wrote where the case says so; Reset then brings back
// the lesson's output.
async function stopToldAndResetBringsTheLessonBack(tab, { what, source, stop, says, bytes, keeps }) {
    if (stop) {
        await putSource(tab, 'maskdemo', source);
        await pressButton(tab, 'maskdemo', 'run');
        await waitState(tab, 'maskdemo', [EditorState.RUNNING]);
        await waitLong(tab, (css, text) => document.querySelector(css)?.textContent === text,
            `${section('maskdemo')} .output .live`, expected('maskdemo').toString());
        await pressButton(tab, 'maskdemo', 'stop');
        await waitState(tab, 'maskdemo', [EditorState.DONE]);
    } else {
        await runEdited(tab, 'maskdemo', source);
    }
    // The status line, which a screen reader reads out, says it too.
    const result = await shown(tab, 'maskdemo');
    const told = (await editorStatus(tab, 'maskdemo')).text;
    if (!result.status?.includes(says) || !told.includes(says)) {
        fail(`${what}: the page says ${JSON.stringify(result.status)}, `
            + `its status line ${JSON.stringify(told)}`);
    }
    if (bytes !== undefined && Buffer.byteLength(result.output ?? '') !== bytes) {
        fail(`${what}: the output shown is ${Buffer.byteLength(result.output ?? '')} bytes`);
    }
    if (keeps) {
        expectOutput(`maskdemo stopped after ${what}`, result, expected('maskdemo'));
    }
    await pressButton(tab, 'maskdemo', 'reset');
    await waitState(tab, 'maskdemo', [EditorState.RESET]);
    expectOutput(`maskdemo after ${what} and Reset`, await shown(tab, 'maskdemo'), expected('maskdemo'));
}

// Undefined behaviour (undefinedCases) stops the program at its line,
// which the editor, still open, marks as it marks a compiler's message,
// the message chosen.
async function undefinedBehaviourStopsAtItsLine(tab, { what, code, says }) {
    const source = beforeReturn(sourceOf('maskdemo'), code);
    const at = source.split('\n').indexOf(code.split('\n').pop()) + 1;
    await runEdited(tab, 'maskdemo', source);
    const told = (await editorStatus(tab, 'maskdemo')).text;
    const seen = await tab.evaluate((css) => ({
        marked: [...document.querySelectorAll(`${css} .editor-gutter .mark`)].map((mark) => mark.textContent),
        chosen: document.activeElement.classList.contains('diagnostic') ? document.activeElement.textContent : null,
    }), section('maskdemo'));
    if (!told.includes(`Stopped at line ${at}: ${says}:`) || !seen.marked.includes(String(at))
        || !seen.chosen?.startsWith(`maskdemo.cpp:${at}:`)) {
        fail(`${what}: the status line says ${JSON.stringify(told)}, and the editor shows `
            + `${JSON.stringify(seen)}, not line ${at}`);
    }
}

// Nothing that the page does not give a program can be imported
// (escapeCases): the program is refused before it runs.
async function importRefusedUnrun(tab, { module, name, source }) {
    await runEdited(tab, 'maskdemo', source);
    const told = (await editorStatus(tab, 'maskdemo')).text;
    const result = await shown(tab, 'maskdemo');
    if (!told.includes(`Not run: it imports "${name}" from "${module}"`) || result.output) {
        fail(`a program importing ${name} from ${module}: the status line says ${JSON.stringify(told)}, `
            + `and it wrote ${JSON.stringify(result.output)}`);
    }
}

// The stack holds a deep recursion and a large local array, and running
// out of it is said so (stackCases).
async function stackHoldsOrIsToldOutOf(tab, { what, source, first, says }) {
    await runEdited(tab, 'maskdemo', source);
    const told = (await editorStatus(tab, 'maskdemo')).text;
    const got = await pairs(tab, 'maskdemo');
    if ((first && got[0]?.[0] !== first) || (says && !told.includes(says))) {
        fail(`${what}: the status line says ${JSON.stringify(told)}, and the output begins `
            + `${JSON.stringify(got[0]?.[0])}`);
    }
}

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

// Edit keeps the page where it is and puts the caret at the
// statement lit last; Run keeps the caret's place for the next Edit.
async function editKeepsItsPlaceAndTheCaret(tab) {
    const reopen = (focusStatement) => tab.evaluate(async (css, nth) => {
        const node = document.querySelector(css);
        const statement = node.querySelectorAll('.source .statement')[nth];
        statement?.focus();
        await new Promise((resolve) => setTimeout(resolve, 50));
        const before = window.scrollY;
        node.querySelector('button[data-action="edit"]').click();
        while (!node.querySelector('textarea')) {
            await new Promise((resolve) => setTimeout(resolve, 20));
        }
        const area = node.querySelector('textarea');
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
    const all = await shown(tab, 'maskdemo');
    if (allState !== EditorState.DONE || !all.status?.startsWith('Exit status 0.')) {
        fail(`a program with <bits/stdc++.h> ended ${allState} with ${JSON.stringify(all.status)}`);
    }
    expectOutput('a program with <bits/stdc++.h>', all, Buffer.from('1\n2\n3\n'));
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

// Stop and Reset during a slow compile end it at once; Run is there
// to press again, and the stops below show that it works.
async function stopAndResetEndASlowCompile(tab) {
    await putSource(tab, 'maskdemo', slowSource);
    await pressButton(tab, 'maskdemo', 'run');
    await waitState(tab, 'maskdemo', [EditorState.COMPILING]);
    await pressButton(tab, 'maskdemo', 'stop');
    await waitState(tab, 'maskdemo', RUN_ENDS);
    const stopped = await editorStatus(tab, 'maskdemo');
    if (stopped.state !== EditorState.STOPPED || !stopped.text.includes('Stop button')) {
        fail(`Stop during a compile gave ${JSON.stringify(stopped)}`);
    }
    await pressButton(tab, 'maskdemo', 'run');
    await waitState(tab, 'maskdemo', [EditorState.COMPILING]);
    await pressButton(tab, 'maskdemo', 'reset');
    await waitState(tab, 'maskdemo', [EditorState.RESET]);
    await pressButton(tab, 'maskdemo', 'edit');
    await waitLong(tab, (id) => Boolean(document.getElementById(id)), 'maskdemo-editor');
    if (await tab.evaluate((css) => document.querySelector(css).disabled,
        `${section('maskdemo')} button[data-action="run"]`)) {
        fail('after Reset during a compile, Run is disabled');
    }
}

// The lesson's own program, run after the stops, shows that the page
// still works.
async function lessonRunsAgainAfterTheStops(tab) {
    if (await runEdited(tab, 'maskdemo', sourceOf('maskdemo')) !== EditorState.DONE) {
        fail('the lesson\'s maskdemo did not run again after the stops');
    }
    expectOutput('maskdemo, run again', await shown(tab, 'maskdemo'), expected('maskdemo'));
}

// The text is locked while it compiles and runs, and a double
// click on Run is one run.
async function textLockedAndOneRunPerDoubleClick(tab) {
    const endless = stopCases[0].source;
    await putSource(tab, 'maskdemo', endless);
    await tab.evaluate(() => {
        window.workersStarted = 0;
        const Started = window.Worker;
        window.Worker = class extends Started {
            constructor(...args) {
                super(...args);
                window.workersStarted += 1;
            }
        };
    });
    await tab.evaluate((css) => {
        const run = document.querySelector(css);
        run.click();
        run.click();
    }, `${section('maskdemo')} button[data-action="run"]`);
    await tab.click('#maskdemo-editor');
    await tab.press('x');
    await waitState(tab, 'maskdemo', [EditorState.RUNNING]);
    await tab.press('y');
    const during = await tab.evaluate((css) => ({
        text: document.getElementById('maskdemo-editor')?.value,
        note: document.querySelector(`${css} .editor-locked`)?.hidden === false,
    }), section('maskdemo'));
    await pressButton(tab, 'maskdemo', 'stop');
    await waitState(tab, 'maskdemo', [EditorState.DONE]);
    const started = await tab.evaluate(() => window.workersStarted);
    if (during.text !== endless || !during.note || started !== 1) {
        fail(`during a run the editor held ${JSON.stringify(during)}, and a double click started ${started} runs`);
    }
    await pressButton(tab, 'maskdemo', 'edit');
    if (await tab.evaluate(() => document.getElementById('maskdemo-editor')?.value) !== endless) {
        fail('after a run, Edit brought back another text than the one run');
    }
}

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
// changes only the fragment, opens the editor there as well; made
// as links were before they carried input, it has none.
async function linkFollowedInTheSameTab(tab, source, link) {
    const [, withoutInput] = /^(.*#edit=\w+:[\w-]+):[\w-]+$/.exec(link) ?? [];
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
        window.location.hash = new URL(href).hash.replace('arithdemo:', 'nosuchdemo:');
    }, link);
    const unknown = await waitLong(tab, (css) => [...document.querySelectorAll(`${css} .problem`)]
        .find((node) => node.textContent.includes('names a program'))?.textContent, section('arithdemo'));
    if (!unknown?.includes('"nosuchdemo", that this page does not have')) {
        fail(`a link to a program that does not exist is told as ${JSON.stringify(unknown)}`);
    }
}

// A short link that inflates to more than the editor takes (here
// 2 MB of empty lines in 2 KB) is refused as it inflates, not put
// whole into the editor.
async function linkTooLargeIsRefused(tab) {
    const huge = deflateRawSync(Buffer.from('\n'.repeat(2000000))).toString('base64url');
    await tab.evaluate((text) => {
        window.location.hash = `#edit=maskdemo:${text}`;
    }, huge);
    const tooLarge = await waitLong(tab, (css) => [...document.querySelectorAll(`${css} .problem`)]
        .find((node) => node.textContent.includes('larger than the editor takes'))?.textContent,
    section('maskdemo'));
    if (!tooLarge) {
        fail('a link to a program too large for the editor was not refused');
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

// A "Trojan source": bidirectional controls in a comment make a
// line read as if an `if` guarded it, and one is in a statement's
// text too. The editor and a link's status say what the source
// holds and where; after Run the listing shows each control as a
// mark, in its text and in the statement's name, with a note.
async function trojanSourceIsToldAndMarked(tab) {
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
    for (const each of editCases) {
        await check(`${each.what}: runs, writes and is paired as written`, () => editRunsAsWritten(tab, each));
    }
    await check('Edit keeps the page\'s place and the caret', () => editKeepsItsPlaceAndTheCaret(tab));
    await check('no "Loading" once the compiler is loaded', () => noLoadingOnceLoaded(tab));
    await check('a changed source\'s heading no longer links to the lesson\'s', () => changedSourceHeadingUnlinked(tab));
    await check('<bits/stdc++.h> compiles', () => bitsHeaderCompiles(tab));
    let line;
    await check('a compile error shown, its line marked, the focus on it', async () => {
        line = await compileErrorShownAndMarked(tab);
    });
    await check('choosing a message takes the caret to its line', () => messageTakesTheCaretToItsLine(tab, line));
    await check('a source without main fails to link', () => missingMainIsALinkError(tab));
    await check('an endless template recursion meets clang\'s limit', () => endlessTemplateRecursionMeetsClangsLimit(tab));
    await check('a source of 70,000 lines refused unrun', () => tooLongASourceIsRefused(tab));
    await check('Stop and Reset end a slow compile', () => stopAndResetEndASlowCompile(tab));
    for (const each of stopCases) {
        await check(`${each.what}: stopped and told, and Reset brings the lesson back`,
            () => stopToldAndResetBringsTheLessonBack(tab, each));
    }
    await check('the lesson\'s maskdemo runs again after the stops', () => lessonRunsAgainAfterTheStops(tab));
    for (const each of undefinedCases) {
        await check(`${each.what}: stopped at its line`, () => undefinedBehaviourStopsAtItsLine(tab, each));
    }
    for (const each of escapeCases) {
        await check(`an import of ${each.name} from ${each.module} refused unrun`, () => importRefusedUnrun(tab, each));
    }
    for (const each of stackCases) {
        await check(`${each.what}: held, or told as out of stack`, () => stackHoldsOrIsToldOutOf(tab, each));
    }
    await check('the text locked during a run, a double click one run', () => textLockedAndOneRunPerDoubleClick(tab));
    const { source } = editedArithdemo;
    let link;
    await check('a link opens the editor in a new tab, running nothing before Run', async () => {
        link = await linkOpensTheEditorInANewTab(engine, tab, source);
    });
    await check('a link followed in the same tab opens the editor there', () => linkFollowedInTheSameTab(tab, source, link));
    await check('a link to a program that the page lacks is told', () => linkToAMissingProgramIsTold(tab, link));
    await check('a link too large for the editor refused', () => linkTooLargeIsRefused(tab));
    await check('a source run twice unchanged compiled once', () => unchangedSourceIsCompiledOnce(tab, source));
    await check('bidirectional controls told and shown as marks', () => trojanSourceIsToldAndMarked(tab));
    await check('nothing wrong in the console or the network', () => expectNoFaults(tab, server));
    await tab.close();
    await server.close();
    await check('the compiler kept in the browser loads without the host\'s files', () => keptCompiler(engine));
}
