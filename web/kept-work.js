// What the learner writes is kept in the browser, so that a reload, a
// closed tab or another visit loses none of it: each program's changed
// source and standard input, for each page address, in the browser's
// local storage; what Reset or a link put in their place, to be brought
// back; and whether a link may open over what the editor holds. No DOM
// here: the editor (editor.js, with editor-kept.js) shows it all.
//
// A learner's work is { source, input, std }, std the C++ standard that
// it is compiled in, which may be left out. The store is the browser's
// localStorage, or anything else with its getItem, setItem and
// removeItem; it may refuse (a private window, a full disk, storage
// turned off), by throwing, and the page then goes on without it.

// Each program's work is kept under a key of its own, with the page's
// address last, so that two copies of the page on one site keep apart.
const PREFIX = 'operator-demos:kept:';
// The form of what is kept, which a later page may change.
const FORM = 1;

// Whether `work` (or null, nothing but the lesson) differs from the
// lesson's source `lesson` with no standard input; when the lesson's
// source is not known (null), any work counts as changed.
export function isChanged(work, lesson) {
    return work !== null && (work.input !== '' || lesson === null || work.source !== lesson);
}

// Whether two works are the same; null is the same as nothing but null.
export const sameWork = (one, other) => one === other
    || (one !== null && other !== null && one.source === other.source && one.input === other.input);

// What a link that brings `link` does where the editor holds `current`:
// 'open' puts it there when that loses nothing the learner wrote (the
// lesson's, what the link brings already, or what an earlier link
// brought, `brought`, unchanged, which that link brings again); 'ask'
// asks the learner first, whose changes it would replace.
export function linkOver(current, link, { lesson, brought = null }) {
    const theirs = isChanged(current, lesson) && !sameWork(current, brought);
    return theirs && !sameWork(current, link) ? 'ask' : 'open';
}

// The work kept in `text`, as a KeptProgram wrote it, or null.
function readWork(text) {
    try {
        const { form, source, input, brought, std } = JSON.parse(text);
        return form === FORM && typeof source === 'string' && typeof input === 'string'
            ? { source, input, brought: brought === true, ...(typeof std === 'string' ? { std } : {}) } : null;
    } catch {
        return null;
    }
}

// The work kept for the page at `path` (its address's path), in the store
// that `storage()` gives (it may throw, as window.localStorage does where
// storage is turned off). A refusal of the store is told once, to each
// function that whenRefused was given.
export class KeptWork {
    constructor(storage, path) {
        this.path = path;
        this.store = null;
        this.refused = false;
        this.told = [];
        this.programs = new Map();
        this.use(() => {
            this.store = storage();
            // A store that takes nothing (an old Safari's private window)
            // is found out before anything is typed.
            this.store.setItem(`${PREFIX}probe`, '1');
            this.store.removeItem(`${PREFIX}probe`);
        });
    }

    // Runs `act` on the store; returns what it gives, or null once the
    // store has refused.
    use(act) {
        if (this.refused) {
            return null;
        }
        try {
            return act(this.store);
        } catch {
            this.refused = true;
            this.store = null;
            this.told.splice(0).forEach((tell) => tell());
            return null;
        }
    }

    // Calls `tell` once the store has refused: now, if it has.
    whenRefused(tell) {
        if (this.refused) {
            tell();
        } else {
            this.told.push(tell);
        }
    }

    key(name) {
        return `${PREFIX}${name}:${this.path}`;
    }

    // The program `name`'s work on this page.
    program(name) {
        if (!this.programs.has(name)) {
            this.programs.set(name, new KeptProgram(this, name));
        }
        return this.programs.get(name);
    }

    // Forgets what is kept of every program of this page asked for.
    forgetAll() {
        this.programs.forEach((program) => program.forget());
    }
}

// One program's work, kept for its page, and the work that Reset or a
// link replaced, to be brought back once.
export class KeptProgram {
    constructor(page, name) {
        this.kept = page;
        this.name = name;
        this.replaced = null;
    }

    // The work kept, or null: { source, input, brought, std }, brought true
    // when it is as a link brought it.
    read() {
        const text = this.kept.use((store) => store.getItem(this.kept.key(this.name)));
        return text === null ? null : readWork(text);
    }

    // Keeps `work` as what the editor holds, `brought` the work as the
    // last link brought it, or null; the lesson's (`lesson`, its source)
    // with no input is not kept, and what was kept is forgotten.
    keep(work, lesson, brought = null) {
        const key = this.kept.key(this.name);
        if (isChanged(work, lesson)) {
            const text = JSON.stringify({ form: FORM, source: work.source, input: work.input,
                ...(work.std ? { std: String(work.std) } : {}), brought: sameWork(work, brought) });
            this.kept.use((store) => store.setItem(key, text));
        } else {
            this.forget();
        }
    }

    forget() {
        this.kept.use((store) => store.removeItem(this.kept.key(this.name)));
    }

    // Remembers `work`, which Reset or a link replaces, to bring back when
    // it is the learner's (changed); returns whether it is.
    replace(work, lesson) {
        this.replaced = isChanged(work, lesson) ? work : null;
        return this.replaced !== null;
    }

    // The work last replaced, kept again, or null when there is none or it
    // was brought back already or dropped.
    undo(lesson) {
        const work = this.replaced;
        this.replaced = null;
        if (work) {
            this.keep(work, lesson);
        }
        return work;
    }

    // Drops the work replaced: the learner has gone on past it.
    dropUndo() {
        this.replaced = null;
    }

    whenRefused(tell) {
        this.kept.whenRefused(tell);
    }

    // Forgets what is kept of every program of the page.
    forgetAll() {
        this.kept.forgetAll();
    }
}
