// Lets the learner change a program and run it again, in the browser:
// an Edit button in each program's section turns its listing into a text
// editor; Run compiles the source with clang compiled to WebAssembly, in
// a worker (compile-worker.js), and runs the result in another
// (run-worker.js), within a time and an output limit, with what the
// learner typed in the box under the source as its standard input, and
// shows its output as it comes; Reset brings back the lesson's own source
// and output. A link can carry a changed source in its fragment,
// #edit=PROGRAM:TEXT or #edit=PROGRAM:TEXT:INPUT, the text and the input
// deflated and in base64url (which has no colon), a link without input
// giving the program none.
//
// Nothing of the compiler is fetched before Edit is pressed. The code
// never leaves the browser: the compiler runs in it, and a link's source
// is in the fragment, which the browser does not send to the server.


import {
    SOURCE_LINES, compile, compilerMissing, hasCompilerStarted, isCompilerReady, limitsText, lineCount,
    loadCompiler, quarters, runCompiled, tooLong, unavailableText,
} from './compiler-client.js';
import { controlsNote, marked } from './controls.js';
import { EditorState } from './editor-states.js';
import { statementLines, Pieces } from './observe.js';
import { element, fill, pair, problem, showOutput, showSource, showUnder } from './render.js';
import { linesThatWrote, runResult } from './run-program.js';
import { hasLink, linkTo, onlyHere } from './share-link.js';
import { splitSource } from './statements.js';

const MB = (bytes) => (bytes / 1e6).toFixed(0);

// Where line `line` (from 1) of `text` begins; the end for a line past it.
export function lineStart(text, line) {
    let at = 0;
    for (let n = 1; n < line; n++) {
        const end = text.indexOf('\n', at);
        if (end < 0) {
            return text.length;
        }
        at = end + 1;
    }
    return at;
}

// The line numbers of a source of `count` lines as runs of text, each
// { text } or, for a line in `marks` (line to kind), { text, line, kind }:
// few nodes, however many lines.
export function gutterRuns(count, marks) {
    const runs = [];
    let plain = [];
    for (let n = 1; n <= count; n++) {
        const kind = marks.get(n);
        if (kind) {
            if (plain.length > 0) {
                runs.push({ text: plain.join('') });
            }
            runs.push({ text: `${n}`, line: n, kind });
            plain = ['\n'];
        } else {
            plain.push(`${n}\n`);
        }
    }
    if (plain.length > 0) {
        runs.push({ text: plain.join('') });
    }
    return runs;
}

const QUARTERS = ['', 'a quarter of', 'half of', 'three quarters of', 'all of'];

// A program's output as it comes, while it runs: what arrives is put in
// the page once an animation frame, the whole lines of it in an element
// of their own, so that the browser lays out what is new and not all that
// came before, and a line begun but not ended in the last element, which
// each frame writes anew. Returns { element, add(text), end() }.
function liveOutput() {
    const pre = document.createElement('pre');
    pre.className = 'listing live';
    const begun = document.createElement('span');
    pre.append(begun);
    let pending = '';
    let frame = null;
    const show = () => {
        frame = null;
        const text = begun.textContent + pending;
        pending = '';
        const cut = text.lastIndexOf('\n') + 1;
        if (cut > 0) {
            const lines = document.createElement('span');
            lines.textContent = text.slice(0, cut);
            begun.before(lines);
        }
        begun.textContent = text.slice(cut);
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

// What the page says of a program's standard input, `input`: "3 lines,
// 12 bytes", its lines counted as a program reading them with getline
// would, or null when it is empty.
export function inputSummary(input) {
    if (input === '') {
        return null;
    }
    const lines = input.split('\n').length - (input.endsWith('\n') ? 1 : 0);
    const bytes = new TextEncoder().encode(input).length;
    return `${lines} line${lines === 1 ? '' : 's'}, ${bytes} byte${bytes === 1 ? '' : 's'}`;
}

// The sentence that says what `input` the program had, or has while it
// runs (`running`).
function inputTold(input, running) {
    const summary = inputSummary(input);
    if (summary) {
        return `Standard input: ${summary}.`;
    }
    return running ? 'Standard input is empty.' : 'Standard input was empty.';
}

// The compiler's messages about `file`, each { line, column, kind, text },
// and the one that a program stopped for undefined behaviour writes
// (undefined.cpp), in the same form.
function diagnosticsOf(text, file) {
    const found = [];
    const pattern = /^(.*?):(\d+):(\d+): (error|warning|fatal error|runtime error): (.*)$/gm;
    for (const [whole, where, line, column, kind] of text.matchAll(pattern)) {
        if (where.endsWith(file)) {
            found.push({ line: Number(line), column: Number(column), kind, text: whole });
        }
    }
    return found;
}

// Adds the editor to a program's section, which the page has shown with
// the lesson's program (render.js): `lesson` is { output, unpair,
// loadSource }, what that program wrote, what takes the pairing away and
// what loads the lesson's source.
export function addEditor(section, lesson) {
    const name = section.dataset.program;
    const file = `${name}.cpp`;
    const [sourcePane, outputPane] = section.querySelectorAll('.pane');
    let source = null; // the source last run or brought by a link, once there is one
    let lessonSource = null;
    const lessonText = async () => {
        lessonSource ??= await lesson.loadSource();
        return lessonSource;
    };
    let changed = false; // whether `source` is the learner's, not the lesson's
    let input = ''; // the standard input last run or brought by a link
    let stop = null; // ends the run going on
    // Counts the runs and resets: a run that a Reset overtook shows nothing.
    let generation = 0;
    let pairing = lesson.unpair; // takes away the pairing shown
    // The source pane's heading as built, a link to the lesson's file,
    // which a changed source's run replaces.
    const heading = sourcePane.querySelector('h3');
    const lessonHeading = [...heading.childNodes].map((node) => node.cloneNode(true));
    // Where Edit puts the caret: { line } of the statement lit last, or
    // { offset } where it was when Run was pressed, whichever came later.
    let caret = null;
    // The page lights a pair in its own handlers, on the document, which
    // run after this section's: the lit statement is looked for after them.
    const remember = () => setTimeout(() => {
        const lit = sourcePane.querySelector('.statement.lit');
        const line = Number(/^line (\d+):/.exec(lit?.getAttribute('aria-label') ?? '')?.[1]);
        if (line) {
            caret = { line };
        }
    });
    section.addEventListener('focusin', remember);
    section.addEventListener('pointerover', remember);

    // The buttons and the status line are in the page as built (page.mjs),
    // so that nothing moves when they start working.
    const button = (action, onClick) => {
        const node = section.querySelector(`.editor-bar [data-action="${action}"]`);
        node.addEventListener('click', onClick);
        node.disabled = false;
        return node;
    };
    const editButton = button('edit', async () => {
        if (window.location.protocol === 'file:' || await compilerMissing()) {
            say(EditorState.UNAVAILABLE, problem(unavailableText({ reason: 'missing' })));
            return;
        }
        const text = source ?? await lessonText().catch((error) => {
            say(EditorState.UNAVAILABLE, problem(error.message));
            return null;
        });
        if (text !== null) {
            let at = 0;
            if (caret?.line) {
                at = lineStart(text, caret.line);
            } else if (caret?.offset !== undefined && text === source) {
                at = Math.min(caret.offset, text.length);
            }
            openEditor(text, at);
            ensureCompiler(true);
        }
    });
    const runButton = button('run', () => runEdited());
    const stopButton = button('stop', () => stop?.());
    const resetButton = button('reset', () => reset());
    const linkButton = button('link', () => share());
    stopButton.disabled = true;
    const status = section.querySelector('.editor-status');

    let editor = null; // { area, gutter, list, locked, inputArea, printed, count, marks } while open
    let linkLine = null; // a link made with Link, under the status line

    // Says where the editor is: `state` (for anyone testing the page) and
    // the text of `nodes`.
    const say = (state, ...nodes) => {
        status.dataset.state = state;
        status.replaceChildren(...nodes);
        linkLine?.remove();
        linkLine = null;
    };
    const buttons = () => {
        const editing = editor !== null;
        editButton.hidden = editing;
        runButton.hidden = !editing;
        stopButton.hidden = !editing;
        resetButton.hidden = !editing && !changed;
        linkButton.hidden = !editing && !changed;
    };

    // The line numbers beside the text, the lines that the compiler has
    // something to say about marked: made again only when the number of
    // lines or the marks change.
    const number = (marks = new Map()) => {
        const count = lineCount(editor.area.value);
        if (count === editor.count && (marks === editor.marks
            || (marks.size === 0 && editor.marks.size === 0))) {
            return;
        }
        editor.count = count;
        editor.marks = marks;
        editor.area.rows = Math.max(count, 4);
        editor.gutter.replaceChildren();
        for (const { text, line, kind } of gutterRuns(count, marks)) {
            if (kind) {
                const mark = element('span', `mark ${kind.replace(' ', '-')}`, text);
                mark.dataset.line = line;
                editor.gutter.append(mark);
            } else {
                editor.gutter.append(text);
            }
        }
    };

    // Puts the caret at `at` in the text without moving the page, which
    // focusing a textarea and selecting in it may otherwise do.
    const placeCaret = (at) => {
        const { scrollX, scrollY } = window;
        editor.area.focus({ preventScroll: true });
        editor.area.setSelectionRange(at, at);
        window.scrollTo(scrollX, scrollY);
    };

    // The compiler's messages in full, a box of their own that the keyboard
    // can reach and scroll when they are wider than it.
    const messagesBox = (text) => {
        const box = element('pre', 'listing compiler-messages', text);
        box.tabIndex = 0;
        box.setAttribute('role', 'region');
        box.setAttribute('aria-label', `The compiler's messages about ${file}`);
        return box;
    };

    // The editor's text as it prints (editor.css): a textarea prints
    // neither whole nor wrapped beside its numbers, so paper has a copy,
    // one line to an element, brought up to date a moment after typing
    // stops and before the page prints.
    let copyTimer = null;
    const copyForPrint = () => {
        clearTimeout(copyTimer);
        if (!editor) {
            return;
        }
        const lines = editor.area.value.split('\n');
        const width = String(lines.length).length;
        editor.printed.replaceChildren(...lines.slice(0, SOURCE_LINES).map((line, n) => element('span', '',
            `${String(n + 1).padStart(width)}  ${marked(line)}`)));
    };
    window.addEventListener('beforeprint', copyForPrint);

    function openEditor(text, at = 0) {
        if (editor) {
            return;
        }
        pairing?.();
        pairing = null;
        const id = `${name}-editor`;
        const label = element('label', 'editor-label', file);
        label.htmlFor = id;
        const area = element('textarea', 'editor-text');
        area.id = id;
        area.value = text;
        area.spellcheck = false;
        area.wrap = 'off';
        area.setAttribute('autocapitalize', 'off');
        area.setAttribute('autocomplete', 'off');
        const gutter = element('pre', 'editor-gutter');
        gutter.setAttribute('aria-hidden', 'true');
        const box = element('div', 'editor-box');
        box.append(gutter, area);
        const list = element('ul', 'diagnostics');
        list.id = `${name}-diagnostics`;
        list.hidden = true;
        const locked = element('p', 'editor-locked', 'The text is locked while it compiles and '
            + 'runs: it can be changed again when the run ends.');
        locked.hidden = true;
        // What the text's control characters are, which a textarea cannot
        // show as marks: told under it, and brought up to date as it is
        // typed (see tellControls).
        const controls = element('p', 'editor-controls');
        controls.hidden = true;
        // The program's standard input, read as it was typed.
        const inputLabel = element('label', 'editor-label', 'Standard input');
        const inputArea = element('textarea', 'editor-text editor-input');
        inputArea.id = `${name}-input`;
        inputLabel.htmlFor = inputArea.id;
        inputArea.value = input;
        inputArea.rows = 3;
        inputArea.spellcheck = false;
        inputArea.wrap = 'off';
        inputArea.setAttribute('autocapitalize', 'off');
        inputArea.setAttribute('autocomplete', 'off');
        const inputBox = element('div', 'editor-box');
        inputBox.append(inputArea);
        const limits = element('p', 'editor-limits', limitsText());
        const printed = element('pre', 'listing editor-print');
        printed.setAttribute('aria-hidden', 'true');
        editor = { area, gutter, list, locked, controls, inputArea, printed, count: 0, marks: new Map() };
        // What differs from compiling the same source on a PC.
        const code = (text) => element('code', '', text);
        const note = element('p', 'editor-note');
        note.append('Unlike on a PC: ', code('long'), ' and ', code('size_t'), ' are 32 bits, '
            + 'there are no exceptions (', code('throw'), ' does not compile) and no files, and '
            + 'standard input is only what the box under the text holds.');
        area.addEventListener('input', () => {
            number();
            tellControls();
            clearTimeout(copyTimer);
            copyTimer = setTimeout(copyForPrint, 500);
        });
        fill(sourcePane, label, locked, box, controls, printed, list, inputLabel, inputBox, note, limits);
        number();
        tellControls();
        copyForPrint();
        buttons();
        placeCaret(at);
    }

    // What the editor's text holds of control characters, under it, or
    // nothing; returns what it says.
    const controlsTold = (text) => {
        const note = controlsNote(text);
        return note && `${note}; they are shown as marks in the listing after Run.`;
    };
    function tellControls() {
        const told = controlsTold(editor.area.value);
        if (editor.controls.textContent !== told) {
            editor.controls.textContent = told;
        }
        editor.controls.hidden = !told;
    }

    // Shows `text` (the edited or the lesson's source) as the page's
    // listing, with `result` as its output, paired as observed.
    function showRun(text, result, note) {
        editor = null;
        pairing?.();
        if (changed) {
            heading.textContent = `Source: your changed ${file}`;
        } else {
            heading.replaceChildren(...lessonHeading.map((node) => node.cloneNode(true)));
        }
        const statements = showSource(sourcePane, text, result.wrote);
        const lines = showOutput(outputPane, result);
        pairing = pair(section, name, statements, lines, result);
        showUnder(statements, lines, result);
        if (note) {
            outputPane.append(note);
        }
        buttons();
    }

    // While its program compiles and runs, the text cannot be changed: the
    // listing of the text run takes the editor's place when the run ends,
    // and nothing typed meanwhile is lost so.
    const lock = (on) => {
        if (editor) {
            editor.area.readOnly = on;
            editor.inputArea.readOnly = on;
            editor.locked.hidden = !on;
        }
    };

    async function runEdited() {
        // Disabled before anything is waited for, so that a double click
        // is one run.
        runButton.disabled = true;
        source = editor.area.value;
        input = editor.inputArea.value;
        caret = { offset: editor.area.selectionStart };
        lock(true);
        try {
            changed = source !== await lessonText().catch(() => null);
            await compileAndRun();
        } finally {
            lock(false);
            runButton.disabled = false;
            stopButton.disabled = true;
            stop = null;
        }
    }

    // Loads the compiler, if it is not loaded, showing how much of it has
    // come; resolves to whether it is there. The status line, which a
    // screen reader reads out, tells the start, each quarter and the end
    // (that only when `announce`), while the progress bar moves with each
    // piece.
    async function ensureCompiler(announce) {
        if (!isCompilerReady()) {
            const progress = element('progress');
            const label = element('span', '', hasCompilerStarted() ? 'Starting the compiler again…'
                : 'Loading the compiler…');
            progress.id = `${name}-progress`;
            label.id = `${name}-progress-label`;
            progress.setAttribute('aria-labelledby', label.id);
            let told = 0;
            const watch = ({ done, total }) => {
                progress.max = total;
                progress.value = done;
                const now = quarters(done, total);
                if (now !== told && !hasCompilerStarted()) {
                    told = now;
                    label.textContent = `Loading the compiler: ${QUARTERS[now]} its ${MB(total)} MB`;
                }
            };
            say(EditorState.LOADING, label, ' ', progress);
            const failed = await loadCompiler(watch);
            if (failed) {
                say(EditorState.UNAVAILABLE, problem(unavailableText(failed)));
                return false;
            }
        }
        if (announce) {
            say(EditorState.READY, 'The compiler is loaded: Run compiles and runs the source, with the text in '
                + 'the box under it as its standard input.');
        }
        return true;
    }

    async function compileAndRun() {
        const mine = ++generation;
        // Nothing of an earlier run stays to be taken for this one's.
        showDiagnostics([]);
        fill(outputPane, element('p', 'placeholder', `Not run yet: ${file} is to compile first.`));
        const long = tooLong(source, file);
        if (long) {
            say(EditorState.FAILED, `Not compiled: ${long}`);
            fill(outputPane, problem(`Not run: ${long}`));
            return;
        }
        if (!(await ensureCompiler(false))) {
            fill(outputPane, problem(status.textContent));
            return;
        }
        if (mine !== generation) {
            return;
        }
        say(EditorState.COMPILING, `Compiling ${file}…`);
        stopButton.disabled = false;
        let compiled;
        try {
            compiled = await compile(name, source, (stopper) => {
                stop = stopper;
            });
        } catch (error) {
            if (mine === generation) {
                const told = unavailableText(error);
                say(error.reason === 'time' || error.reason === 'stop' ? 'stopped' : 'unavailable',
                    problem(told));
                fill(outputPane, problem(told));
            }
            return;
        } finally {
            stop = null;
            stopButton.disabled = true;
        }
        if (mine !== generation) {
            return;
        }
        // Whether the module is the one compiled at an earlier Run of the
        // same source (for anyone testing the page, as `state` is).
        status.dataset.reused = String(Boolean(compiled.reused));
        const found = diagnosticsOf(compiled.diagnostics, file);
        showDiagnostics(found);
        if (!compiled.ok) {
            say(EditorState.FAILED, `Compiling ${file} failed: the compiler's messages are under the `
                + 'editor, and in full in place of the output.');
            const messages = messagesBox(compiled.diagnostics);
            fill(outputPane, problem(`Not run: ${file} did not compile.`), messages);
            (editor.list.querySelector('.diagnostic') ?? messages).focus();
            return;
        }
        say(EditorState.RUNNING, `Running ${name}… ${inputTold(input, true)}`);
        const live = liveOutput();
        fill(outputPane, live.element, element('p', 'placeholder', 'Running…'));
        stopButton.disabled = false;
        const written = { 1: '', 2: '' };
        const pieces = new Pieces();
        const end = await runCompiled({
            bytes: compiled.bytes,
            ranges: compiled.ranges,
            name,
            input,
            onWrite: ({ fd, text, line }) => {
                written[fd] += text;
                if (fd === 1) {
                    pieces.add(text, line);
                    live.add(text);
                }
            },
            setStop: (stopper) => {
                stop = stopper;
            },
        });
        live.end();
        if (mine !== generation) {
            return;
        }
        // The lines of the source that wrote, which mark their statements
        // in the listing, whatever they are; a browser that gives no
        // offsets has the output statements marked alone.
        const wrote = linesThatWrote(pieces);
        const result = {
            ...runResult({
                stdout: written[1], stderr: written[2], end, pieces,
                statements: () => statementLines(splitSource(source, wrote)),
            }),
            edited: changed,
            wrote,
        };
        const notes = element('div', 'editor-notes');
        if (compiled.diagnostics) {
            notes.append(element('h4', '', 'The compiler\'s warnings'), messagesBox(compiled.diagnostics));
        }
        // The status line is what a screen reader reads out: it says why
        // the run stopped, as the output pane does.
        const ran = `${name} ran from ${changed ? 'your changed' : 'the lesson\'s'} ${file}. `
            + inputTold(input, false);
        // A program stopped for undefined behaviour stays in the editor,
        // the line where it stopped marked as a compiler's message is and
        // chosen, and its output, unpaired, beside it.
        const stoppedAt = end.stopped === 'undefined' ? diagnosticsOf(written[2], file) : [];
        if (stoppedAt.length > 0 && editor) {
            showDiagnostics([...found, ...stoppedAt]);
            showOutput(outputPane, result);
            outputPane.append(notes);
            say(EditorState.DONE, `${ran} ${result.stopped}`);
            [...editor.list.querySelectorAll('.diagnostic')].pop().focus();
            return;
        }
        showRun(source, result, notes);
        say(EditorState.DONE, result.stopped ? `${ran} ${result.stopped}` : ran);
        editButton.focus();
    }

    // Takes the editor to line `line`: the page scrolls to it, since the
    // text is as tall as its lines and scrolls nothing of its own, and its
    // number is marked as the one chosen.
    function showLine(line) {
        const { gutter } = editor;
        gutter.querySelectorAll('.chosen').forEach((node) => node.classList.remove('chosen'));
        const mark = gutter.querySelector(`[data-line="${line}"]`);
        if (!mark) {
            return;
        }
        mark.classList.add('chosen');
        const { top, bottom } = mark.getBoundingClientRect();
        if (top < 0 || bottom > window.innerHeight) {
            window.scrollBy(0, top - window.innerHeight / 3);
        }
    }

    function showDiagnostics(found) {
        if (!editor) {
            return;
        }
        const { area, list } = editor;
        const marks = new Map();
        for (const { line, kind } of found) {
            if (!marks.has(line) || kind !== 'warning') {
                marks.set(line, kind);
            }
        }
        number(marks);
        list.replaceChildren(...found.map(({ line, column, text }) => {
            const item = element('li');
            const go = element('button', 'diagnostic', text);
            go.type = 'button';
            go.addEventListener('click', () => {
                placeCaret(Math.min(lineStart(area.value, line) + column - 1, area.value.length));
                showLine(line);
            });
            item.append(go);
            return item;
        }));
        list.hidden = found.length === 0;
        const errors = found.some(({ kind }) => kind !== 'warning');
        area.setAttribute('aria-invalid', String(errors));
        if (found.length > 0) {
            area.setAttribute('aria-describedby', list.id);
        } else {
            area.removeAttribute('aria-describedby');
        }
    }

    async function reset() {
        generation += 1;
        stop?.();
        // A compile or run that Reset ended leaves Run to press again.
        runButton.disabled = false;
        stopButton.disabled = true;
        const text = await lessonText().catch((error) => {
            say(EditorState.UNAVAILABLE, problem(error.message));
            return null;
        });
        if (text === null) {
            return;
        }
        source = null;
        input = '';
        changed = false;
        if (hasLink(window.location.hash)) {
            history.replaceState(null, '', window.location.pathname + window.location.search);
        }
        showRun(text, lesson.output);
        say(EditorState.RESET, `${file} and its output are the lesson's again.`);
        editButton.focus();
    }

    async function share() {
        const text = editor ? editor.area.value : source;
        const given = editor ? editor.inputArea.value : input;
        const url = await linkTo(window.location.href, name, text, given);
        const link = element('a', 'share', url.href);
        link.href = url.href;
        let copied = false;
        try {
            await navigator.clipboard.writeText(url.href);
            copied = true;
        } catch {
            // Not allowed here: the link is shown to copy by hand.
        }
        // The link itself is under the status line, which a screen reader
        // reads out: its text is the whole address.
        const told = [copied ? 'The link to this version is copied, and shown under this line.'
            : 'The link to this version is under this line: copy it from there.'];
        if (onlyHere(url)) {
            told.push(' Pupils cannot open it: this page is opened from this computer '
                + `(${url.protocol === 'file:' ? 'a file' : url.host}), not from the web. Make the `
                + 'link in the published copy of the page, at its web address, to send it.');
        }
        say(EditorState.LINK, ...told);
        linkLine = element('p', 'editor-link');
        linkLine.append(link);
        status.after(linkLine);
    }

    buttons();
    return {
        // Opens the editor with a source that a link brought, but runs
        // nothing and loads no compiler until Run is pressed.
        openFromLink(text, linkedInput = '') {
            // A link followed while a run goes on, or with the editor
            // open, takes their place.
            generation += 1;
            stop?.();
            source = text;
            input = linkedInput;
            changed = true;
            if (editor) {
                editor.area.value = text;
                editor.inputArea.value = linkedInput;
                showDiagnostics([]);
                copyForPrint();
                tellControls();
            } else {
                openEditor(text);
            }
            const controls = controlsTold(text);
            say(EditorState.LINKED, `This is a changed version of ${file}, from the link that opened this page; `
                + `it has not run. Press Run to compile and run it.${controls && ` ${controls}`}`);
        },
    };
}
