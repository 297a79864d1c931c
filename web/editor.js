// Lets the learner change a program and run it again, in the browser:
// an Edit button in each program's section turns its listing into a text
// editor (edit-box.js); Run compiles the source with clang compiled to
// WebAssembly, in a worker, and runs the result in another
// (compiler-client.js), within a time and an output limit, with what the
// learner typed in the box under the source as its standard input, and
// shows its output as it comes; Reset brings back the lesson's own source
// and output; Link makes a link that carries the changed source
// (share-link.js). What the editor does at each step, and what it allows,
// is its state machine's (editor-machine.js), whose state the status line
// carries.
//
// Nothing of the compiler is fetched before Edit is pressed. The code
// never leaves the browser: the compiler runs in it, and a link's source
// is in the fragment, which the browser does not send to the server.

import {
    compile, compilerMissing, hasCompilerStarted, isCompilerReady, loadCompiler, quarters, runCompiled,
    tooLong, unavailableText,
} from './compiler-client.js';
import { EditBox, controlsTold, lineStart, messagesBox } from './edit-box.js';
import { EditorEvent, EditorMachine, RunStep } from './editor-machine.js';
import { CompilerFault, StopReason } from './editor-states.js';
import { words } from './messages.js';
import { statementLines, Pieces } from './observe.js';
import { element, fill, pair, problem, showOutput, showSource, showUnder } from './render.js';
import { linesThatWrote, runResult, stoppedText } from './run-program.js';
import { hasLink, linkTo, onlyHere } from './share-link.js';
import { splitSource } from './statements.js';

const MB = (bytes) => (bytes / 1e6).toFixed(0);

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
    return words('inputLines', { lines, bytes });
}

// The sentence that says what `input` the program had, or has while it
// runs (`running`).
function inputTold(input, running) {
    const summary = inputSummary(input);
    if (summary) {
        return words('inputGiven', { summary });
    }
    return words(running ? 'inputEmptyNow' : 'inputWasEmpty');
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
// the lesson's program: `lesson` is { output, unpair, loadSource }, what
// that program wrote, what takes the pairing away and what loads the
// lesson's source. Returns { openFromLink }.
export function addEditor(section, lesson) {
    const editor = new SectionEditor(section, lesson);
    return { openFromLink: (text, input) => editor.openFromLink(text, input) };
}

class SectionEditor {
    constructor(section, lesson) {
        this.section = section;
        this.lesson = lesson;
        this.name = section.dataset.program;
        this.file = `${this.name}.cpp`;
        [this.sourcePane, this.outputPane] = section.querySelectorAll('.pane');
        this.source = null; // the source last run or brought by a link, once there is one
        this.lessonSource = null;
        this.edited = false; // whether `source` is the learner's, not the lesson's
        this.input = ''; // the standard input last run or brought by a link
        this.stop = null; // ends the compile or run going on
        this.pairing = lesson.unpair; // takes away the pairing shown
        this.box = null; // the EditBox while the editor is open
        this.linkLine = null; // a link made with Link, under the status line
        // The source pane's heading as built, a link to the lesson's file,
        // which a changed source's run replaces.
        this.heading = this.sourcePane.querySelector('h3');
        this.lessonHeading = [...this.heading.childNodes].map((node) => node.cloneNode(true));
        this.status = section.querySelector('.editor-status');
        this.machine = new EditorMachine(() => this.showButtons());
        this.followCaret();
        this.makeButtons();
        window.addEventListener('beforeprint', () => this.box?.copyForPrint());
        this.showButtons();
    }

    // The lesson's source, loaded when first asked for; a load that failed
    // is tried again the next time.
    async lessonText() {
        this.lessonSource ??= await this.lesson.loadSource();
        return this.lessonSource;
    }

    // Where Edit puts the caret: { line } of the statement lit last, or
    // { offset } where it was when Run was pressed, whichever came later.
    // The page lights a pair in its own handlers, on the document, which
    // run after this section's: the lit statement is looked for after them.
    followCaret() {
        this.caret = null;
        const remember = () => setTimeout(() => {
            const lit = this.sourcePane.querySelector('.statement.lit');
            const line = Number(/^line (\d+):/.exec(lit?.getAttribute('aria-label') ?? '')?.[1]);
            if (line) {
                this.caret = { line };
            }
        });
        this.section.addEventListener('focusin', remember);
        this.section.addEventListener('pointerover', remember);
    }

    // The buttons and the status line are in the page as built
    // (write-index.mjs), so that nothing moves when they start working.
    makeButtons() {
        const button = (action, onClick) => {
            const node = this.section.querySelector(`.editor-bar [data-action="${action}"]`);
            node.addEventListener('click', onClick);
            node.disabled = false;
            return node;
        };
        this.editButton = button('edit', () => this.edit());
        this.runButton = button('run', () => this.runEdited());
        this.stopButton = button('stop', () => {
            if (this.machine.send(EditorEvent.STOP)) {
                this.stop?.();
            }
        });
        this.resetButton = button('reset', () => this.reset());
        this.linkButton = button('link', () => this.share());
    }

    // Which buttons there are, as the editor is open or not and the source
    // is the lesson's or not, and which of them work, as a run goes on.
    showButtons() {
        const open = this.box !== null;
        const { step } = this.machine;
        this.editButton.hidden = open;
        this.runButton.hidden = !open;
        this.stopButton.hidden = !open;
        this.resetButton.hidden = !open && !this.edited;
        this.linkButton.hidden = !open && !this.edited;
        this.runButton.disabled = step !== RunStep.NONE;
        this.stopButton.disabled = step !== RunStep.COMPILING && step !== RunStep.RUNNING;
    }

    // Takes `event` (of the run `ticket`, if it is one's) and, when the
    // state machine allows it, says what the status line now holds, the
    // text of `nodes`, with the state in its data-state (for anyone testing
    // the page); returns whether it was allowed.
    say(event, ticket, ...nodes) {
        if (!this.machine.send(event, ticket)) {
            return false;
        }
        this.status.dataset.state = this.machine.state;
        this.status.replaceChildren(...nodes);
        this.linkLine?.remove();
        this.linkLine = null;
        return true;
    }

    async edit() {
        if (window.location.protocol === 'file:' || await compilerMissing()) {
            const fault = window.location.protocol === 'file:' ? CompilerFault.FILE : CompilerFault.MISSING;
            this.say(EditorEvent.UNAVAILABLE, undefined, problem(unavailableText({ fault })));
            return;
        }
        const text = this.source ?? await this.lessonText().catch((error) => {
            this.say(EditorEvent.UNAVAILABLE, undefined, problem(error.message));
            return null;
        });
        if (text !== null) {
            let at = 0;
            if (this.caret?.line) {
                at = lineStart(text, this.caret.line);
            } else if (this.caret?.offset !== undefined && text === this.source) {
                at = Math.min(this.caret.offset, text.length);
            }
            this.open(text, at);
            this.ensureCompiler(true);
        }
    }

    open(text, at = 0) {
        if (this.box) {
            return;
        }
        this.pairing?.();
        this.pairing = null;
        this.box = new EditBox(this.name, text, this.input);
        fill(this.sourcePane, ...this.box.nodes());
        this.box.number();
        this.box.tellControls();
        this.box.copyForPrint();
        this.showButtons();
        this.box.placeCaret(at);
    }

    // Shows `text` (the edited or the lesson's source) as the page's
    // listing, with `result` as its output, paired as observed.
    showRun(text, result, note) {
        this.box = null;
        this.pairing?.();
        if (this.edited) {
            this.heading.textContent = words('changedSourceHeading', { file: this.file });
        } else {
            this.heading.replaceChildren(...this.lessonHeading.map((node) => node.cloneNode(true)));
        }
        const statements = showSource(this.sourcePane, text, result.wrote);
        const lines = showOutput(this.outputPane, result, this.name);
        this.pairing = pair(this.section, this.name, statements, lines, result);
        showUnder(statements, lines, result);
        if (note) {
            this.outputPane.append(note);
        }
        this.showButtons();
    }

    async runEdited() {
        // Taken before anything is waited for, so that a double click is
        // one run: the second is refused, as Run is while a run goes on.
        if (!this.machine.send(EditorEvent.RUN)) {
            return;
        }
        const { ticket } = this.machine;
        this.source = this.box.area.value;
        this.input = this.box.inputArea.value;
        this.caret = { offset: this.box.area.selectionStart };
        this.box.lock(true);
        try {
            this.edited = this.source !== await this.lessonText().catch(() => null);
            await this.compileAndRun(ticket);
        } finally {
            this.box?.lock(false);
            if (this.machine.send(EditorEvent.END, ticket)) {
                this.stop = null;
            }
        }
    }

    // Loads the compiler, if it is not loaded, showing how much of it has
    // come; resolves to whether it is there. The status line, which a
    // screen reader reads out, tells the start, each quarter and the end
    // (that only when `announce`), while the progress bar moves with each
    // piece.
    async ensureCompiler(announce) {
        if (!isCompilerReady()) {
            const progress = element('progress');
            const label = element('span', '', words(hasCompilerStarted() ? 'restartingCompiler' : 'loadingCompiler'));
            progress.id = `${this.name}-progress`;
            label.id = `${this.name}-progress-label`;
            progress.setAttribute('aria-labelledby', label.id);
            let told = 0;
            const watch = ({ done, total }) => {
                progress.max = total;
                progress.value = done;
                const now = quarters(done, total);
                if (now !== told && !hasCompilerStarted()) {
                    told = now;
                    label.textContent = words('loadingPart', { quarter: now, mb: MB(total) });
                }
            };
            this.say(EditorEvent.LOAD, undefined, label, ' ', progress);
            const failed = await loadCompiler(watch);
            if (failed) {
                this.say(EditorEvent.UNAVAILABLE, undefined, problem(unavailableText(failed)));
                return false;
            }
        }
        if (announce) {
            this.say(EditorEvent.LOADED, undefined, words('compilerLoaded'));
        }
        return true;
    }

    async compileAndRun(ticket) {
        const { file } = this;
        // Nothing of an earlier run stays to be taken for this one's.
        this.box?.showDiagnostics([]);
        fill(this.outputPane, element('p', 'placeholder', words('notRunYetCompile', { file })));
        const long = tooLong(this.source, file);
        if (long) {
            this.say(EditorEvent.REFUSE, ticket, words('notCompiled', { why: long }));
            fill(this.outputPane, problem(words('notRun', { why: long })));
            return;
        }
        if (!(await this.ensureCompiler(false))) {
            fill(this.outputPane, problem(this.status.textContent));
            return;
        }
        const compiled = await this.compileSource(ticket);
        if (compiled) {
            await this.runModule(ticket, compiled);
        }
    }

    // Compiles the source, showing the compiler's messages; resolves to
    // what the compiler made, with `found`, its messages about the source,
    // or null when there is nothing to run.
    async compileSource(ticket) {
        const { file } = this;
        if (!this.say(EditorEvent.COMPILE, ticket, words('compiling', { file }))) {
            return null;
        }
        let compiled;
        try {
            compiled = await compile(this.name, this.source, (stopper) => {
                this.stop = stopper;
            });
        } catch (error) {
            const told = unavailableText(error);
            const ended = error.fault === CompilerFault.TIME || error.fault === CompilerFault.STOP;
            if (this.say(ended ? EditorEvent.COMPILE_ENDED : EditorEvent.UNAVAILABLE, ticket, problem(told))) {
                fill(this.outputPane, problem(told));
            }
            return null;
        } finally {
            this.stop = null;
        }
        if (!this.machine.allows(EditorEvent.START, ticket)) {
            return null;
        }
        // Whether the module is the one compiled at an earlier Run of the
        // same source (for anyone testing the page, as `state` is).
        this.status.dataset.reused = String(Boolean(compiled.reused));
        const found = diagnosticsOf(compiled.diagnostics, file);
        this.box.showDiagnostics(found);
        if (!compiled.ok) {
            this.say(EditorEvent.COMPILE_FAILED, ticket, words('compileFailed', { file }));
            const messages = messagesBox(file, compiled.diagnostics);
            fill(this.outputPane, problem(words('didNotCompile', { file })), messages);
            (this.box.diagnostics()[0] ?? messages).focus();
            return null;
        }
        return { ...compiled, found };
    }

    // Runs the compiled program, its output shown as it comes, and then
    // shows how it went.
    async runModule(ticket, compiled) {
        this.say(EditorEvent.START, ticket, words('runningProgram', { name: this.name,
            input: inputTold(this.input, true) }));
        const live = liveOutput();
        fill(this.outputPane, live.element, element('p', 'placeholder', words('running')));
        const written = { 1: '', 2: '' };
        const pieces = new Pieces();
        const end = await runCompiled({
            bytes: compiled.bytes,
            ranges: compiled.ranges,
            name: this.name,
            input: this.input,
            onWrite: ({ fd, text, line }) => {
                written[fd] += text;
                if (fd === 1) {
                    pieces.add(text, line);
                    live.add(text);
                }
            },
            setStop: (stopper) => {
                this.stop = stopper;
            },
        });
        live.end();
        if (this.machine.allows(EditorEvent.RAN, ticket)) {
            this.showEnd(ticket, compiled, end, written, pieces);
        }
    }

    // Shows what the program wrote and how it ended, `end`, as the run
    // worker told it.
    showEnd(ticket, compiled, end, written, pieces) {
        const { file, source } = this;
        // The lines of the source that wrote, which mark their statements
        // in the listing, whatever they are; a browser that gives no
        // offsets has the output statements marked alone.
        const wrote = linesThatWrote(pieces);
        const result = {
            ...runResult({
                stdout: written[1], stderr: written[2], end, pieces,
                statements: () => statementLines(splitSource(source, wrote)),
            }),
            edited: this.edited,
            wrote,
        };
        const notes = element('div', 'editor-notes');
        if (compiled.diagnostics) {
            notes.append(element('h4', '', words('compilerWarnings')), messagesBox(file, compiled.diagnostics));
        }
        // The status line is what a screen reader reads out: it says why
        // the run stopped, as the output pane does.
        const ran = words('ran', { name: this.name, file, edited: this.edited, input: inputTold(this.input, false) });
        const told = end.stopped ? `${ran} ${stoppedText(end, this.name)}` : ran;
        // A program stopped for undefined behaviour stays in the editor,
        // the line where it stopped marked as a compiler's message is and
        // chosen, and its output, unpaired, beside it.
        const stoppedAt = end.stopped === StopReason.UNDEFINED ? diagnosticsOf(written[2], file) : [];
        if (stoppedAt.length > 0 && this.box) {
            this.box.showDiagnostics([...compiled.found, ...stoppedAt]);
            showOutput(this.outputPane, result, this.name);
            this.outputPane.append(notes);
            this.say(EditorEvent.RAN, ticket, told);
            this.box.diagnostics().pop().focus();
            return;
        }
        this.showRun(source, result, notes);
        this.say(EditorEvent.RAN, ticket, told);
        this.editButton.focus();
    }

    // Takes the place of a compile or run going on, which shows nothing.
    cancel() {
        const { stop } = this;
        this.machine.send(EditorEvent.CANCEL);
        stop?.();
    }

    async reset() {
        // A compile or run that Reset ended leaves Run to press again.
        this.cancel();
        const text = await this.lessonText().catch((error) => {
            this.say(EditorEvent.UNAVAILABLE, undefined, problem(error.message));
            return null;
        });
        if (text === null) {
            return;
        }
        this.source = null;
        this.input = '';
        this.edited = false;
        if (hasLink(window.location.hash)) {
            history.replaceState(null, '', window.location.pathname + window.location.search);
        }
        this.showRun(text, this.lesson.output);
        this.say(EditorEvent.RESET, undefined, words('resetDone', { file: this.file }));
        this.editButton.focus();
    }

    async share() {
        const text = this.box ? this.box.area.value : this.source;
        const given = this.box ? this.box.inputArea.value : this.input;
        const url = await linkTo(window.location.href, this.name, text, given);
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
        const told = [words(copied ? 'linkCopied' : 'linkShown')];
        if (onlyHere(url)) {
            told.push(words('linkOnlyHere', { where: url.protocol === 'file:' ? words('linkOnlyHereFile') : url.host }));
        }
        this.say(EditorEvent.LINK, undefined, ...told);
        this.linkLine = element('p', 'editor-link');
        this.linkLine.append(link);
        this.status.after(this.linkLine);
    }

    // Opens the editor with a source that a link brought, but runs nothing
    // and loads no compiler until Run is pressed. A link followed while a
    // run goes on, or with the editor open, takes their place.
    openFromLink(text, linkedInput = '') {
        this.cancel();
        this.source = text;
        this.input = linkedInput;
        this.edited = true;
        if (this.box) {
            this.box.replace(text, linkedInput);
        } else {
            this.open(text);
        }
        const controls = controlsTold(text);
        this.say(EditorEvent.LINKED, undefined, words('linkOpened', { file: this.file, controls }));
    }
}
