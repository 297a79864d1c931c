// The editor's text as it is open in a program's section: the source in a
// textarea with its line numbers beside it, the compiler's messages under
// it, each a button that takes the caret to its line, the box of the
// program's standard input, the notes of what is locked, of control
// characters and of what differs from a PC, and a copy of the text for
// paper; its keys are a programmer's editor's (code-keys.js). editor.js
// opens one at Edit and lets it go when the listing comes back.

import { takeKeys } from './code-keys.js';
import { controlsNote, marked, visibly } from './controls.js';
import { lineCount } from './compiler-client.js';
import { isError, listed, messageLines, toldOnce } from './diagnostics.js';
import { LIMITS } from './limits.js';
import { words } from './messages.js';
import { element, wordsNodes } from './render.js';

// A text box turns each carriage return of its text into a line end
// (inBox). A compiler takes one in a source for a line end too, but a
// program reads its standard input byte for byte: the input as a link
// brought it, with its carriage returns, is the one that runs, for as
// long as the box holds it unchanged (keptInput: the text that the box
// shows, and the one that was brought, or null).
export const inBox = (text) => text.replace(/\r\n?/g, '\n');
export const keptInput = (shown, brought) => (brought !== null && shown === inBox(brought) ? brought : shown);

// Where line `line` (from 1) of `text` begins; the end for a line past it.
export function lineStart(text, line) {
    let at = 0;
    for (let n = 1; n < line; n++) {
        const end = text.indexOf('\n', at);
        if (end < 0) {
            return text.length;
        }
        at = end + 1;
    }
    return at;
}

// The line numbers of a source of `count` lines as runs of text, each
// { text } or, for a line in `marks` (line to kind), { text, line, kind }:
// few nodes, however many lines.
export function gutterRuns(count, marks) {
    const runs = [];
    let plain = [];
    for (let n = 1; n <= count; n++) {
        const kind = marks.get(n);
        if (kind) {
            if (plain.length > 0) {
                runs.push({ text: plain.join('') });
            }
            runs.push({ text: `${n}`, line: n, kind });
            plain = ['\n'];
        } else {
            plain.push(`${n}\n`);
        }
    }
    if (plain.length > 0) {
        runs.push({ text: plain.join('') });
    }
    return runs;
}

// What the editor's text holds of control characters, told under it, or
// null when it holds none.
export function controlsTold(text) {
    const note = controlsNote(text);
    return note && words('controlsInEditor', { note });
}

// The compiler's messages about `file`, `text`, in a box of their own
// that the keyboard can reach, their long lines wrapped, their control
// characters as marks, the page's sentence under each common mistake of
// `found` (diagnosticsOf's) and the notes from inside the C++ library
// folded away, with a button after the box that shows the messages in
// full. A long text is cut after the editor's limit of lines, and a
// button shows the rest. Then the page's own notes of `found`. Returns
// the box, its buttons and the notes.
export function messagesBox(file, text, found = []) {
    if (!text) {
        return ownNotes(found);
    }
    const box = element('pre', 'listing compiler-messages');
    box.tabIndex = 0;
    box.setAttribute('role', 'region');
    box.setAttribute('aria-label', words('compilerMessagesNamed', { file }));
    let more = [];
    const show = (lines) => {
        more.forEach((button) => button.remove());
        box.replaceChildren();
        more = shownLines(box, lines);
        return more;
    };
    const lines = messageLines(text, file, found);
    const nodes = [box, ...show(lines)];
    const folded = lines.reduce((sum, line) => sum + (line.folded ?? 0), 0);
    if (folded > 0) {
        const full = button('more-messages', words('showFoldedNotes', { count: folded }));
        full.addEventListener('click', () => {
            full.replaceWith(...show(messageLines(text, file, found, false)));
            box.focus();
        });
        nodes.push(full);
    }
    return [...nodes, ...ownNotes(found)];
}

// What the output shows of the messages of a compile that ran: the
// compiler's warnings, and the page's own notes.
export function warningsShown(file, text, found) {
    return text ? [element('h4', '', words('compilerWarnings')), ...messagesBox(file, text, found)]
        : ownNotes(found);
}

function button(className, text) {
    const node = element('button', className, text);
    node.type = 'button';
    return node;
}

// Puts the first of `lines` (messageLines's) in `box`, as many as the
// editor's limit; returns a button that shows the others, when there
// are more.
function shownLines(box, lines) {
    box.append(...lines.slice(0, LIMITS.messageLines).map(lineNode));
    const rest = lines.slice(LIMITS.messageLines);
    if (rest.length === 0) {
        return [];
    }
    const more = button('more-messages', words('showMoreMessages', { lines: rest.length }));
    more.addEventListener('click', () => {
        box.append(...rest.map(lineNode));
        more.remove();
        box.focus();
    });
    return [more];
}

// One of messageLines's lines as the box shows it, a line of its own.
function lineNode({ text, code, told, folded }) {
    const node = element('span', (told && 'mistake') || (folded && 'folded') || `message-line${code ? ' code' : ''}`);
    if (told) {
        node.append(...wordsNodes(told.key, told.values));
    } else if (folded) {
        node.append(words('notesFolded', { count: folded }));
    } else {
        node.append(...visibly(text).nodes);
    }
    node.append('\n');
    return node;
}

// The page's own notes of `found`, under a heading, or nothing.
function ownNotes(found) {
    const notes = found.filter(({ kind }) => kind === 'note');
    if (notes.length === 0) {
        return [];
    }
    const list = element('ul', 'own-notes');
    list.append(...notes.map(({ text, told }) => {
        const item = element('li', '', text);
        item.append(element('br'), ...wordsNodes(told.key, told.values));
        return item;
    }));
    return [element('h4', '', words('ownNotesHeading')), list];
}

// How many columns the line of `text` that `at` is in takes before it,
// each tab to the next multiple of the text's tab size (editor.css).
function columnsBefore(text, at) {
    let columns = 0;
    for (const char of text.slice(text.lastIndexOf('\n', at - 1) + 1, at)) {
        columns = char === '\t' ? columns + TAB_SIZE - (columns % TAB_SIZE) : columns + 1;
    }
    return columns;
}

const TAB_SIZE = 4;

// The width of a character in the monospaced font of `style`.
function charWidth(style) {
    const context = document.createElement('canvas').getContext('2d');
    context.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    return context.measureText('0').width;
}

// A textarea for code, which no browser corrects or completes.
function codeArea(id, className, text) {
    const area = element('textarea', className);
    area.id = id;
    area.value = text;
    area.spellcheck = false;
    area.wrap = 'off';
    area.setAttribute('autocapitalize', 'off');
    area.setAttribute('autocomplete', 'off');
    return area;
}

export class EditBox {
    // The text `text` of the program `name`, with `input` as its standard
    // input; nodes() gives what goes in the source pane. `run` is what
    // Ctrl+Enter does, and `typed` is told of each change of the text.
    constructor(name, text, input, { run, typed }) {
        this.file = `${name}.cpp`;
        this.area = codeArea(`${name}-editor`, 'editor-text', text);
        this.label = element('label', 'editor-label', this.file);
        this.label.htmlFor = this.area.id;
        // What the keys do in the text, and how to leave it with the
        // keyboard, said before it and read out with it.
        this.keys = element('p', 'editor-keys', words('editorKeys'));
        this.keys.id = `${name}-keys`;
        this.area.setAttribute('aria-describedby', this.keys.id);
        takeKeys(this.area, { run });
        this.gutter = element('pre', 'editor-gutter');
        this.gutter.setAttribute('aria-hidden', 'true');
        this.list = element('ul', 'diagnostics');
        this.list.id = `${name}-diagnostics`;
        this.list.hidden = true;
        this.locked = element('p', 'editor-locked', words('editorLocked'));
        this.locked.hidden = true;
        // What the text's control characters are, which a textarea cannot
        // show as marks: told under it, and brought up to date as it is
        // typed (see tellControls).
        this.controls = element('p', 'editor-controls');
        this.controls.hidden = true;
        // The program's standard input, read as it was typed.
        this.inputArea = codeArea(`${name}-input`, 'editor-text editor-input', input);
        this.inputArea.rows = 3;
        takeKeys(this.inputArea, { run, code: false });
        this.inputControls = element('p', 'editor-controls');
        this.inputControls.hidden = true;
        this.printed = element('pre', 'listing editor-print');
        this.printed.setAttribute('aria-hidden', 'true');
        this.printedInput = element('pre', 'listing editor-print');
        this.printedInput.setAttribute('aria-hidden', 'true');
        this.count = 0;
        this.marks = new Map();
        this.copyTimer = null;
        this.area.addEventListener('input', () => {
            typed();
            this.number();
            this.tellControls();
            clearTimeout(this.copyTimer);
            this.copyTimer = setTimeout(() => this.copyForPrint(), 500);
        });
        this.inputArea.addEventListener('input', () => {
            this.tellControls();
            clearTimeout(this.copyTimer);
            this.copyTimer = setTimeout(() => this.copyForPrint(), 500);
        });
    }

    // What goes in the source pane, in order, the text brought up to date.
    nodes() {
        const box = element('div', 'editor-box');
        box.append(this.gutter, this.area);
        const inputLabel = element('label', 'editor-label', words('standardInput'));
        inputLabel.htmlFor = this.inputArea.id;
        const inputBox = element('div', 'editor-box');
        inputBox.append(this.inputArea);
        // What differs from compiling the same source on a PC.
        const note = element('p', 'editor-note');
        note.append(...wordsNodes('unlikeAPc'));
        const limits = element('p', 'editor-limits', words('limits'));
        return [this.label, this.keys, this.locked, box, this.controls, this.printed, this.list, inputLabel, inputBox,
            this.inputControls, this.printedInput, note, limits];
    }

    // Names the text as the learner's changed program, or as the lesson's.
    named(changed) {
        this.label.textContent = changed ? words('changedFile', { file: this.file }) : this.file;
    }

    // Puts `text` and `input` in place of what the boxes hold, with no
    // messages.
    replace(text, input) {
        this.area.value = text;
        this.inputArea.value = input;
        this.showDiagnostics([]);
        this.copyForPrint();
        this.tellControls();
    }

    // The line numbers beside the text, the lines that the compiler has
    // something to say about marked: made again only when the number of
    // lines or the marks change.
    number(marks = new Map()) {
        const count = lineCount(this.area.value);
        if (count === this.count && (marks === this.marks
            || (marks.size === 0 && this.marks.size === 0))) {
            return;
        }
        this.count = count;
        this.marks = marks;
        this.area.rows = Math.max(count, 4);
        this.gutter.replaceChildren();
        for (const { text, line, kind } of gutterRuns(count, marks)) {
            if (kind) {
                const mark = element('span', `mark ${kind.replace(' ', '-')}`, text);
                mark.dataset.line = line;
                this.gutter.append(mark);
            } else {
                this.gutter.append(text);
            }
        }
    }

    // Puts the caret at `at` in the text without moving the page, which
    // focusing a textarea and selecting in it may otherwise do.
    placeCaret(at) {
        const { scrollX, scrollY } = window;
        this.area.focus({ preventScroll: true });
        this.area.setSelectionRange(at, at);
        window.scrollTo(scrollX, scrollY);
    }

    // The text as it prints (editor.css): a textarea prints neither whole
    // nor wrapped beside its numbers, so paper has a copy, one line to an
    // element, brought up to date a moment after typing stops and before
    // the page prints.
    copyForPrint() {
        clearTimeout(this.copyTimer);
        const lines = this.area.value.split('\n');
        const width = String(lines.length).length;
        this.printed.replaceChildren(...lines.slice(0, LIMITS.sourceLines).map((line, n) => element('span', '',
            `${String(n + 1).padStart(width)}  ${marked(line)}`)));
        this.printedInput.textContent = marked(this.inputArea.value);
    }

    // What the text's control characters, and the standard input's, are,
    // which a textarea cannot show as marks.
    tellControls() {
        const told = (node, text) => {
            if (node.textContent !== text) {
                node.textContent = text;
            }
            node.hidden = !text;
        };
        told(this.controls, controlsTold(this.area.value));
        const input = controlsNote(this.inputArea.value, 'controlsInInput');
        told(this.inputControls, input && words('controlsInInputBox', { note: input }));
    }

    // While its program compiles and runs, the text cannot be changed: the
    // listing of the text run takes the editor's place when the run ends,
    // and nothing typed meanwhile is lost so.
    lock(on) {
        this.area.readOnly = on;
        this.inputArea.readOnly = on;
        this.locked.hidden = !on;
    }

    // Shows the messages `found`, each { line, column, kind, text, told },
    // under the text, the page's sentence under each that has one, and
    // marks their lines beside it: an error's mark before a warning's,
    // and a warning's before one of the page's own notes.
    showDiagnostics(found) {
        const { area, list } = this;
        const marks = new Map();
        const rank = (kind) => (isError(kind) ? 2 : Number(kind === 'warning'));
        for (const { line, kind } of found) {
            if (!marks.has(line) || rank(kind) > rank(marks.get(line))) {
                marks.set(line, kind);
            }
        }
        this.number(marks);
        const shown = toldOnce(listed(found, LIMITS.messagesListed));
        const items = shown.map(({ line, column, text, told }, n) => {
            const item = element('li');
            const go = element('button', 'diagnostic', marked(text));
            go.type = 'button';
            go.addEventListener('click', () => {
                const at = Math.min(lineStart(area.value, line) + column - 1, area.value.length);
                this.placeCaret(at);
                this.showLine(line);
                this.showColumn(at);
            });
            item.append(go);
            if (told) {
                const said = element('p', 'mistake');
                said.id = `${list.id}-${n + 1}`;
                said.append(...wordsNodes(told.key, told.values));
                go.setAttribute('aria-describedby', said.id);
                item.append(said);
            }
            return item;
        });
        if (found.length > shown.length) {
            items.push(element('li', 'more-diagnostics', words('moreDiagnostics',
                { count: found.length - shown.length })));
        }
        list.replaceChildren(...items);
        list.hidden = found.length === 0;
        area.setAttribute('aria-invalid', String(found.some(({ kind }) => isError(kind))));
        area.setAttribute('aria-describedby', found.length > 0 ? `${this.keys.id} ${list.id}` : this.keys.id);
    }

    // Takes the editor to line `line`: the page scrolls to it, since the
    // text is as tall as its lines and scrolls nothing of its own, and its
    // number is marked as the one chosen.
    showLine(line) {
        const { gutter } = this;
        gutter.querySelectorAll('.chosen').forEach((node) => node.classList.remove('chosen'));
        const mark = gutter.querySelector(`[data-line="${line}"]`);
        if (!mark) {
            return;
        }
        mark.classList.add('chosen');
        const { top, bottom } = mark.getBoundingClientRect();
        if (top < 0 || bottom > window.innerHeight) {
            window.scrollBy(0, top - window.innerHeight / 3);
        }
    }

    // Brings the caret's column, at `at` in the text, into sight sideways,
    // in the text and on the page: a line wider than the text's room
    // scrolls inside it, as at a high zoom, and a caret placed without
    // moving the page is not scrolled to there.
    showColumn(at) {
        const { area } = this;
        const style = getComputedStyle(area);
        const x = parseFloat(style.paddingLeft) + columnsBefore(area.value, at) * charWidth(style);
        const room = area.clientWidth - parseFloat(style.paddingRight);
        if (x < area.scrollLeft || x > area.scrollLeft + room) {
            area.scrollLeft = Math.max(0, x - area.clientWidth / 2);
        }
        const onPage = area.getBoundingClientRect().left + x - area.scrollLeft;
        if (onPage < 0 || onPage > window.innerWidth) {
            window.scrollBy(onPage - window.innerWidth / 2, 0);
        }
    }

    // The messages' buttons, in order.
    diagnostics() {
        return [...this.list.querySelectorAll('.diagnostic')];
    }
}
