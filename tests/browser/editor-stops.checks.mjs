// The editor's checks of programs that do not end well (see
// editor.checks.mjs, which runs them in its order): a compile stopped, a
// run stopped by a limit or Stop, a trap, undefined behaviour, an import
// refused, the stack's limits, global arrays large and too large for the
// compiler, and the text locked while a program runs.
// After each, the editor works again.

import {
    editorStatus, pairs, pressButton, putSource, runEdited, section, shown, waitLong, waitState,
} from './driver.mjs';
import {
    arrayCases, beforeReturn, edit, escapeCases, slowSource, stackCases, stopCases, undefinedCases,
} from './editor.cases.mjs';
import { expected, expectOutput, sourceOf } from './expect.mjs';
import { check, fail } from './runner.mjs';
import { EditorState, RUN_ENDS } from './states.mjs';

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

// Each program's compile is its own: one whose Run comes while another's
// source compiles waits for it and says so, and the first one's Stop
// ends that compile alone; the second then compiles and runs.
async function oneStopEndsOneCompile(tab) {
    await putSource(tab, 'arithdemo', slowSource);
    await putSource(tab, 'maskdemo', sourceOf('maskdemo'));
    await pressButton(tab, 'arithdemo', 'run');
    await waitState(tab, 'arithdemo', [EditorState.COMPILING]);
    await pressButton(tab, 'maskdemo', 'run');
    const waiting = await waitLong(tab, (css) => {
        const text = document.querySelector(css).textContent;
        return text.includes('Waiting for the compiler') && text;
    }, `${section('maskdemo')} .editor-status`);
    await pressButton(tab, 'arithdemo', 'stop');
    await waitState(tab, 'arithdemo', RUN_ENDS);
    await waitState(tab, 'maskdemo', RUN_ENDS);
    const stopped = await editorStatus(tab, 'arithdemo');
    const ran = await editorStatus(tab, 'maskdemo');
    if (!waiting.includes('arithdemo.cpp') || stopped.state !== EditorState.STOPPED
        || !stopped.text.includes('Stop button') || ran.state !== EditorState.DONE) {
        fail(`while arithdemo compiled, maskdemo said ${JSON.stringify(waiting)}; after arithdemo's Stop, `
            + `arithdemo says ${JSON.stringify(stopped)} and maskdemo ${JSON.stringify(ran)}`);
    }
    expectOutput('maskdemo, compiled after arithdemo\'s compile was stopped', await shown(tab, 'maskdemo'),
        expected('maskdemo'));
    await pressButton(tab, 'arithdemo', 'reset');
    await waitState(tab, 'arithdemo', [EditorState.RESET]);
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

// Every write before a stop is shown: a program that writes 250 lines
// in a burst and then runs on without writing, stopped with Stop, shows
// all 250 (the writes are not kept back to go with a later one, which
// would never come).
async function everyWriteBeforeAStopShown(tab) {
    const source = '#include <cstdio>\nint main() {\n    for (int i = 1; i <= 250; i++) {\n'
        + '        std::printf("%d\\n", i);\n    }\n    for (;;) {\n    }\n}\n';
    const whole = Array.from({ length: 250 }, (unused, n) => `${n + 1}\n`).join('');
    await putSource(tab, 'maskdemo', source);
    await pressButton(tab, 'maskdemo', 'run');
    await waitState(tab, 'maskdemo', [EditorState.RUNNING]);
    await waitLong(tab, (css, text) => document.querySelector(css)?.textContent === text,
        `${section('maskdemo')} .output .live`, whole);
    await pressButton(tab, 'maskdemo', 'stop');
    await waitState(tab, 'maskdemo', [EditorState.DONE]);
    const result = await shown(tab, 'maskdemo');
    if (result.output !== whole) {
        fail(`250 lines and then a loop, stopped, show ${result.output?.split('\n').length - 1} lines`);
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

// Undefined behaviour (undefinedCases) stops the program at its line,
// which the editor, still open, marks as it marks a compiler's message,
// the message chosen and its line marked as chosen, in sight.
// Its standard error, under the output, and the editor's message say it
// in the page's words, not in undefined.cpp's own form.
async function undefinedBehaviourStopsAtItsLine(tab, { what, include, code, line = 0, says }) {
    const lesson = sourceOf('maskdemo');
    const source = beforeReturn(include ? edit(lesson, '#include <iostream>\n',
        `#include <${include}>\n#include <iostream>\n`) : lesson, code);
    const lines = code.split('\n');
    const at = source.split('\n').indexOf(lines[lines.length - 1 + line]) + 1;
    await runEdited(tab, 'maskdemo', source);
    const told = (await editorStatus(tab, 'maskdemo')).text;
    const seen = await tab.evaluate((css) => ({
        marked: [...document.querySelectorAll(`${css} .editor-gutter .mark`)].map((mark) => mark.textContent),
        chosen: document.activeElement.classList.contains('diagnostic') ? document.activeElement.textContent : null,
        line: [...document.querySelectorAll(`${css} .editor-gutter .chosen`)].map((mark) => {
            const { top, bottom } = mark.getBoundingClientRect();
            return `${mark.dataset.line}${top >= 0 && bottom <= window.innerHeight ? '' : ' out of sight'}`;
        }).join(),
        errors: [...document.querySelectorAll(`${css} .output pre.listing:not(.compiler-messages)`)].slice(1)
            .map((listing) => listing.textContent).join(''),
    }), section('maskdemo'));
    const worded = `maskdemo.cpp:${at}:`;
    if (!told.includes(`Stopped at line ${at}: ${says}. `) || !seen.marked.includes(String(at))
        || !seen.chosen?.startsWith(worded) || !seen.chosen.endsWith(`runtime error: ${says}`)
        || seen.line !== String(at)
        || !seen.errors.startsWith(worded) || !seen.errors.includes(`runtime error: ${says}\n`)) {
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
// out of it is said so (stackCases); a large global array compiles and
// runs, and one too large for the compiler is said so (arrayCases).
async function runsOrIsTold(tab, { what, source, first, says }) {
    await runEdited(tab, 'maskdemo', source);
    const told = (await editorStatus(tab, 'maskdemo')).text;
    const got = await pairs(tab, 'maskdemo');
    if ((first && got[0]?.[0] !== first) || (says && !told.includes(says))) {
        fail(`${what}: the status line says ${JSON.stringify(told)}, and the output begins `
            + `${JSON.stringify(got[0]?.[0])}`);
    }
}

// The text is locked while it compiles and runs, and a double
// click on Run is one run.
async function textLockedAndOneRunPerDoubleClick(tab) {
    const endless = stopCases[0].source;
    await putSource(tab, 'maskdemo', endless);
    // A program's run starts when its module is posted to a run worker.
    await tab.evaluate(() => {
        window.runsStarted = 0;
        const post = Worker.prototype.postMessage;
        Worker.prototype.postMessage = function postMessage(data, ...rest) {
            window.runsStarted += data?.bytes ? 1 : 0;
            return post.call(this, data, ...rest);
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
    const started = await tab.evaluate(() => window.runsStarted);
    if (during.text !== endless || !during.note || started !== 1) {
        fail(`during a run the editor held ${JSON.stringify(during)}, and a double click started ${started} runs`);
    }
    await pressButton(tab, 'maskdemo', 'edit');
    if (await tab.evaluate(() => document.getElementById('maskdemo-editor')?.value) !== endless) {
        fail('after a run, Edit brought back another text than the one run');
    }
}

// The checks of this file, in the order that each leaves the editor for
// the next: after each, the editor works again.
export async function stops(tab) {
    await check('Stop and Reset end a slow compile', () => stopAndResetEndASlowCompile(tab));
    await check('one program\'s Stop ends its own compile alone, another waiting says so',
        () => oneStopEndsOneCompile(tab));
    for (const each of stopCases) {
        await check(`${each.what}: stopped and told, and Reset brings the lesson back`,
            () => stopToldAndResetBringsTheLessonBack(tab, each));
    }
    await check('every write before a stop shown', () => everyWriteBeforeAStopShown(tab));
    await check('the lesson\'s maskdemo runs again after the stops', () => lessonRunsAgainAfterTheStops(tab));
    for (const each of undefinedCases) {
        await check(`${each.what}: stopped at its line`, () => undefinedBehaviourStopsAtItsLine(tab, each));
    }
    for (const each of escapeCases) {
        await check(`an import of ${each.name} from ${each.module} refused unrun`, () => importRefusedUnrun(tab, each));
    }
    for (const each of stackCases) {
        await check(`${each.what}: held, or told as out of stack`, () => runsOrIsTold(tab, each));
    }
    for (const each of arrayCases) {
        await check(`${each.what}: compiled and run, or told why not`, () => runsOrIsTold(tab, each));
    }
    await check('the text locked during a run, a double click one run', () => textLockedAndOneRunPerDoubleClick(tab));
}
