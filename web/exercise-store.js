// The exercises done in this browser, each by its name (exerciseId of
// exercise.js) with the day it was first done, kept in the browser's
// localStorage under one key of the page's origin, so that they are
// remembered after the tab is closed, and forgotten with the site's data.
// A browser that keeps nothing (storage turned off or full, a private
// window that forgets it) remembers nothing, and nothing fails.

export const DONE_KEY = 'operator-demos.exercises-done';

// The browser's localStorage, or null where the page may not use it
// (reading the property throws there).
export function browserStorage() {
    try {
        return globalThis.localStorage ?? null;
    } catch {
        return null;
    }
}

export class DoneExercises {
    // `storage` is a Storage (localStorage), or null.
    constructor(storage) {
        this.storage = storage;
    }

    // Every exercise done: { [id]: day }, nothing that is not one.
    all() {
        let kept;
        try {
            kept = JSON.parse(this.storage?.getItem(DONE_KEY) ?? '{}');
        } catch {
            return {};
        }
        if (!kept || typeof kept !== 'object' || Array.isArray(kept)) {
            return {};
        }
        return Object.fromEntries(Object.entries(kept).filter(([, day]) => typeof day === 'string'));
    }

    // The day that the exercise `id` was first done, 'YYYY-MM-DD', or null.
    doneOn(id) {
        return this.all()[id] ?? null;
    }

    // Notes that the exercise `id` is done on `day`, unless it was before.
    add(id, day) {
        const all = this.all();
        if (all[id]) {
            return;
        }
        all[id] = day;
        try {
            this.storage?.setItem(DONE_KEY, JSON.stringify(all));
        } catch {
            // Full, or not allowed: the exercise is not remembered.
        }
    }
}
