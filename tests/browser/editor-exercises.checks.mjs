// The editor's checks of exercises (see editor.checks.mjs, which runs them
// in its tab, the compiler loaded): an exercise made in the teacher's form
// and opened from its link, with a task, a starting program and three
// inputs with their outputs; a program right for every input, which the
// browser then remembers as done; one wrong by a line, by a line end and
// by a space, with the pupil's predictions marked, and axe-core's rules in
// the view and the form then; its hand-in link, which opens the pupil's
// program and checks it again; and the worksheet, as it prints.

import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { editorStatus, pressButton, putSource, section, waitLong, waitState } from './driver.mjs';
import { paths } from './expect.mjs';
import { check, fail, where } from './runner.mjs';
import { EditorState, RUN_ENDS } from './states.mjs';

const PROGRAM = 'truthdemo';
const TASK = 'Read a whole number n and print n doubled,\nas the examples show.';
const CHECKS = [['1\n', '1 doubled is 2\n'], ['2\n', '2 doubled is 4\n'], ['3\n', '3 doubled is 6\n']];
const RIGHT = `#include <iostream>
int main() {
    int n = 0;
    std::cin >> n;
    std::cout << n << " doubled is " << n * 2 << "\\n";
}
`;
// Wrong by a line for 1, by its line end for 2, by a space for 3.
const WRONG = `#include <iostream>
int main() {
    int n = 0;
    std::cin >> n;
    if (n == 1) {
        std::cout << n << " doubled is " << n + 2 << "\\n";
    } else if (n == 2) {
        std::cout << n << " doubled is " << n * 2;
    } else {
        std::cout << n << " doubled is  " << n * 2 << "\\n";
    }
}
`;

// What the exercise shows in the section: its heading, task and place,
// each input's check and marks, what it sums up, and the box's input.
const exerciseShown = (tab) => tab.evaluate((css) => {
    const node = document.querySelector(css);
    const panel = node.querySelector('.exercise');
    return panel && {
        heading: panel.querySelector('h3').textContent,
        task: panel.querySelector('.exercise-task')?.textContent,
        aboveTheEditor: panel.nextElementSibling === node.querySelector('.editor-bar'),
        inputs: [...panel.querySelectorAll('.exercise-check')].map((item) => item.querySelector('pre')?.textContent),
        told: [...panel.querySelectorAll('.exercise-result > .exercise-told')].map((told) => told.textContent),
        marks: [...panel.querySelectorAll('.exercise-result')].map((result) => [...result.querySelectorAll(
            '.prediction-marks li')].map((mark) => `${mark.className}: ${mark.textContent}`)),
        summary: panel.querySelector('.exercise-summary')?.textContent,
        done: panel.querySelector('.exercise-done')?.textContent ?? null,
        handIn: Boolean(panel.querySelector('.exercise-button')),
        box: node.querySelector('.editor-input')?.value,
        text: node.querySelector('.editor-text')?.value,
    };
}, section(PROGRAM));

// Follows `link` in the tab, which changes only its fragment, and waits
// for the editor to say that the link opened it: over the changes that
// the checks before made, after "Open the link's version", where the
// editor asks.
async function follow(tab, link) {
    await tab.evaluate((href) => {
        window.location.hash = new URL(href).hash;
    }, link);
    await waitState(tab, PROGRAM, [EditorState.LINKED, EditorState.ASKING]);
    if ((await editorStatus(tab, PROGRAM)).state === EditorState.ASKING) {
        await tab.click(`${section(PROGRAM)} .editor-ask button:nth-of-type(2)`);
        await waitState(tab, PROGRAM, [EditorState.LINKED]);
    }
}

// Runs what the editor holds, and resolves to what the exercise shows then.
async function run(tab) {
    await pressButton(tab, PROGRAM, 'run');
    await waitState(tab, PROGRAM, RUN_ENDS);
    return exerciseShown(tab);
}

// The teacher's form makes the link, with its note; opened, the link
// shows the task above the editor, each input, and the first in the box.
async function exerciseMadeAndOpened(tab) {
    await putSource(tab, PROGRAM, RIGHT);
    const focus = await tab.evaluate((css, task, checks) => {
        const form = document.querySelector(`${css} .exercise-maker`);
        form.open = true;
        const [add] = form.querySelectorAll('.maker-buttons button');
        add.click();
        add.click();
        // A row added takes the focus; one removed hands it on, never to
        // the page's body.
        const added = document.activeElement.closest('.maker-check') !== null;
        add.click();
        const remove = [...form.querySelectorAll('.maker-check button')].at(-1);
        remove.focus();
        remove.click();
        const removed = form.contains(document.activeElement);
        form.querySelector('textarea').value = task;
        const boxes = [...form.querySelectorAll('.maker-check textarea')];
        checks.flat().forEach((text, n) => {
            boxes[n].value = text;
        });
        [...form.querySelectorAll('button')].find((node) => node.textContent === 'Link to this exercise').click();
        return { added, removed };
    }, section(PROGRAM), TASK, CHECKS);
    if (!focus.added || !focus.removed) {
        fail(`the teacher's form left the focus outside it: ${JSON.stringify(focus)}`);
    }
    const made = await waitLong(tab, (css) => {
        const form = document.querySelector(`${css} .exercise-maker`);
        const link = form.querySelector('.editor-link a');
        return link && { link: link.href, told: form.querySelector('[role="status"]').textContent };
    }, section(PROGRAM));
    if (!made.told.includes('can read the expected output in its address')
        || !made.told.includes('practice, not for an exam')) {
        fail(`Link to this exercise says ${JSON.stringify(made.told)}`);
    }
    await follow(tab, made.link);
    const opened = await exerciseShown(tab);
    if (opened?.task !== TASK || !opened.aboveTheEditor || opened.heading !== 'Exercise'
        || JSON.stringify(opened.inputs) !== JSON.stringify(CHECKS.map(([input]) => input))
        || opened.box !== CHECKS[0][0] || opened.text !== RIGHT || !opened.handIn) {
        fail(`the exercise's link opened ${JSON.stringify(opened)}`);
    }
    return made.link;
}

// A program right for every input is told so, and remembered as done.
async function rightForEveryInput(tab) {
    const ran = await run(tab);
    const remembered = await tab.evaluate(() => Object.keys(JSON.parse(
        localStorage.getItem('operator-demos.exercises-done') ?? '{}')).length);
    if (ran.told.length !== 3 || ran.told.some((told) => told !== 'Right: the output is the expected one.')
        || !ran.summary?.startsWith('All 3 checks are right') || remembered !== 1) {
        fail(`a program right for every input is checked as ${JSON.stringify(ran)}, ${remembered} remembered`);
    }
}

// A program wrong by a line, a line end and a space, one for each input:
// each told where it first differs, the predictions marked line by line.
async function wrongByALineALineEndASpace(tab) {
    await putSource(tab, PROGRAM, WRONG, CHECKS[0][0]);
    await tab.evaluate((name) => {
        document.getElementById(`${name}-predict-1`).value = '1 doubled is 2\n';
        document.getElementById(`${name}-predict-2`).value = '2 doubled is 4';
    }, PROGRAM);
    const ran = await run(tab);
    const told = [
        'Not yet: line 1 differs: expected 1 doubled is 2, printed 1 doubled is 3.',
        'Not yet: line 1, the last, has no line end after it, and the expected output has one ("\\n" or endl).',
        'Not yet: line 1 differs in its spaces: expected 3␣doubled␣is␣6, printed 3␣doubled␣is␣␣6 '
            + '(␣ is a space, ⇥ a tab).',
    ];
    const marks = [
        ['other: Line 1, 1 doubled is 3: not as you predicted (1 doubled is 2).'],
        ['same: Line 1, 2 doubled is 4: as you predicted.'],
        [],
    ];
    if (JSON.stringify(ran.told) !== JSON.stringify(told) || JSON.stringify(ran.marks) !== JSON.stringify(marks)
        || ran.summary !== '0 of 3 checks right.') {
        fail(`a program wrong three ways is checked as ${JSON.stringify(ran)}`);
    }
}

// axe-core's rules in the exercise's view and the teacher's form, both
// shown with all they hold after a check: no serious or critical
// violation (a box without its label, text too faint, a mark told by
// colour alone).
async function exerciseAccessible(tab) {
    await tab.evaluate(readFileSync(join(paths.modules, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8'));
    const violations = await tab.evaluate(async (css) => {
        const { violations } = await window.axe.run({ include: [[`${css} .exercise`], [`${css} .exercise-maker`]] },
            { resultTypes: ['violations'] });
        return violations.filter(({ impact }) => impact === 'serious' || impact === 'critical')
            .map(({ id, impact, nodes }) => `${id} (${impact}) at ${nodes.map((node) => node.target.join(' '))}`);
    }, section(PROGRAM));
    if (violations.length > 0) {
        fail(`axe finds in the exercise: ${violations.join('; ')}`);
    }
}

// The hand-in link opens the pupil's program, as work handed in, and
// checks it again at Run.
async function handInCheckedAgain(tab) {
    await tab.click(`${section(PROGRAM)} .exercise .exercise-button`);
    const handIn = await waitLong(tab, (css) => document.querySelector(`${css} .exercise .editor-link a`)?.href,
        section(PROGRAM));
    await follow(tab, handIn);
    const opened = await exerciseShown(tab);
    const ran = await run(tab);
    if (opened?.heading !== 'Work handed in' || opened.text !== WRONG || opened.handIn
        || ran.summary !== '0 of 3 checks right.' || !ran.told[0]?.includes('printed 1 doubled is 3')) {
        fail(`the hand-in link opened ${JSON.stringify(opened)} and ran to ${JSON.stringify(ran)}`);
    }
}

// The worksheet, printed with the print dialogue stood in for: the text
// of its questions and of its answers, as pdftotext reads them, or null
// where that cannot be read; once printed, it must go.
async function printedWorksheet(tab, printButton = '.worksheet-bar button') {
    if (spawnSync('pdftotext', ['-v']).error) {
        console.log('note: the worksheet\'s print is not read: pdftotext (Debian package poppler-utils) is not installed');
        return null;
    }
    await tab.evaluate((css) => {
        window.print = () => {};
        document.querySelector(css).click();
    }, printButton);
    await tab.waitFor(() => document.documentElement.classList.contains('printing-worksheet'));
    const folder = mkdtempSync(join(tmpdir(), 'worksheet-'));
    let text = null;
    try {
        await where('printing the worksheet', async () => {
            await tab.pdf(join(folder, 'worksheet.pdf'), { format: 'A4' });
            text = spawnSync('pdftotext', ['-layout', join(folder, 'worksheet.pdf'), '-'], { encoding: 'utf8' }).stdout;
        });
    } finally {
        rmSync(folder, { recursive: true });
    }
    const gone = await tab.evaluate(() => {
        window.dispatchEvent(new Event('afterprint'));
        return !document.querySelector('.worksheet') && !document.documentElement.classList.contains('printing-worksheet');
    });
    if (!gone) {
        fail('the worksheet stayed in the page after its print');
    }
    if (text === null) {
        return null;
    }
    const [questions, answers = ''] = text.split(/Answers: /);
    return { questions, answers, asked: questions.split('What does this print?').length - 1 };
}

// The worksheet of a page with an exercise prints its task, its source,
// a question for each input and for each other program, and the expected
// outputs on the answer sheet alone. The exercise, done, says so when its
// link opens it again.
async function worksheetOfAnExercise(tab, link) {
    await follow(tab, link);
    const { done } = await exerciseShown(tab);
    if (!done?.startsWith('You have done this exercise before')) {
        fail(`the done exercise, opened again, says ${JSON.stringify(done)}`);
    }
    const sheet = await printedWorksheet(tab);
    const outputs = CHECKS.map(([, output]) => output.trim());
    if (sheet && (!sheet.questions.includes('Exercise: truthdemo.cpp') || !sheet.questions.includes(TASK.split('\n')[0])
        || !sheet.questions.includes('std::cin >> n;') || sheet.asked !== 3 + 2
        || !['arithdemo.cpp', 'maskdemo.cpp'].every((file) => sheet.questions.includes(file))
        || outputs.some((output) => sheet.questions.includes(output) || !sheet.answers.includes(output)))) {
        fail(`the worksheet of an exercise printed ${JSON.stringify(sheet)}`);
    }
}

// The worksheet of a program of the lesson: its source, and its output
// among the answers alone.
async function worksheetOfTheLesson(tab) {
    const sheet = await printedWorksheet(tab);
    const lines = ['!b1 = 1', 'x != 25 = 1'];
    if (sheet && (!sheet.questions.includes('truthdemo.cpp') || !sheet.questions.includes('bool b1 = false;')
        || lines.some((line) => sheet.questions.includes(line) || !sheet.answers.includes(line)))) {
        fail(`the worksheet of the lesson printed ${JSON.stringify(sheet)}`);
    }
}

// Clicks the button of the teacher's form whose text is `text`.
const formButton = (tab, text) => tab.evaluate((css, wanted) => [...document.querySelectorAll(`${css} button`)]
    .find((node) => node.textContent === wanted).click(), `${section(PROGRAM)} .exercise-maker`, text);

// The entries of the worksheet's list at the top of the page in `tab`.
const sheetEntries = (tab) => tab.evaluate(() => [...document.querySelectorAll('.sheet-list li')]
    .map((item) => item.textContent));

// A teacher's page of two exercises: added to a worksheet from the form,
// which lists both, the one done in this browser marked so; its link,
// opened in a new tab of another browser context, where neither is done,
// lists both unmarked, each a link that opens its exercise, and prints
// them both.
async function sheetOfTwoExercises(engine, tab) {
    await formButton(tab, 'Add it to a worksheet');
    await waitLong(tab, (css) => document.querySelectorAll(css).length === 1, '.sheet-list li');
    await tab.evaluate((css, task) => {
        document.querySelector(css).value = task;
    }, `${section(PROGRAM)} .exercise-maker textarea`, `Again: ${TASK}`);
    await formButton(tab, 'Add it to a worksheet');
    await waitLong(tab, (css) => document.querySelectorAll(css).length === 2, '.sheet-list li');
    const here = await sheetEntries(tab);
    if (!/^truthdemo\.cpp: Read a whole number n and print n doubled, done \(\d{4}-\d\d-\d\d\)$/.test(here[0])
        || here[1] !== 'truthdemo.cpp: Again: Read a whole number n and print n doubled,') {
        fail(`the worksheet made on the page lists ${JSON.stringify(here)}`);
    }
    await tab.click('.sheet button:nth-of-type(2)');
    const link = await waitLong(tab, () => document.querySelector('.sheet .editor-link a')?.href);
    const other = await engine.newTab();
    try {
        await other.open(link);
        await other.waitFor((css) => document.querySelectorAll(css).length === 2, '.sheet-list li');
        const entries = await sheetEntries(other);
        await other.click('.sheet-list li:first-child a');
        await waitState(other, PROGRAM, [EditorState.LINKED]);
        const opened = await exerciseShown(other);
        if (entries[0] !== here[0].replace(/ done \(.*\)$/, '') || entries[1] !== here[1] || opened?.task !== TASK) {
            fail(`the worksheet's link lists ${JSON.stringify(entries)}, its first opening ${JSON.stringify(opened)}`);
        }
        const sheet = await printedWorksheet(other, '.sheet button');
        if (sheet && (sheet.asked !== 6 || !sheet.questions.includes(`Again: ${TASK.split('\n')[0]}`)
            || sheet.questions.includes('arithdemo.cpp') || !sheet.answers.includes('3 doubled is 6'))) {
            fail(`the worksheet of two exercises printed ${JSON.stringify(sheet)}`);
        }
    } finally {
        await other.close();
    }
}

export async function exercises(engine, tab) {
    let link;
    await check('an exercise made with its note, and opened by its link', async () => {
        link = await exerciseMadeAndOpened(tab);
    });
    if (!link) {
        return;
    }
    await check('an exercise right for every input, remembered as done', () => rightForEveryInput(tab));
    await check('an exercise wrong by a line, a line end and a space, predictions marked',
        () => wrongByALineALineEndASpace(tab));
    await check('the exercise and its form: no serious violation of axe-core\'s rules', () => exerciseAccessible(tab));
    await check('a hand-in link opens the pupil\'s program and checks it again', () => handInCheckedAgain(tab));
    await check('the worksheet of an exercise prints its questions, the outputs on the answer sheet alone',
        () => worksheetOfAnExercise(tab, link));
    await check('a worksheet of two exercises: its link lists them, opens each and prints them',
        () => sheetOfTwoExercises(engine, tab));
    await check('Reset brings back the lesson\'s program, without the exercise', async () => {
        await pressButton(tab, PROGRAM, 'reset');
        await waitState(tab, PROGRAM, [EditorState.RESET]);
        if (await exerciseShown(tab)) {
            fail('Reset left the exercise in place');
        }
    });
    await check('the worksheet of a lesson\'s program prints its source, its output among the answers',
        () => worksheetOfTheLesson(tab));
}
