// A teacher's page of several exercises: a worksheet's link carries the
// links of its exercises (share-link.js's part sheet), and the page lists
// them at its top, each a link that opens its exercise in its program's
// editor, marked when this browser has it done, with a button that prints
// them all as a worksheet (worksheet.js). The teacher makes one with the
// exercise form's "Add it to a worksheet" (exercise-view.js), and its link
// with "Link to the worksheet". There is one such list for the page.

import { exerciseId, exerciseOf } from './exercise.js';
import { browserStorage, DoneExercises } from './exercise-store.js';
import { linkPlace, showLink } from './link-shown.js';
import { words } from './messages.js';
import { element, problem } from './render.js';
import { linkTo, linkedSource } from './share-link.js';
import { printWorksheet } from './worksheet.js';

let sheet = null;

// The page's worksheet, made when first asked for.
export function pageSheet() {
    sheet ??= new Sheet();
    return sheet;
}

// The exercise of the link fragment `entry` (without its '#'), or null.
async function exerciseIn(entry) {
    const linked = await linkedSource(`#${entry}`);
    const exercise = linked && linked.source !== null ? exerciseOf(linked) : null;
    return exercise && !exercise.damaged ? exercise : null;
}

class Sheet {
    constructor() {
        this.entries = []; // each an exercise's link fragment, without its '#'
        this.panel = element('section', 'sheet');
        this.heading = element('h2');
        this.heading.id = 'sheet-heading';
        this.panel.setAttribute('aria-labelledby', this.heading.id);
        this.list = element('ol', 'sheet-list');
        const buttons = element('p');
        const print = element('button', 'exercise-button', words('sheetPrint'));
        print.type = 'button';
        print.addEventListener('click', () => this.print());
        const link = element('button', 'exercise-button', words('sheetLink'));
        link.type = 'button';
        link.addEventListener('click', () => this.link());
        buttons.append(print, ' ', link);
        this.place = linkPlace();
        this.panel.append(this.heading, this.list, buttons, ...this.place.nodes);
        document.querySelector('main').prepend(this.panel);
    }

    // Lists the exercises of `entries` in place of those listed.
    async show(entries) {
        this.entries = [...entries];
        await this.showEntries();
    }

    // Adds the exercise of the link fragment `entry`; resolves to how many
    // the worksheet has.
    async add(entry) {
        this.entries.push(entry);
        await this.showEntries();
        return this.entries.length;
    }

    async showEntries() {
        const done = new DoneExercises(browserStorage());
        const items = await Promise.all(this.entries.map(async (entry, n) => {
            const exercise = await exerciseIn(entry);
            const item = element('li');
            if (!exercise) {
                item.append(problem(words('sheetUnread')));
                return item;
            }
            const link = element('a', '', words('sheetEntry', { file: `${exercise.program}.cpp`,
                task: exercise.task.split('\n')[0] || words('sheetNoTask', { n: n + 1 }) }));
            link.href = `#${entry}`;
            item.append(link);
            const day = done.doneOn(exerciseId(exercise));
            if (day) {
                item.append(' ', element('span', 'exercise-done', words('sheetDone', { day })));
            }
            return item;
        }));
        this.heading.textContent = words('sheetHeading', { count: this.entries.length });
        this.list.replaceChildren(...items);
    }

    // Prints every exercise of the worksheet.
    print() {
        return printWorksheet(async () => (await Promise.all(this.entries.map(exerciseIn))).filter(Boolean)
            .map(({ program, task, source, checks }) => ({ title: words('worksheetExercise', { file: `${program}.cpp` }),
                task, source, checks })));
    }

    // Makes the worksheet's link, and shows it under the list.
    async link() {
        const url = linkTo(window.location.href, { sheet: this.entries });
        await showLink(this.place, url, (copied) => `${words(copied ? 'sheetCopied' : 'sheetShown')} `
            + `${words('makerNote')}`);
    }
}
