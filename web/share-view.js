// How Link copies the link that it made (editor.js's share()): within
// the click.
//
// A browser lets a page write the clipboard only while it handles the
// click (WebKit strictly so: not after anything awaited), and has no
// navigator.clipboard outside a secure context, on a plain http address:
// there the copy is the older copy command, on a text field of its own,
// selected, which every browser runs within a click.

// Copies `text`, beginning at once, within the click that called it:
// resolves to whether it was copied. `clipboard` and `doc` are the
// browser's, or stand-ins.
export function copyText(text, { clipboard = globalThis.navigator?.clipboard, doc = globalThis.document } = {}) {
    if (typeof clipboard?.writeText !== 'function') {
        return Promise.resolve(copyByCommand(text, doc));
    }
    let writing;
    try {
        writing = clipboard.writeText(text);
    } catch {
        return Promise.resolve(copyByCommand(text, doc));
    }
    // Refused (a document without the focus, a browser that asks first):
    // the copy command may still be allowed, the click still being recent.
    return Promise.resolve(writing).then(() => true, () => copyByCommand(text, doc));
}

// The copy command on a text field that holds `text`, selected, and out
// of sight; the page's handler of the copy puts the text on the clipboard
// as it is. The focus goes back where it was.
function copyByCommand(text, doc) {
    const field = doc.createElement('textarea');
    field.className = 'copy-field';
    field.value = text;
    field.readOnly = true;
    field.tabIndex = -1;
    field.setAttribute('aria-hidden', 'true');
    const focused = doc.activeElement;
    const put = (event) => {
        event.clipboardData?.setData('text/plain', text);
        event.preventDefault();
    };
    doc.body.append(field);
    field.focus({ preventScroll: true });
    field.select();
    doc.addEventListener('copy', put);
    try {
        return doc.execCommand('copy') === true;
    } catch {
        return false;
    } finally {
        doc.removeEventListener('copy', put);
        field.remove();
        focused?.focus?.({ preventScroll: true });
    }
}
