// The keys that make the editor's text box a programmer's: Tab indents,
// Shift+Tab takes an indent away, Enter starts the new line with the
// indent of the one it ends, and Ctrl+Enter (Cmd+Enter on a Mac) runs the
// program. So that the Tab key never traps a keyboard user in the text,
// Escape and then Tab (or Shift+Tab) moves the focus on, as Tab does
// elsewhere; so does Tab while the text is locked.
//
// What each key does to the text is logic alone, a state { text, start,
// end } (the text and its selection) to the next one, for the unit tests;
// takeKeys puts it on a textarea.

export const INDENT = '    ';

// What `key` (a keydown event, or as much of one) does: 'run', 'indent',
// 'unindent', 'newline', or null for what the browser does with it;
// `escaped` is whether the key before it was Escape, `code` whether the
// box holds code (the box of standard input has Ctrl+Enter alone).
export function keyAction(key, { escaped = false, code = true } = {}) {
    const { ctrlKey, metaKey, altKey, shiftKey } = key;
    if (key.isComposing || altKey) {
        return null;
    }
    if (key.key === 'Enter' && (ctrlKey || metaKey)) {
        return shiftKey ? null : 'run';
    }
    if (!code || ctrlKey || metaKey) {
        return null;
    }
    if (key.key === 'Tab') {
        if (escaped) {
            return null;
        }
        return shiftKey ? 'unindent' : 'indent';
    }
    return key.key === 'Enter' && !shiftKey ? 'newline' : null;
}

// Where the line that holds offset `at` of `text` begins.
const lineBegin = (text, at) => (at === 0 ? 0 : text.lastIndexOf('\n', at - 1) + 1);

// Where each line that the selection touches begins: a selection that
// ends at the start of a line does not touch that line.
function touchedLines(text, start, end) {
    const last = end > start && text[end - 1] === '\n' ? end - 1 : end;
    const begins = [lineBegin(text, start)];
    for (let at = text.indexOf('\n', begins[0]); at >= 0 && at < last; at = text.indexOf('\n', at + 1)) {
        begins.push(at + 1);
    }
    return begins;
}

// The state after `add` is typed over the selection: the caret after it.
function typed({ text, start, end }, add) {
    const caret = start + add.length;
    return { text: text.slice(0, start) + add + text.slice(end), start: caret, end: caret };
}

// The state after each change of `changes` ({ at, cut, add }: `cut`
// characters at `at` replaced by `add`, in order of `at`), the selection
// kept on the same characters. A selection that begins where text is
// added takes it in.
function changed({ text, start, end }, changes) {
    const moved = (offset) => {
        let to = offset;
        for (const { at, cut, add } of changes) {
            if (offset > at + cut || (offset === at + cut && cut > 0)) {
                to += add.length - cut;
            } else if (offset > at) {
                to -= offset - at;
            }
        }
        return to;
    };
    let next = '';
    let from = 0;
    for (const { at, cut, add } of changes) {
        next += text.slice(from, at) + add;
        from = at + cut;
    }
    next += text.slice(from);
    return { text: next, start: moved(start), end: moved(end) };
}

// Tab: with nothing selected, spaces up to the next multiple of the
// indent's width; with a selection, an indent before each line that it
// touches, but empty lines, so that no text is ever typed over.
export function indent(state) {
    const { text, start, end } = state;
    if (start === end) {
        return typed(state, ' '.repeat(INDENT.length - ((start - lineBegin(text, start)) % INDENT.length)));
    }
    const lines = touchedLines(text, start, end).filter((at) => at < text.length && text[at] !== '\n');
    return changed(state, lines.map((at) => ({ at, cut: 0, add: INDENT })));
}

// Shift+Tab: one indent (up to its width in spaces, or one tab) taken from
// the start of each line that the selection, or the caret, touches.
export function unindent(state) {
    const { text, start, end } = state;
    const changes = touchedLines(text, start, end).map((at) => {
        const lead = /^(?: {1,4}|\t)/.exec(text.slice(at, at + INDENT.length));
        return { at, cut: lead ? lead[0].length : 0, add: '' };
    });
    return changed(state, changes.filter(({ cut }) => cut > 0));
}

// Enter: the selection replaced by a line end and the indent (the spaces
// and tabs) that the line began with, as far as the caret.
export function newline(state) {
    const { text, start } = state;
    return typed(state, `\n${/^[ \t]*/.exec(text.slice(lineBegin(text, start), start))[0]}`);
}

const EDITS = { indent, unindent, newline };

// The one replacement that turns `before` into `after`: { from, to,
// insert }, `before` from `from` to `to` replaced by `insert`.
export function replacement(before, after) {
    let from = 0;
    while (from < before.length && from < after.length && before[from] === after[from]) {
        from += 1;
    }
    let back = 0;
    while (back < before.length - from && back < after.length - from
        && before[before.length - 1 - back] === after[after.length - 1 - back]) {
        back += 1;
    }
    return { from, to: before.length - back, insert: after.slice(from, after.length - back) };
}

// Puts `next` in the textarea as typing would, so that the browser's Undo
// takes it back; where the browser cannot, in place of the text, telling
// its listeners as typing does.
function put(area, next) {
    const { from, to, insert } = replacement(area.value, next.text);
    area.setSelectionRange(from, to);
    const typed = insert === '' ? document.execCommand('delete') : document.execCommand('insertText', false, insert);
    if (!typed || area.value !== next.text) {
        area.setRangeText(insert, from, to);
        area.dispatchEvent(new Event('input', { bubbles: true }));
    }
    area.setSelectionRange(next.start, next.end);
}

// Gives the textarea `area` the keys above: `run` is called at Ctrl+Enter,
// and `code` says whether it holds code (see keyAction).
export function takeKeys(area, { run, code = true }) {
    let escaped = false;
    area.addEventListener('keydown', (event) => {
        const action = keyAction(event, { escaped, code });
        // Escape counts for the next key but the modifiers pressed for it.
        if (!['Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) {
            escaped = event.key === 'Escape';
        }
        if (action === 'run') {
            event.preventDefault();
            run();
        } else if (action && !area.readOnly) {
            event.preventDefault();
            put(area, EDITS[action]({ text: area.value, start: area.selectionStart, end: area.selectionEnd }));
        }
    });
    area.addEventListener('blur', () => {
        escaped = false;
    });
}
