// Runs each program of the page, compiled to WebAssembly, and shows what it
// writes beside its source, which the build has listed in the page, each
// output line paired with the output statement, or statements, that wrote
// it, as seen while the program runs (observe.js). A browser that cannot
// tell gets the nth line paired with the nth statement, which holds for
// the lesson's programs as written, and a note that says so; when the
// numbers differ, the page says so and pairs none. editor.js lets the
// learner change and run each program.
//
// Everything from the files is put into the page as text, never as HTML.

import { MARKS, controlsNote, hasControl, visibly } from './controls.js';
import { SOURCE_BYTES, addEditor, linkedSource } from './editor.js';
import { listingElement } from './listing.js';
import { Pieces, writerFinder } from './observe.js';
import { lessonStoppedText, runProgram, runResult } from './run-program.js';

// Said when a file cannot be loaded into a page opened straight from disk,
// the one such fault that whoever looks at the page can mend. A page served
// over HTTP says nothing of serving it.
const SERVE_HINT = window.location.protocol !== 'file:' ? ''
    : ' Browsers do not load it into a page opened straight from disk: serve the '
    + 'page\'s folder over HTTP instead, for example with "python3 -m http.server '
    + '--bind 127.0.0.1" run in that folder, and open http://127.0.0.1:8000/.';

function element(tag, className, text) {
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
function fill(pane, ...nodes) {
    pane.replaceChildren(pane.querySelector('h3'), ...nodes);
}

function problem(text) {
    return element('p', 'problem', text);
}

// The file `url` that the page carries itself, as an ArrayBuffer, or
// undefined. The one-file lesson carries each program's .wasm file in a
// data block, a <script> element of a type that never runs, named by its
// data-file and holding the file in base64.
function carried(url) {
    const block = [...document.querySelectorAll('script[data-file]')]
        .find((node) => node.dataset.file === url);
    return block && Uint8Array.from(atob(block.textContent.trim()), (c) => c.charCodeAt(0)).buffer;
}

async function load(url, as) {
    const inPage = carried(url);
    if (inPage !== undefined) {
        return inPage;
    }
    let response;
    try {
        response = await fetch(url);
    } catch (error) {
        throw new Error(`${url} could not be loaded (${error.message}).${SERVE_HINT}`);
    }
    if (!response.ok) {
        const reason = `${response.status} ${response.statusText}`.trim();
        throw new Error(`${url} could not be loaded (HTTP ${reason}).${SERVE_HINT}`);
    }
    return response[as]();
}

// The line table that the site build put in the module, with the lines of
// the source's statements (see site-program.mjs), or null when it has
// none for `name`.cpp.
function lineTable(module, name) {
    const [section] = WebAssembly.Module.customSections(module, 'lines');
    const table = section && JSON.parse(new TextDecoder().decode(section));
    return table?.file === `${name}.cpp` ? table : null;
}

// Runs the lesson's program `name`, as the site or the one-file lesson
// carries it, and gives its result as the page shows it (run-program.js);
// throws an error whose message says what went wrong.
async function runLessonProgram(name) {
    if (typeof WebAssembly !== 'object') {
        throw new Error('This browser has no WebAssembly, which the page needs to run '
            + 'the programs. Any current browser has it.');
    }
    const bytes = await load(`${name}.wasm`, 'arrayBuffer');
    let module;
    try {
        module = await WebAssembly.compile(bytes);
    } catch (error) {
        throw new Error(`${name}.wasm is not a program that this browser can run: ${error.message}`);
    }
    // Which statement each write comes from, when the module has the line
    // table of the source shown.
    const table = lineTable(module, name);
    const pieces = new Pieces();
    const finder = table ? writerFinder(table.ranges) : () => undefined;
    const onWrite = (fd, text) => {
        if (fd === 1) {
            pieces.add(text, finder());
        }
    };
    const end = await runProgram(module, { name, onWrite });
    if (end.stopped) {
        throw new Error(lessonStoppedText(name, end));
    }
    return runResult({ ...end, end, pieces, statements: table && (() => table.statements) });
}

// The output statements of the source that the build listed in the page,
// marked there: links, once pair gives them a target.
function sourceStatements(pane) {
    return [...pane.querySelectorAll('.statement')];
}

// Lists `source` in the pane (see listing.js), as the build lists the
// lesson's sources, with the statements of the source lines `lines` that
// a run saw writing marked too, and a note under it when it holds control
// characters, which it shows as marks; returns the statements' elements.
function showSource(pane, source, lines) {
    const { pre, statements } = listingElement(source, lines);
    const note = controlsNote(source);
    const told = note ? [element('p', 'note', `${note}: each is shown here as a mark, ${MARKS}.`)] : [];
    fill(pane, pre, ...told);
    return statements;
}

// Whether the page pairs the nth line with the nth statement: when the
// browser could not tell which statement wrote which line, or the module
// has no line table, and the numbers agree. That holds for the lesson's
// programs as written, but not for a source the learner changed (`edited`),
// whose pairing no one knows: that is paired by count only where the
// browser is not blind to it.
function byCount(statements, lines, { byWriter, blind, edited }) {
    return !byWriter && !(blind && edited) && statements.length === lines.length;
}

// A phone shows each output line under the statement that wrote it, in the
// room that the build left after the statement's line; a wider screen has
// the output beside the source and shows none of these. `result` gives
// each line's statements, as pair takes it; a statement that wrote two
// lines has both under it. When the lines do not pair with the
// statements, the room goes.
function showUnder(statements, lines, result) {
    const { byWriter } = result ?? {};
    const wrote = statements.map(() => []);
    if (byWriter) {
        lines.forEach((line, n) => byWriter[n]?.forEach((s) => wrote[s].push(line.textContent)));
    } else if (result && byCount(statements, lines, result)) {
        lines.forEach((line, n) => wrote[n].push(line.textContent));
    }
    statements.forEach((statement, n) => {
        const under = statement.closest('.code-line').nextElementSibling;
        if (wrote[n].length > 0) {
            under.textContent = wrote[n].join('\n');
        } else {
            under.hidden = true;
        }
    });
}

// The most output lines that are shown as lines of their own, to be
// paired: a browser takes about a second to lay out 30,000 of them, all
// that time without answering, and no one follows so many one by one.
// The rest is plain text, put in a piece of PLAIN_PIECE lines each
// animation frame, so that laying it all out at once does not hold up
// the page either.
const PAIRED_LINES = 1000;
const PLAIN_PIECE = 2000;

// Shows the output, each line in an element of its own with its line end
// after it, so that the text shown is the output as it is, but for its
// control characters, which are shown as marks, with a note; returns the
// lines' elements, links like the statements. A last line without a line
// end has a note after it that says so, which is not part of the output.
// Past PAIRED_LINES, the rest of the output is plain text, and a note
// says so.
function showOutput(pane, { stdout, stderr, status, stopped }) {
    const listing = element('pre', 'listing');
    const texts = stdout.split('\n');
    const ended = texts[texts.length - 1] === '';
    if (ended) {
        texts.pop();
    }
    const rest = texts.splice(PAIRED_LINES);
    const lines = texts.map((text, n) => {
        const line = element('a', 'line');
        const shown = visibly(text);
        line.append(...shown.nodes);
        // Named by its number as well: two lines of an output can be alike.
        line.setAttribute('aria-label', text ? `output line ${n + 1}: ${shown.name}`
            : `output line ${n + 1}, empty`);
        listing.append(line);
        if (n < texts.length - 1 || ended || rest.length > 0) {
            listing.append('\n');
        }
        return line;
    });
    // Where the note on a last line without a line end goes: after it.
    let last = listing;
    const plain = (at) => {
        const end = Math.min(at + PLAIN_PIECE, rest.length);
        const text = rest.slice(at, end).join('\n');
        last = element('span', 'plain', end < rest.length || ended ? `${text}\n` : text);
        listing.append(last);
        if (end < rest.length) {
            requestAnimationFrame(() => plain(end));
        } else if (!ended) {
            last.append(element('span', 'no-line-end', 'no line end'));
        }
    };
    const notes = [element('p', 'status', stopped ?? `Exit status ${status}.`)];
    if (rest.length > 0) {
        const count = (texts.length + rest.length).toLocaleString('en');
        notes.push(element('p', 'note', `The output has ${count} lines: the first `
            + `${PAIRED_LINES.toLocaleString('en')} are paired with their statements, the others `
            + 'shown as plain text.'));
        plain(0);
    } else if (!ended) {
        last.append(element('span', 'no-line-end', 'no line end'));
    }
    if (!ended) {
        notes[0].append(' The last line has no line end after it: in a terminal, '
            + 'the prompt would follow it on the same line.');
    }
    if (hasControl(stdout) || hasControl(stderr)) {
        notes[0].append(' The output holds control characters, which a terminal would act on '
            + `rather than show, or which reorder the text around them: each is shown as a mark, ${MARKS}.`);
    }
    if (stderr) {
        const errors = element('pre', 'listing');
        errors.append(...visibly(stderr).nodes);
        notes.push(element('h4', '', 'Standard error'), errors);
    }
    fill(pane, listing, ...notes);
    return lines;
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
// focus's pair is lit again.
document.addEventListener('focusin', (event) => light(event.target));
document.addEventListener('focusout', (event) => light(event.relatedTarget));
document.addEventListener('pointerover', (event) => light(
    event.target.closest?.('[data-pair]') ?? document.activeElement));
document.documentElement.addEventListener('pointerleave', () => light(document.activeElement));

// Pairs each line with the statements that wrote it, given in `byWriter`
// (for each line, the statements' numbers, from observe.js's writers), or
// when that is null, the nth statement with the nth line, saying so when
// `blind`, that is when the browser could not tell; a changed program
// (`edited`) that the browser could not tell of is paired not at all, and
// the page says why. Pointing at or
// focusing a statement or a line lights it up with those it is paired
// with, and only them on the whole page. Each is a link to the first of
// them, which a screen reader names by its own text (with its number: the
// build names each statement by its line) and describes by theirs;
// following it, with a click, a tap or the Enter key, moves the focus
// there. Returns a function that
// takes the pairing away, for the section to be shown anew.
function pair(section, name, statements, lines, result) {
    const { byWriter, blind } = result;
    const output = section.querySelector('.output');
    const partners = new Map();
    const join = (statement, line) => {
        for (const [from, to] of [[statement, line], [line, statement]]) {
            if (!partners.has(from)) {
                partners.set(from, []);
            }
            partners.get(from).push(to);
        }
    };
    if (byWriter) {
        lines.forEach((line, n) => byWriter[n]?.forEach((s) => join(statements[s], line)));
        const alone = lines.flatMap((line, n) => (partners.has(line) ? [] : [n + 1]));
        if (alone.length > 0) {
            const some = alone.length > 6
                ? `${alone.slice(0, 5).join(', ')} and ${alone.length - 5} more` : alone.join(', ');
            output.append(element('p', 'note', `Line${alone.length > 1 ? 's' : ''} `
                + `${some} came from no statement of the program's own source (the C++ `
                + 'library wrote them, as it does with what is left at the program\'s end), '
                + 'so they are not paired.'));
        }
    } else if (blind && result.edited) {
        output.append(problem('This browser does not tell the page which statement wrote '
            + `which line, so the page cannot pair the lines of your changed ${name}.cpp `
            + 'with its statements, and pairs none of them.'));
        return () => {};
    } else if (!byCount(statements, lines, result)) {
        output.append(problem(`${name}.cpp has `
            + `${statements.length} output statements, but the program wrote `
            + `${lines.length} lines: the page cannot tell which statement wrote `
            + 'which line, so it pairs none of them.'));
        return () => {};
    } else {
        statements.forEach((statement, n) => join(statement, lines[n]));
    }
    if (!byWriter && blind) {
        output.append(element('p', 'note', 'This browser does not tell the page which '
            + 'statement wrote which line, so the page pairs the first statement with the '
            + 'first line, the second with the second, and so on, which holds for the '
            + 'lesson\'s programs as they are written.'));
    }
    statements.forEach((statement, n) => {
        statement.id = `${name}-statement-${n + 1}`;
    });
    lines.forEach((line, n) => {
        line.id = `${name}-line-${n + 1}`;
    });
    for (const [from, to] of partners) {
        tabStop(from, `#${to[0].id}`);
        from.setAttribute('aria-describedby', to.map((node) => node.id).join(' '));
        from.dataset.pair = '';
        pairs.set(from, [from, ...to]);
    }
    const listeners = [];
    const listen = (type, listener) => {
        section.addEventListener(type, listener);
        listeners.push([type, listener]);
    };
    // Following one moves the focus to the other, which the browser brings
    // into sight if it is out of it; the browser's own way would scroll it
    // to the top of the window and add to the history. A click with a
    // modifier key, to open the link in a new tab for one, is the browser's.
    listen('click', (event) => {
        const link = event.target.closest('a[data-pair]');
        if (link && partners.has(link)
            && !(event.ctrlKey || event.metaKey || event.shiftKey || event.altKey)) {
            event.preventDefault();
            partners.get(link)[0].focus();
        }
    });
    // The pairs are two Tab stops a line; a link before them, shown when it
    // has the focus, skips them all: to the next program or, after the
    // last, to the end of the page.
    const next = section.nextElementSibling?.querySelector('h2')
        ?? document.querySelector('footer');
    const skip = tabStop(element('a', 'skip', `Skip ${name}'s source and output`), `#${next.id}`);
    section.querySelector('.panes').before(skip);

    return () => {
        listeners.forEach(([type, listener]) => section.removeEventListener(type, listener));
        for (const node of partners.keys()) {
            node.removeAttribute('href');
            node.removeAttribute('tabindex');
            node.removeAttribute('aria-describedby');
            delete node.dataset.pair;
            node.classList.remove('lit');
            pairs.delete(node);
        }
        skip.remove();
        section.querySelectorAll('.output > .note').forEach((note) => note.remove());
    };
}

// The source pane and the output pane, which the build put in the page;
// the output pane's note that the program has not run says now that it
// runs, in the same room.
function panes(section) {
    const source = section.querySelector('.source');
    const output = section.querySelector('.output');
    output.querySelector('.placeholder').replaceWith(element('p', 'placeholder', 'Running…'));
    return [source, output];
}

async function show(section) {
    const name = section.dataset.program;
    const [sourcePane, outputPane] = panes(section);
    const statements = sourceStatements(sourcePane);
    let result;
    try {
        result = await runLessonProgram(name);
    } catch (error) {
        showUnder(statements, [], null);
        fill(outputPane, problem(error.message));
        return null;
    }
    const lines = showOutput(outputPane, result);
    const unpair = pair(section, name, statements, lines, result);
    showUnder(statements, lines, result);
    return addEditor(section, { element, fill, problem, showSource, showOutput, pair, showUnder },
        { output: result, unpair, loadSource: () => load(`${name}.cpp`, 'text') });
}

// The page's own note that this script did not start goes.
document.getElementById('not-started').remove();
document.body.dataset.state = 'running';
const sections = [...document.querySelectorAll('[data-program]')];
const editors = await Promise.all(sections.map(
    (section) => show(section).catch((error) => {
        section.append(problem(`The page failed: ${error.message}`));
        return null;
    })));
// A link with a changed source in it opens that program's editor: the
// link that opened the page, and one followed in it later, which changes
// only the fragment of the page's address.
async function openLinked() {
    const linked = await linkedSource();
    if (!linked) {
        return;
    }
    const at = sections.findIndex((section) => section.dataset.program === linked.program);
    if (at >= 0 && editors[at] && linked.source !== null) {
        editors[at].openFromLink(linked.source, linked.input);
        sections[at].scrollIntoView();
    } else if (at < 0) {
        // The name is the link's, and so shown as text, visibly and cut
        // short if it is long.
        const named = visibly(linked.program.slice(0, 40)).name;
        const known = sections.map((section) => section.dataset.program).join(', ');
        sections[0].prepend(problem(`The link that opened this page names a program, `
            + `"${named}${linked.program.length > 40 ? '…' : ''}", that this page does not have: `
            + `its programs are ${known}.`));
    } else if (linked.tooLarge) {
        sections[at].prepend(problem('The link that opened this page carries a changed program, '
            + `or its standard input, larger than the editor takes (${SOURCE_BYTES / 1024} KiB), so it was not `
            + 'opened.'));
    } else {
        sections[at].prepend(problem('The link that opened this page '
            + 'carries a changed program that the page cannot read: the link is damaged or '
            + 'cut short.'));
    }
}
await openLinked();
window.addEventListener('hashchange', () => openLinked());
// For anyone measuring the page: the moment that every output is shown.
performance.mark('outputs-shown');
document.body.dataset.state = 'done';
