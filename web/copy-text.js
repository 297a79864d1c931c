// Copies a text that is still being made, such as a link that is still
// being compressed, to the clipboard. A browser lets a page write to the
// clipboard only within the click that asks it to, and WebKit's (Safari's)
// click ends at the first await: so where the clipboard takes an item
// whose text comes later (a ClipboardItem of a promise), the item is
// written at once, in the click, and its text follows; elsewhere the text
// is written once it is made, as Chromium and Firefox allow for a while
// after the click.

// Writes the text that `made` resolves to into `clipboard` (the page's
// navigator.clipboard, or undefined where there is none), with `Item` the
// browser's ClipboardItem, if it has one; resolves to whether it did.
export async function copyWhenMade(clipboard, made, Item = globalThis.ClipboardItem) {
    if (!clipboard) {
        return false;
    }
    if (Item && clipboard.write) {
        try {
            const blob = made.then((text) => new Blob([text], { type: 'text/plain' }));
            await clipboard.write([new Item({ 'text/plain': blob })]);
            return true;
        } catch {
            // Not allowed so here, or not for a promise: the text as it is.
        }
    }
    try {
        await clipboard.writeText(await made);
        return true;
    } catch {
        return false;
    }
}
