// The editor's part in keeping the learner's work (kept-work.js): the note
// in the open editor that says where the work is kept, with a button that
// forgets it; the button under the status line that brings back what
// Reset or a link replaced; the question that a link asks, in the page,
// before it replaces the learner's changes; and the keeping of the text
// as it is typed, a moment after typing stops, or at once when the page
// is hidden or left.

import { words } from './messages.js';
import { element } from './render.js';

// How long after the last key the text is kept: a large source is not
// written out at every key.
const KEEP_AFTER_MS = 300;

// Calls `keep()` a moment after each change in the text boxes it watches,
// and at once, if a change waits for it, when the page is hidden or left
// (a closed tab, a reload, another page).
export class Keeper {
    constructor(keep) {
        this.keep = keep;
        this.timer = null;
        window.addEventListener('pagehide', () => this.now());
        document.addEventListener('visibilitychange', () => {
            if (document.visibilityState === 'hidden') {
                this.now();
            }
        });
    }

    // Watches the text boxes `areas`; `typed()` is called at each change.
    watch(areas, typed) {
        const later = () => {
            typed();
            clearTimeout(this.timer);
            this.timer = setTimeout(() => this.now(), KEEP_AFTER_MS);
        };
        areas.forEach((area) => area.addEventListener('input', later));
    }

    // Keeps what waits to be kept, now.
    now() {
        if (this.timer !== null) {
            this.cancel();
            this.keep();
        }
    }

    cancel() {
        clearTimeout(this.timer);
        this.timer = null;
    }
}

// The note under the open editor: the work is kept in this browser alone,
// and how to forget it (`forget()`, the button's); or, where the browser
// refuses to keep it, that it is not. Returns { note, refused() }, which
// says the second.
export function keptNote(forget) {
    const note = element('p', 'editor-kept', words('keptHere'));
    const button = element('button', 'editor-forget', words('keptForget'));
    button.type = 'button';
    button.addEventListener('click', forget);
    note.append(' ', button);
    return { note, refused: () => note.replaceChildren(words('keptRefused')) };
}

// A line with one button, `label`, that calls `act()`: under the status
// line, after Reset or a link replaced the learner's changes.
export function undoLine(label, act) {
    const line = element('p', 'editor-undo');
    const button = element('button', '', label);
    button.type = 'button';
    button.addEventListener('click', act);
    line.append(button);
    return line;
}

// The question that a link asks before it replaces the changes in the
// editor of `name`: keep them (`keep()`) or open the link's version
// (`open()`). A group named by its question, under the status line; the
// text asked about stays as it is until one is chosen.
export function linkQuestion(name, { keep, open }) {
    const group = element('div', 'editor-ask');
    const question = element('p', '', words('askLinkQuestion', { file: `${name}.cpp` }));
    question.id = `${name}-ask`;
    group.setAttribute('role', 'group');
    group.setAttribute('aria-labelledby', question.id);
    const choice = (label, act) => {
        const button = element('button', '', label);
        button.type = 'button';
        button.addEventListener('click', act);
        return button;
    };
    group.append(question, choice(words('askLinkKeep'), keep), ' ', choice(words('askLinkOpen'), open));
    return group;
}
