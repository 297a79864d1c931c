// The exercises of a program's section, as the page shows them: the
// exercise that a link brought (exercise.js), its task above the editor,
// a box for the pupil's prediction of each input's output, and after Run
// the check of each, with the prediction marked line by line; its hand-in
// link; and the teacher's form, under the program, that makes an exercise
// of the program in the editor.
//
// editor.js makes a SectionExercises for each section and calls it at a
// few points of its own (opened, set, checker, showOutcome); it reads of
// the editor its section, name, file, box, source, input and lesson.

import { visibly } from './controls.js';
import {
    checkOf, exerciseId, exerciseParts, markTold, predictionMarks,
} from './exercise.js';
import { browserStorage, DoneExercises } from './exercise-store.js';
import { linkPlace, showLink } from './link-shown.js';
import { LIMITS } from './limits.js';
import { words } from './messages.js';
import { element } from './render.js';
import { stoppedText } from './run-program.js';
import { Outcome } from './run-session.js';
import { pageSheet } from './sheet.js';
import { linkRefusal, linkTo } from './share-link.js';

const done = new DoneExercises(browserStorage());

// Today, as the browser's clock and time zone have it: 'YYYY-MM-DD'.
function today() {
    const now = new Date();
    const two = (number) => String(number).padStart(2, '0');
    return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}

// A sentence with its code between backticks as nodes, the code as <code>.
function codeNodes(text) {
    return text.split('`').map((part, n) => (n % 2 ? element('code', '', part) : part))
        .filter((node) => node !== '');
}

function button(text, onClick) {
    const node = element('button', 'exercise-button', text);
    node.type = 'button';
    node.addEventListener('click', onClick);
    return node;
}

// A box of text to type in, labelled: [label, box].
function textBox(id, label, rows) {
    const box = element('textarea', 'exercise-text');
    box.id = id;
    box.rows = rows;
    box.spellcheck = false;
    box.setAttribute('autocapitalize', 'off');
    box.setAttribute('autocomplete', 'off');
    const named = element('label', 'exercise-label', label);
    named.htmlFor = id;
    return [named, box];
}

// The same in an element of its own: [field, box].
function textField(id, rows) {
    const field = element('div', 'maker-field');
    const [label, box] = textBox(id, '', rows);
    field.append(label, box);
    return [field, box];
}

export class SectionExercises {
    constructor(editor) {
        this.editor = editor;
        this.exercise = null; // the exercise that a link brought, or null
        this.view = null; // its panel, a PupilView
        this.maker = null; // the teacher's form, once the editor has opened
        this.lastRun = null; // { input, stdout } of the last Run that ran
        this.runs = null; // what the checks of the last Run gave
    }

    // The editor has opened: the teacher's form comes, once.
    opened() {
        this.maker ??= new MakerForm(this);
    }

    // Shows `exercise` (exercise.js's exerciseOf), or none.
    set(exercise) {
        // The focus, if it was in the panel that goes, goes to the text.
        const focused = this.view?.panel.contains(document.activeElement);
        this.view?.panel.remove();
        if (focused) {
            (this.editor.box?.area ?? this.editor.section.querySelector('button[data-action="edit"]')).focus();
        }
        this.exercise = exercise;
        this.view = exercise ? new PupilView(this, exercise) : null;
        if (exercise) {
            this.maker?.fill(exercise);
        }
    }

    // What a Run checks (exercise-runs.js): each input of the exercise.
    checker() {
        const checks = this.exercise?.checks ?? [];
        this.runs = null;
        return checks.length === 0 ? null : {
            inputs: checks.map(({ input }) => input),
            take: (runs) => {
                this.runs = runs;
            },
        };
    }

    // Shows what a Run's outcome (run-session.js) means for the exercise.
    showOutcome(outcome) {
        if (outcome.kind === Outcome.OVERTAKEN) {
            return;
        }
        const ran = outcome.kind === Outcome.RAN;
        if (ran) {
            const { source, input } = this.editor;
            this.lastRun = { source, input, stdout: outcome.stdout };
        }
        this.view?.showChecks(ran ? this.runs : null);
    }

    // The section's item of a worksheet (worksheet.js): its exercise, or
    // the changed program that it ran last, or the lesson's program.
    async worksheetItem() {
        const { editor, exercise, lastRun } = this;
        if (exercise) {
            const { task, source, checks } = exercise;
            return { title: words('worksheetExercise', { file: editor.file }), task, source, checks };
        }
        if (editor.edited && lastRun?.source === editor.source) {
            return { title: words('worksheetChanged', { file: editor.file }), task: '', source: lastRun.source,
                checks: [{ input: lastRun.input, output: lastRun.stdout }] };
        }
        return { title: editor.file, task: '', source: await editor.lessonText(),
            checks: [{ input: '', output: editor.lesson.output.stdout }] };
    }
}

// The exercise above the editor: its task, and for each input a box for
// the pupil's prediction and, after Run, its check.
class PupilView {
    constructor(owner, exercise) {
        const { name, section } = owner.editor;
        this.owner = owner;
        this.exercise = exercise;
        this.id = exerciseId(exercise);
        this.panel = element('div', 'exercise');
        this.panel.setAttribute('role', 'group');
        const heading = element('h3', '', words(exercise.handedIn ? 'handedInHeading' : 'exerciseHeading'));
        heading.id = `${name}-exercise-heading`;
        this.panel.setAttribute('aria-labelledby', heading.id);
        this.panel.append(heading, ...this.about());
        this.rows = exercise.checks.map((check, n) => this.row(check, n + 1));
        if (this.rows.length > 0) {
            const list = element('ol', 'exercise-checks');
            list.append(...this.rows.map(({ item }) => item));
            this.summary = element('p', 'exercise-summary');
            this.summary.setAttribute('role', 'status');
            this.panel.append(list, this.summary);
        }
        if (!exercise.handedIn) {
            this.handInPlace = linkPlace();
            const handIn = button(words('handInButton'), () => this.handIn());
            handIn.setAttribute('aria-label', words('handInLabel', { file: owner.editor.file }));
            this.panel.append(handIn, ...this.handInPlace.nodes);
        }
        section.querySelector('.editor-bar').before(this.panel);
    }

    // The task, and what the pupil is to know of it.
    about() {
        const { task, checks, handedIn } = this.exercise;
        const nodes = task ? [element('p', 'exercise-task', task)] : [];
        const day = done.doneOn(this.id);
        if (handedIn) {
            nodes.push(element('p', 'exercise-note', words('handedInTold')));
        } else if (day) {
            nodes.push(element('p', 'exercise-done', words('exerciseDoneBefore', { day })));
        }
        if (checks.length > 0) {
            nodes.push(element('p', 'exercise-note', words('exerciseHow', { count: checks.length })));
        }
        return nodes;
    }

    // The `n`th input, shown, with a box for the pupil's prediction (not in
    // work handed in) and room for its check.
    row({ input }, n) {
        const item = element('li', 'exercise-check');
        item.append(element('h4', '', words('exerciseInput', { n })));
        if (input === '') {
            item.append(element('p', 'exercise-note', words('exerciseNoInput')));
        } else {
            const shown = element('pre', 'listing exercise-input');
            shown.append(...visibly(input).nodes);
            item.append(shown);
        }
        let predict = null;
        if (!this.exercise.handedIn) {
            const [label, box] = textBox(`${this.owner.editor.name}-predict-${n}`, words('exercisePredict', { n }), 2);
            predict = box;
            item.append(label, box);
        }
        const result = element('div', 'exercise-result');
        item.append(result);
        return { item, predict, result };
    }

    // Shows the check of each input's run, `runs` as exercise-runs.js
    // gives them, or that nothing was checked (null).
    showChecks(runs) {
        if (!this.summary) {
            return;
        }
        if (!runs) {
            this.rows.forEach(({ result }) => result.replaceChildren());
            this.summary.textContent = words('exerciseNotChecked');
            return;
        }
        const { checks, handedIn } = this.exercise;
        const right = runs.filter((run, n) => this.showCheck(this.rows[n], checks[n].output, run)).length;
        if (right === checks.length && !handedIn) {
            done.add(this.id, today());
        }
        this.summary.textContent = words(handedIn ? 'exerciseCheckedHandedIn' : 'exerciseChecked',
            { right, count: checks.length });
    }

    // Shows the check of one run, and the marks of its prediction; returns
    // whether it is right.
    showCheck(row, expected, { stdout, end }) {
        const stopped = end.stopped ? stoppedText(end, this.owner.editor.name) : null;
        const check = checkOf(expected, { stdout, stopped });
        const told = element('p', `exercise-told ${check.right ? 'right' : 'wrong'}`);
        told.append(...codeNodes(check.told));
        const marks = predictionMarks(row.predict?.value ?? '', stdout);
        const list = element('ul', 'prediction-marks');
        list.append(...marks.map((mark) => {
            const item = element('li', mark.as);
            item.append(...codeNodes(markTold(mark)));
            return item;
        }));
        row.result.replaceChildren(told, ...(marks.length > 0 ? [list] : []));
        return check.right;
    }

    // Makes the hand-in link: the exercise with the pupil's program.
    async handIn() {
        const { editor } = this.owner;
        const source = editor.box ? editor.box.area.value : editor.source ?? this.exercise.source;
        const parts = exerciseParts(this.exercise, source, true, editor.standardChosen());
        if (linkRefusal(parts)) {
            this.handInPlace.status.textContent = words('linkRefusedTooLarge');
            return;
        }
        const url = linkTo(window.location.href, parts);
        await showLink(this.handInPlace, url, (copied) => words(copied ? 'handInCopied' : 'handInShown'));
    }
}

// The teacher's form under the program: a task, and inputs with their
// expected outputs, which Link to this exercise puts in a link with the
// program in the editor.
class MakerForm {
    constructor(owner) {
        const { name, file, section } = owner.editor;
        this.owner = owner;
        this.made = 0; // rows made so far, which names each anew
        const form = element('details', 'exercise-maker');
        const [taskLabel, task] = textBox(`${name}-task`, words('makerTask'), 3);
        this.task = task;
        this.list = element('ol', 'maker-checks');
        const buttons = element('p', 'maker-buttons');
        // A row added takes the focus to its input; a row removed hands it
        // to the row after it, or before it, or to this button.
        this.adding = button(words('makerAdd'), () => this.addRow('', '').focus());
        buttons.append(this.adding, ' ',
            button(words('makerTakeRun'), () => this.takeRun()));
        const make = element('p');
        make.append(button(words('makerLink'), () => this.link()), ' ',
            button(words('makerAddToSheet'), () => this.addToSheet()));
        this.place = linkPlace();
        form.append(element('summary', '', words('makerSummary', { file })),
            element('p', 'exercise-note', words('makerHow')), taskLabel, task, this.list, buttons, make,
            ...this.place.nodes);
        this.addRow('', '');
        section.append(form);
    }

    // Adds an input with its expected output; returns its input's box.
    addRow(input, output) {
        this.made += 1;
        const id = `${this.owner.editor.name}-check-${this.made}`;
        const item = element('li', 'maker-check');
        const [inputField, inputBox] = textField(`${id}-input`, 2);
        const [outputField, outputBox] = textField(`${id}-output`, 3);
        inputBox.value = input;
        outputBox.value = output;
        const remove = button('', () => {
            const next = item.nextElementSibling ?? item.previousElementSibling;
            item.remove();
            this.number();
            (next?.querySelector('textarea') ?? this.adding).focus();
        });
        item.append(inputField, outputField, remove);
        this.list.append(item);
        this.number();
        return inputBox;
    }

    // Names each input and output by its place.
    number() {
        [...this.list.children].forEach((item, at) => {
            const n = at + 1;
            const [input, output] = item.querySelectorAll('label');
            input.textContent = words('makerInput', { n });
            output.textContent = words('makerOutput', { n });
            item.querySelector('button').textContent = words('makerRemove', { n });
        });
    }

    // The inputs with their outputs, but rows with neither.
    checks() {
        return [...this.list.children].map((item) => {
            const [input, output] = item.querySelectorAll('textarea');
            return { input: input.value, output: output.value };
        }).filter(({ input, output }) => input !== '' || output !== '');
    }

    // Puts the exercise `exercise` in the form, for the teacher to change.
    fill({ task, checks }) {
        this.task.value = task;
        this.list.replaceChildren();
        checks.forEach(({ input, output }) => this.addRow(input, output));
    }

    // Adds the last Run's input and what it printed, in place of an empty row.
    takeRun() {
        const { lastRun } = this.owner;
        if (!lastRun) {
            this.place.status.textContent = words('makerNoRun');
            return;
        }
        const rows = [...this.list.children];
        if (rows.length === 1 && this.checks().length === 0) {
            rows[0].remove();
        }
        this.addRow(lastRun.input, lastRun.stdout);
    }

    // The link to the exercise that the form and the editor hold, or null,
    // with the reason told, when there is none to make.
    async exerciseLink() {
        const { editor } = this.owner;
        const checks = this.checks();
        if (checks.length === 0 || checks.length > LIMITS.exerciseChecks) {
            this.place.status.textContent = words(checks.length === 0 ? 'makerNoChecks' : 'makerTooMany');
            return null;
        }
        const source = editor.box ? editor.box.area.value : editor.source ?? await editor.lessonText();
        const parts = exerciseParts({ program: editor.name, task: this.task.value, checks }, source, false,
            editor.standardChosen());
        if (linkRefusal(parts)) {
            this.place.status.textContent = words('linkRefusedTooLarge');
            return null;
        }
        return linkTo(window.location.href, parts);
    }

    async link() {
        const url = await this.exerciseLink();
        if (url) {
            await showLink(this.place, url, (copied) => `${words(copied ? 'makerCopied' : 'makerShown')} `
                + `${words('makerNote')}`);
        }
    }

    // Adds the exercise to the page's worksheet (sheet.js).
    async addToSheet() {
        const url = await this.exerciseLink();
        if (url) {
            const count = await pageSheet().add(url.hash.slice(1));
            this.place.link.replaceChildren();
            this.place.status.textContent = words('makerAdded', { count });
        }
    }
}
