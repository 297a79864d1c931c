// A link that the page has made for the learner or the teacher to send (an
// exercise's, its hand-in's, a worksheet's): copied where the browser
// allows it and shown as Link's is (share-view.js), under a sentence that
// a screen reader reads out, which does not read out the link itself. A
// link made in a copy of the page that only this machine can open says
// so, as Link's does.

import { words } from './messages.js';
import { element } from './render.js';
import { copyText, linkView, onlyHereWords } from './share-view.js';

// Where a made link goes: { status, link, nodes }, nodes to put in place.
export function linkPlace() {
    const status = element('p', 'exercise-told');
    status.setAttribute('role', 'status');
    const link = element('div');
    return { status, link, nodes: [status, link] };
}

// Copies the link `url`, beginning within the click that made it, and
// shows it in `place`, under the sentence `told(copied)`.
export async function showLink(place, url, told) {
    const copied = await copyText(url.href);
    place.status.textContent = `${told(copied)}${onlyHereWords(url)}`;
    place.link.replaceChildren(linkView(url));
}
