// A worksheet to print: for each of its items, a program of the lesson or
// an exercise (exercise.js), the source with numbered lines and, for each
// of its inputs, its output's lines left blank to fill in ("What does this
// print?"); then an answer sheet, on a page of its own, with each output.
// The page's own print, from the browser's menu, is the lesson as before:
// the worksheet is in the page only while it prints (editor.css hides the
// rest then), and goes when the print is over.
//
// An item is { title, task, source, checks: [{ input, output }] }, task
// '' for a program of the lesson.

import { marked } from './controls.js';
import { outputLines } from './exercise.js';
import { words } from './messages.js';
import { element } from './render.js';

const PRINTING = 'printing-worksheet';

// The worksheet of `items`, headed with `title`, as one element.
export function worksheetElement(title, items) {
    const sheet = element('div', 'worksheet');
    sheet.append(element('h1', '', words('worksheetTitle', { title })),
        element('p', 'worksheet-name', words('worksheetName')),
        ...items.map((item, n) => question(item, n + 1)));
    const answers = element('div', 'worksheet-answers');
    answers.append(element('h1', '', words('worksheetAnswers', { title })),
        ...items.map((item, n) => answer(item, n + 1)));
    sheet.append(answers);
    return sheet;
}

// The source, each line after its number, as paper shows it.
function numbered(source) {
    const lines = source.replace(/\n$/, '').split('\n');
    const width = String(lines.length).length;
    const listing = element('pre', 'listing worksheet-source');
    listing.append(...lines.map((line, n) => element('span', '', `${String(n + 1).padStart(width)}  ${marked(line)}`)));
    return listing;
}

function plain(text, className) {
    return element('pre', `listing ${className}`, marked(text));
}

// An item's questions: its task, its source, and for each input a blank
// line for each line of the output that it is to print.
function question({ title, task, source, checks }, n) {
    const part = element('section', 'worksheet-item');
    part.append(element('h2', '', `${n}. ${title}`));
    if (task) {
        part.append(element('p', 'worksheet-task', task));
    }
    part.append(numbered(source));
    for (const { input, output } of checks) {
        if (input !== '') {
            part.append(element('p', 'worksheet-with', words('worksheetWithInput')), plain(input, 'worksheet-input'));
        }
        const blanks = element('ol', 'worksheet-blanks');
        blanks.append(...Array.from({ length: Math.max(1, outputLines(output).lines.length) }, () => element('li')));
        part.append(element('p', 'worksheet-question', words('worksheetQuestion')), blanks);
    }
    return part;
}

// An item's answers: each input's output, as the program prints it.
function answer({ title, checks }, n) {
    const part = element('section', 'worksheet-answer');
    part.append(element('h2', '', `${n}. ${title}`));
    for (const { input, output } of checks) {
        if (input !== '') {
            part.append(element('p', 'worksheet-with', words('worksheetWithInput')), plain(input, 'worksheet-input'));
        }
        const { lines, ended } = outputLines(output);
        if (lines.length === 0) {
            part.append(element('p', '', words('worksheetPrintsNothing')));
            continue;
        }
        part.append(element('p', 'worksheet-with', words('worksheetPrints')), plain(lines.join('\n'), 'worksheet-output'));
        if (!ended) {
            part.append(element('p', 'worksheet-note', words('worksheetNoLineEnd')));
        }
    }
    return part;
}

// Prints the worksheet of the items that `items()` resolves to.
export async function printWorksheet(items) {
    document.querySelector('.worksheet')?.remove();
    const sheet = worksheetElement(document.title, await items());
    document.body.append(sheet);
    document.documentElement.classList.add(PRINTING);
    const over = () => {
        window.removeEventListener('afterprint', over);
        sheet.remove();
        document.documentElement.classList.remove(PRINTING);
    };
    window.addEventListener('afterprint', over);
    window.print();
}

// The button at the end of the page that prints the worksheet of its
// programs, `items()` resolving to them.
export function addWorksheetButton(items) {
    const bar = element('p', 'worksheet-bar screen-only');
    const print = element('button', 'exercise-button', words('worksheetButton'));
    print.type = 'button';
    print.addEventListener('click', () => printWorksheet(items));
    bar.append(print, ' ', words('worksheetHow'));
    document.getElementById('page-end').append(bar);
}
