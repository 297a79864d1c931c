// The lesson page's ways of showing a program: its source listed with its
// output statements marked, its output a line to an element, and the
// pairing of the two, with what a phone shows under each statement. The
// page (lesson.js) shows the lesson's programs with them when it opens,
// and the editor (editor.js) a changed program after each Run.
//
// Everything from the files and the programs is put into the page as
// text, never as HTML.

import { controlsNote, hasControl, visibly } from './controls.js';
import { LIMITS } from './limits.js';
import { listingElement } from './listing.js';
import { words, wordsMarked } from './messages.js';
import { stoppedText } from './run-program.js';

export function element(tag, className, text) {
    const node = document.createElement(tag);
    if (className) {
        node.className = className;
    }
    if (text !== undefined) {
        node.textContent = text;
    }
    return node;
}

// Puts `nodes` in the pane in place of everything under its heading.
export function fill(pane, ...nodes) {
    pane.replaceChildren(pane.querySelector('h3'), ...nodes);
}

export function problem(text) {
    return element('p', 'problem', text);
}

// Makes `node`, a listing that may be wider than its room and holds
// nothing else that takes the focus, a Tab stop named `label`, so that the
// keyboard can scroll it.
export function scrollStop(node, label) {
    node.tabIndex = 0;
    node.setAttribute('role', 'region');
    node.setAttribute('aria-label', label);
    return node;
}

// Takes that away from a listing whose lines are Tab stops of their own.
function noScrollStop(node) {
    node.removeAttribute('tabindex');
    node.removeAttribute('role');
    node.removeAttribute('aria-label');
}

// The sentence of `key` (messages.js) as nodes, its code as <code>.
export function wordsNodes(key, values) {
    return wordsMarked(key, values).split('`').map((text, n) => (n % 2 ? element('code', '', text) : text))
        .filter((node) => node !== '');
}

// Lists `source` in the pane (see listing.js), as the build lists the
// lesson's sources, with the statements of the source lines `lines` that
// a run saw writing marked too, and a note under it when it holds control
// characters, which it shows as marks; returns the statements' elements.
export function showSource(pane, source, lines) {
    const { pre, statements } = listingElement(source, lines);
    const note = controlsNote(source);
    const told = note ? [element('p', 'note', words('controlsShownHere', { note }))] : [];
    fill(pane, pre, ...told);
    return statements;
}

// Which output line goes with which statement, as the page pairs them:
// for each of `lines` lines, the numbers of the `statements` statements
// that it is paired with, or null when the page pairs none. A run that
// the browser saw (`byWriter`, from observe.js's writers) is paired as it
// was seen. Otherwise the nth line goes with the nth statement, when the
// numbers agree: that holds for the lesson's programs as written, but not
// for a source the learner changed (`edited`), whose pairing no one
// knows, and which is paired by count only where the browser is not
// blind to it.
export function pairing(statements, lines, { byWriter, blind, edited }) {
    if (byWriter) {
        return Array.from({ length: lines }, (unused, n) => byWriter[n] ?? []);
    }
    if ((blind && edited) || statements !== lines) {
        return null;
    }
    return Array.from({ length: lines }, (unused, n) => [n]);
}

// A phone shows each output line under the statement that wrote it, in the
// room that the build left after the statement's line; a wider screen has
// the output beside the source and shows none of these. `result` gives
// each line's statements, as pair takes it; a statement that wrote two
// lines has both under it. When the lines do not pair with the
// statements, the room goes.
export function showUnder(statements, lines, result) {
    const paired = result ? pairing(statements.length, lines.length, result) : null;
    const wrote = statements.map(() => []);
    paired?.forEach((of, n) => of.forEach((s) => wrote[s].push(lines[n].textContent)));
    statements.forEach((statement, n) => {
        const under = statement.closest('.code-line').nextElementSibling;
        if (wrote[n].length > 0) {
            under.textContent = wrote[n].join('\n');
        } else {
            under.hidden = true;
        }
    });
}

// Past the most output lines that are shown as lines of their own
// (limits.js), the rest is plain text, put in a piece of PLAIN_PIECE
// lines each animation frame, so that laying it all out at once does not
// hold up the page.
const PLAIN_PIECE = 2000;

// Shows the output, each line in an element of its own with its line end
// after it, so that the text shown is the output as it is, but for its
// control characters, which are shown as marks, with a note; returns the
// lines' elements, links like the statements. A last line without a line
// end has a note after it that says so, which is not part of the output.
// A program's output as it comes, while it runs: what arrives is put in
// the page once an animation frame, the whole lines of it in an element
// of their own, so that the browser lays out what is new and not all that
// came before, and a line begun but not ended in the last element, which
// each frame writes anew; control characters are shown as marks, as in
// the output shown when the program has ended. Returns { element,
// add(text), end() }.
export function liveOutput() {
    const pre = element('pre', 'listing live');
    const begun = element('span');
    pre.append(begun);
    let open = ''; // the text of the line begun
    let pending = '';
    let frame = null;
    const show = () => {
        frame = null;
        const text = open + pending;
        pending = '';
        const cut = text.lastIndexOf('\n') + 1;
        if (cut > 0) {
            const lines = element('span');
            lines.append(...visibly(text.slice(0, cut)).nodes);
            begun.before(lines);
        }
        open = text.slice(cut);
        begun.replaceChildren(...visibly(open).nodes);
    };
    return {
        element: pre,
        add(text) {
            pending += text;
            frame ??= requestAnimationFrame(show);
        },
        end() {
            if (frame !== null) {
                cancelAnimationFrame(frame);
            }
        },
    };
}

// The name of each output line, which it carries while it is a link: an
// <a> without href may carry no aria-label.
const lineNames = new WeakMap();

// Past the limit of paired lines, the rest of the output is plain text,
// and a note says so. `result` is a run as run-program.js's runResult
// gives it, of the program `name`.
export function showOutput(pane, result, name) {
    const { stdout, stderr, end } = result;
    // A Tab stop until its lines are paired, and links (pair).
    const listing = scrollStop(element('pre', 'listing'), words('outputNamed', { name }));
    const texts = stdout.split('\n');
    const ended = texts[texts.length - 1] === '';
    if (ended) {
        texts.pop();
    }
    const rest = texts.splice(LIMITS.pairedLines);
    const lines = texts.map((text, n) => {
        const line = element('a', 'line');
        const shown = visibly(text);
        line.append(...shown.nodes);
        // Named by its number as well, once it is a link (see pair): two
        // lines of an output can be alike.
        lineNames.set(line, text ? words('outputLineNamed', { n: n + 1, text: shown.name })
            : words('outputLineEmpty', { n: n + 1 }));
        listing.append(line);
        if (n < texts.length - 1 || ended || rest.length > 0) {
            listing.append('\n');
        }
        return line;
    });
    const told = end.stopped ? stoppedText(end, name) : words('exitStatus', end);
    const notes = [element('p', 'status', told)];
    if (rest.length > 0) {
        notes.push(element('p', 'note', words('outputLong', { lines: texts.length + rest.length })));
        showPlain(listing, rest, ended, 0);
    } else if (!ended) {
        listing.append(element('span', 'no-line-end', words('noLineEnd')));
    }
    fill(pane, listing, ...notes, ...outputNotes(notes[0], { stdout, stderr, ended, name }));
    return lines;
}

// Puts the lines of `rest` from `at` on at the end of `listing` as plain
// text, PLAIN_PIECE of them each animation frame; the note on a last line
// without a line end goes after the last of them.
function showPlain(listing, rest, ended, at) {
    const end = Math.min(at + PLAIN_PIECE, rest.length);
    const text = rest.slice(at, end).join('\n');
    const last = element('span', 'plain');
    last.append(...visibly(end < rest.length || ended ? `${text}\n` : text).nodes);
    listing.append(last);
    if (end < rest.length) {
        requestAnimationFrame(() => showPlain(listing, rest, ended, end));
    } else if (!ended) {
        last.append(element('span', 'no-line-end', words('noLineEnd')));
    }
}

// What the output's status line `told` adds of a last line without a line
// end and of control characters; returns standard error, shown under it,
// as nodes.
function outputNotes(told, { stdout, stderr, ended, name }) {
    if (!ended) {
        told.append(` ${words('noLineEndTold')}`);
    }
    if (hasControl(stdout)) {
        told.append(` ${words('controlsInOutput')}`);
    } else if (hasControl(stderr)) {
        told.append(` ${words('controlsInErrors')}`);
    }
    if (!stderr) {
        return [];
    }
    const errors = scrollStop(element('pre', 'listing'), words('standardErrorNamed', { name }));
    errors.append(...visibly(stderr).nodes);
    return [element('h4', '', words('standardError')), errors];
}

// A link that the Tab key reaches in every browser. Safari, as it ships,
// takes the Tab key to form fields only, and to a link only when it has a
// tabindex.
function tabStop(link, href) {
    link.href = href;
    link.tabIndex = 0;
    return link;
}

// What each statement and line lights up with it: itself and what it is
// paired with.
const pairs = new WeakMap();
// The one pair lit up on the whole page, or none.
let lit = [];

// Lights up what `node` is paired with, and it, or nothing, in place of
// what was lit so far, in whichever program that is.
function light(node) {
    const pairOf = node instanceof Element ? pairs.get(node.closest('[data-pair]')) : undefined;
    for (const other of lit) {
        other.classList.remove('lit');
    }
    lit = pairOf ?? [];
    for (const other of lit) {
        other.classList.add('lit');
    }
}

// One pair is lit at a time: the focus lights its pair when it moves, the
// pointer the pair it is over, and when the pointer is over no pair, the
// focus's pair is lit again. Called once, when the page starts.
export function lightPairs() {
    document.addEventListener('focusin', (event) => light(event.target));
    document.addEventListener('focusout', (event) => light(event.relatedTarget));
    document.addEventListener('pointerover', (event) => light(
        event.target.closest?.('[data-pair]') ?? document.activeElement));
    document.documentElement.addEventListener('pointerleave', () => light(document.activeElement));
}

// Pairs each line with the statements that wrote it, given in `byWriter`
// (for each line, the statements' numbers, from observe.js's writers), or
// when that is null, the nth statement with the nth line, saying so when
// `blind`, that is when the browser could not tell; a changed program
// (`edited`) that the browser could not tell of is paired not at all, and
// the page says why. Pointing at or focusing a statement or a line lights
// it up with those it is paired with, and only them on the whole page.
// Each is a link to the first of them, which a screen reader names by its
// own text (with its number: the build names each statement by its line)
// and describes by theirs; following it, with a click, a tap or the Enter
// key, moves the focus there. Returns a function that takes the pairing
// away, for the section to be shown anew.
export function pair(section, name, statements, lines, result) {
    const output = section.querySelector('.output');
    const partners = partnersOf(statements, lines, result);
    const unpaired = partners ? unpairedNote(lines, partners, result)
        : pairedNoneNote(name, statements, lines, result);
    if (unpaired) {
        output.append(unpaired);
    }
    // A statement is named only while it is a link, as a line is.
    statements.filter((node) => !partners?.has(node)).forEach((node) => node.removeAttribute('aria-label'));
    if (!partners) {
        // Its statements are no Tab stops, so the listing is one.
        const source = section.querySelector('.source pre.listing');
        if (source) {
            scrollStop(source, words('sourceNamed', { file: `${name}.cpp` }));
        }
        return () => {};
    }
    const listing = lines[0]?.parentElement;
    if (listing) {
        noScrollStop(listing);
    }
    statements.forEach((statement, n) => {
        statement.id = `${name}-statement-${n + 1}`;
    });
    lines.forEach((line, n) => {
        line.id = `${name}-line-${n + 1}`;
    });
    for (const [from, to] of partners) {
        tabStop(from, `#${to[0].id}`);
        if (lineNames.has(from)) {
            from.setAttribute('aria-label', lineNames.get(from));
        }
        from.setAttribute('aria-describedby', to.map((node) => node.id).join(' '));
        from.dataset.pair = '';
        pairs.set(from, [from, ...to]);
    }
    const unpair = followPairs(section, name, partners);
    return () => {
        unpair();
        if (listing) {
            scrollStop(listing, words('outputNamed', { name }));
        }
    };
}

// Each statement and line with those it is paired with (a Map from each
// to a list), or null when the page pairs none of them.
function partnersOf(statements, lines, result) {
    const paired = pairing(statements.length, lines.length, result);
    if (!paired) {
        return null;
    }
    const partners = new Map();
    const join = (from, to) => {
        if (!partners.has(from)) {
            partners.set(from, []);
        }
        partners.get(from).push(to);
    };
    paired.forEach((of, n) => of.forEach((s) => {
        join(statements[s], lines[n]);
        join(lines[n], statements[s]);
    }));
    return partners;
}

// The note under a paired output of the lines that no statement wrote, or
// of pairing by count in a browser that could not tell; or null.
function unpairedNote(lines, partners, { byWriter, blind }) {
    if (!byWriter) {
        return blind ? element('p', 'note', words('pairedByCount')) : null;
    }
    const alone = lines.flatMap((line, n) => (partners.has(line) ? [] : [n + 1]));
    if (alone.length === 0) {
        return null;
    }
    return element('p', 'note', words('linesFromLibrary', { lines: alone }));
}

// Why the page pairs none of the lines of `name` with its statements, as
// { key, values, fault }: of a changed program in a browser that cannot
// tell, a note, as no one is at fault; of counts that differ, a problem.
export function pairedNoneWhy(name, statements, lines, { blind, edited }) {
    const file = `${name}.cpp`;
    if (blind && edited) {
        return { key: 'pairedNoneBlind', values: { file }, fault: false };
    }
    return { key: 'pairedNoneCounts', values: { file, statements, lines }, fault: true };
}

function pairedNoneNote(name, statements, lines, result) {
    const { key, values, fault } = pairedNoneWhy(name, statements.length, lines.length, result);
    return fault ? problem(words(key, values)) : element('p', 'note', words(key, values));
}

// Makes the pairs of the section links to follow, with a link before them
// that skips them; returns what takes them away again.
function followPairs(section, name, partners) {
    // Following one moves the focus to the other, which the browser brings
    // into sight if it is out of it; the browser's own way would scroll it
    // to the top of the window and add to the history. A click with a
    // modifier key, to open the link in a new tab for one, is the browser's.
    const follow = (event) => {
        const link = event.target.closest('a[data-pair]');
        if (link && partners.has(link)
            && !(event.ctrlKey || event.metaKey || event.shiftKey || event.altKey)) {
            event.preventDefault();
            partners.get(link)[0].focus();
        }
    };
    section.addEventListener('click', follow);
    // The pairs are two Tab stops a line; a link before them, shown when it
    // has the focus, skips them all: to the next program or, after the
    // last, to the end of the page.
    const next = section.nextElementSibling?.querySelector('h2')
        ?? document.querySelector('footer');
    const skip = tabStop(element('a', 'skip', words('skipProgram', { name })), `#${next.id}`);
    section.querySelector('.panes').before(skip);

    return () => {
        section.removeEventListener('click', follow);
        for (const node of partners.keys()) {
            node.removeAttribute('href');
            node.removeAttribute('tabindex');
            node.removeAttribute('aria-describedby');
            if (lineNames.has(node)) {
                node.removeAttribute('aria-label');
            }
            delete node.dataset.pair;
            node.classList.remove('lit');
            pairs.delete(node);
        }
        skip.remove();
        section.querySelectorAll('.output > .note').forEach((note) => note.remove());
    };
}
