// The control beside Run that chooses the C++ standard that a Run
// compiles in (standards.js), and so says which one the page compiles:
// a labelled list, in the editor's bar, shown while the editor is open.

import { words } from './messages.js';
import { DEFAULT_STANDARD, STANDARDS, standardOf } from './standards.js';

export class StandardControl {
    // Puts the control after `runButton`, in the section of the program
    // `name`.
    constructor(runButton, name) {
        this.select = document.createElement('select');
        this.select.id = `${name}-standard`;
        for (const standard of STANDARDS) {
            const option = document.createElement('option');
            option.value = standard;
            option.textContent = words('standardName', { standard });
            this.select.append(option);
        }
        this.label = document.createElement('label');
        this.label.className = 'editor-standard';
        this.label.append(words('standardLabel'), this.select);
        this.select.value = DEFAULT_STANDARD;
        runButton.after(this.label);
    }

    // The standard chosen.
    get standard() {
        return standardOf(this.select.value);
    }

    // Chooses `standard`, or the default for one that names none.
    set standard(standard) {
        this.select.value = standardOf(standard);
    }

    set hidden(hidden) {
        this.label.hidden = hidden;
    }
}
