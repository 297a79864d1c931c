// Lets the learner change a program and run it again, in the browser:
// an Edit button in each program's section turns its listing into a text
// editor (edit-box.js); Run compiles the source with clang compiled to
// WebAssembly, in a worker, and runs the result in another, within the
// page's limits, with what the learner typed in the box under the source
// as its standard input; Reset brings back the lesson's own source and
// output; Link makes a link that carries the changed source
// (share-link.js). What the learner changes is kept in the browser
// (kept-work.js, editor-kept.js): it comes back at the next visit, Reset
// can be undone, and a link asks before it replaces it.
//
// This is the editor's view alone: what a Run does, step by step, is a
// RunSession's (run-session.js), which tells the view each step that the
// editor's state machine (editor-machine.js) allows; the status line
// carries the machine's state. The view shows each step and the outcome.
//
// Nothing of the compiler is fetched before Edit is pressed. The code
// never leaves the browser: the compiler runs in it, and a link's source
// is in the fragment, which the browser does not send to the server.

import {
    compile, compilerMissing, hasCompilerStarted, isCompilerReady, loadCompiler, prepareRun, quarters,
    runCompiled, tooLong, unavailableText,
} from './compiler-client.js';
import { EditBox, controlsTold, inBox, keptInput, lineStart, messagesBox, warningsShown } from './edit-box.js';
import { Keeper, keptNote, linkQuestion, undoLine } from './editor-kept.js';
import { EditorEvent, EditorMachine, RunStep } from './editor-machine.js';
import { CompilerFault, StopReason } from './editor-states.js';
import { diagnosticsOf } from './diagnostics.js';
import { checkingClient } from './exercise-runs.js';
import { SectionExercises } from './exercise-view.js';
import { words } from './messages.js';
import { element, fill, liveOutput, pair, problem, scrollStop, showOutput, showSource, showUnder } from './render.js';
import { linkOver } from './kept-work.js';
import { Outcome, RunSession } from './run-session.js';
import { linesThatWrote, runResult, shortName, stoppedText } from './run-program.js';
import { hasLink, linkRefusal, linkTo } from './share-link.js';
import { copyText, linkView, onlyHereWords } from './share-view.js';
import { StandardControl } from './standard-control.js';
import { DEFAULT_STANDARD, standardOf } from './standards.js';
import { splitSource, statementLines } from './statements.js';

const MB = (bytes) => (bytes / 1e6).toFixed(0);

// What a RunSession asks of the compiler and the run worker.
const client = { compile, isCompilerReady, loadCompiler, prepareRun, runCompiled, tooLong };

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

// Adds the editor to a program's section, which the page has shown with
// the lesson's program: `lesson` is { output, unpair, loadSource }, what
// that program wrote, what takes the pairing away and what loads the
// lesson's source; `kept` the program's work kept in the browser (a
// KeptProgram of kept-work.js). Returns { openFromLink, lessonText,
// setExercise, worksheetItem }, the last two those of its exercises
// (exercise-view.js).
export function addEditor(section, lesson, kept) {
    const editor = new SectionEditor(section, lesson, kept);
    return {
        openFromLink: (text, input, standard) => editor.openFromLink(text, input, standard),
        lessonText: () => editor.lessonText(),
        setExercise: (exercise) => editor.exercises.set(exercise),
        worksheetItem: () => editor.exercises.worksheetItem(),
    };
}

class SectionEditor {
    constructor(section, lesson, kept) {
        this.section = section;
        this.lesson = lesson;
        this.kept = kept;
        this.name = section.dataset.program;
        this.file = `${this.name}.cpp`;
        [this.sourcePane, this.outputPane] = section.querySelectorAll('.pane');
        this.source = null; // the source last run or brought by a link, once there is one
        this.lessonSource = null;
        this.edited = false; // whether `source` is the learner's, not the lesson's
        this.input = ''; // the standard input last run or brought by a link
        this.broughtInput = null; // the standard input as a link brought it
        this.standard = DEFAULT_STANDARD; // the C++ standard last run in or brought by a link
        this.brought = null; // the source and input as the last link brought them
        this.question = null; // a link's question, while it waits for its answer
        this.undo = null; // the line that brings back what Reset or a link replaced
        this.keeper = new Keeper(() => this.keepWork());
        this.pairing = lesson.unpair; // takes away the pairing shown
        this.box = null; // the EditBox while the editor is open
        this.linkLine = null; // a link made with Link, under the status line
        this.live = null; // the output as it comes, while the program runs
        // The source pane's heading as built, a link to the lesson's file,
        // which a changed source's run replaces.
        this.heading = this.sourcePane.querySelector('h3');
        this.lessonHeading = [...this.heading.childNodes].map((node) => node.cloneNode(true));
        this.named = false; // whether the heading names the source as changed
        this.status = section.querySelector('.editor-status');
        this.machine = new EditorMachine(() => this.showButtons());
        // An exercise's Run runs the program with each of its inputs too.
        this.exercises = new SectionExercises(this);
        this.session = new RunSession({ name: this.name, client: checkingClient(client, () => this.exercises.checker()),
            machine: this.machine, onStep: (event, values) => this.showStep(event, values) });
        this.followCaret();
        this.makeButtons();
        window.addEventListener('beforeprint', () => this.box?.copyForPrint());
        this.showButtons();
        this.restore();
    }

    // What the editor holds: the text and input in the box while it is
    // open, else the source and input last run or brought, or null for
    // the lesson's.
    work() {
        const std = this.standardChosen();
        if (this.box) {
            return { source: this.box.area.value, input: keptInput(this.box.inputArea.value, this.broughtInput), std };
        }
        return this.source === null ? null : { source: this.source, input: this.input, std };
    }

    // Keeps what the editor holds in the browser, now.
    keepWork() {
        this.keeper.cancel();
        this.kept.keep(this.work(), this.lessonSource, this.brought);
    }

    // The work kept in the browser from an earlier visit, which Edit opens.
    restore() {
        const work = this.kept.read();
        if (!work) {
            return;
        }
        this.source = work.source;
        this.input = work.input;
        this.broughtInput = work.input;
        this.chooseStandard(work.std);
        this.brought = work.brought ? { source: work.source, input: work.input } : null;
        this.edited = true;
        this.showButtons();
        this.say(EditorEvent.KEPT, words('keptBack', { file: this.file }));
    }

    // Puts `work` in the editor, opening it if it is closed, unrun.
    putWork({ source, input, std = this.standardChosen() }) {
        this.chooseStandard(std);
        this.machine.send(EditorEvent.CANCEL);
        this.session.stop();
        this.dropQuestion();
        this.source = source;
        this.input = input;
        this.broughtInput = input;
        this.edited = true;
        if (this.box) {
            this.box.replace(source, input);
        } else {
            this.open(source);
        }
    }

    // Offers, under the status line, to bring back the work that Reset or
    // a link replaced, with the words of `key`.
    offerUndo(key) {
        this.undo?.remove();
        this.undo = undoLine(words(key, { file: this.file }), () => {
            const work = this.kept.undo(this.lessonSource);
            this.dropUndo();
            if (work) {
                this.brought = null;
                this.putWork(work);
                this.say(EditorEvent.KEPT, words('keptBroughtBack', { file: this.file }));
                this.box.placeCaret(0);
            }
        });
        this.status.after(this.undo);
        this.status.append(' ', words('undoOffered'));
    }

    // Takes the offer to bring back replaced work away, with the work: the
    // learner has changed the text since.
    dropUndo() {
        this.undo?.remove();
        this.undo = null;
        this.kept.dropUndo();
    }

    // Takes a link's question away, unanswered: what it asked about has
    // been replaced.
    dropQuestion() {
        this.question?.remove();
        this.question = null;
    }

    // Forgets what the browser keeps of this page's programs.
    forgetKept() {
        this.keeper.cancel();
        this.kept.forgetAll();
        this.tell(words('keptForgotten'));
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
        this.standardControl = new StandardControl(this.runButton, this.name);
        this.stopButton = button('stop', () => {
            if (this.machine.send(EditorEvent.STOP)) {
                this.session.stop();
            }
        });
        this.resetButton = button('reset', () => this.reset());
        this.linkButton = button('link', () => this.share());
    }

    // Which buttons there are, as the editor is open or not and the source
    // is the lesson's or not, and which of them work, as a run goes on.
    showButtons() {
        const focused = document.activeElement;
        const open = this.box !== null;
        const { step } = this.machine;
        this.editButton.hidden = open;
        this.runButton.hidden = !open;
        this.standardControl.hidden = !open;
        this.stopButton.hidden = !open;
        this.resetButton.hidden = !open && !this.edited;
        this.linkButton.hidden = !open && !this.edited;
        this.runButton.disabled = step !== RunStep.NONE;
        this.stopButton.disabled = step === RunStep.NONE;
        this.keepFocus(focused);
    }

    // A button that had the focus and is now disabled or hidden would
    // leave it on the page's body: Run pressed from the keyboard hands it
    // to Stop, and Stop, once the run has ended, to Run.
    keepFocus(focused) {
        const buttons = [this.stopButton, this.runButton, this.editButton, this.resetButton, this.linkButton];
        const usable = (node) => !node.disabled && !node.hidden;
        if (buttons.includes(focused) && !usable(focused)) {
            buttons.find((node) => node !== focused && usable(node))?.focus();
        }
    }

    // Says what the status line now holds, the text of `nodes`, with the
    // machine's state in its data-state (for anyone testing the page).
    tell(...nodes) {
        this.progress?.bar.remove();
        this.status.dataset.state = this.machine.state;
        this.status.replaceChildren(...nodes);
        this.linkLine?.remove();
        this.linkLine = null;
    }

    // Takes `event`, when the state machine allows it, and tells `nodes`;
    // returns whether it was allowed.
    say(event, ...nodes) {
        if (!this.machine.send(event)) {
            return false;
        }
        this.tell(...nodes);
        return true;
    }

    // Shows a step of the run (or of the compiler's load) that the session
    // tells of.
    showStep(event, values) {
        const show = STEPS[event];
        if (!show) {
            throw new Error(`the editor shows no step ${JSON.stringify(event)}`);
        }
        show(this, values);
    }

    async edit() {
        if (window.location.protocol === 'file:' || await compilerMissing()) {
            const fault = window.location.protocol === 'file:' ? CompilerFault.FILE : CompilerFault.MISSING;
            this.say(EditorEvent.UNAVAILABLE, problem(unavailableText({ fault })));
            return;
        }
        const text = this.source ?? await this.lessonText().catch((error) => {
            this.say(EditorEvent.UNAVAILABLE, problem(error.message));
            return null;
        });
        if (text !== null) {
            this.open(text, this.caretIn(text));
            this.session.prepare();
        }
    }

    // Where the caret goes in `text` when the editor opens.
    caretIn(text) {
        if (this.caret?.line) {
            return lineStart(text, this.caret.line);
        }
        if (this.caret?.offset !== undefined && text === this.source) {
            return Math.min(this.caret.offset, text.length);
        }
        return 0;
    }

    open(text, at = 0) {
        if (this.box) {
            return;
        }
        this.pairing?.();
        this.pairing = null;
        this.box = new EditBox(this.name, text, this.input, {
            run: () => this.runEdited(),
            typed: () => this.nameAsChanged(),
        });
        const kept = keptNote(() => this.forgetKept());
        this.kept.whenRefused(kept.refused);
        this.keeper.watch([this.box.area, this.box.inputArea], () => this.dropUndo());
        fill(this.sourcePane, ...this.box.nodes(), kept.note);
        this.nameAsChanged();
        this.box.number();
        this.box.tellControls();
        this.box.copyForPrint();
        this.showButtons();
        this.box.placeCaret(at);
        this.exercises.opened();
        // At hand for Link, whose link leaves out what the lesson's source has.
        this.lessonText().catch(() => null);
    }

    // Compiles in the C++ standard that `std` names (standards.js), or in
    // the default one, and shows it chosen.
    chooseStandard(std) {
        this.standard = standardOf(std);
        this.standardControl.standard = this.standard;
    }

    // The C++ standard that Run would compile in: the one chosen while
    // the editor is open, else the one last run in or brought by a link.
    standardChosen() {
        return this.box ? this.standardControl.standard : this.standard;
    }

    // Names the source, in its heading and, while the editor is open, the
    // text's label, as the learner's changed program once it is not the
    // lesson's (as far as the page knows the lesson's yet), or as the
    // lesson's file, its heading a link to it.
    nameAsChanged() {
        const changed = this.box && this.lessonSource !== null ? this.box.area.value !== this.lessonSource
            : this.edited;
        // A box just opened is named, whatever the heading was.
        this.box?.named(changed);
        if (changed === this.named) {
            return;
        }
        this.named = changed;
        if (changed) {
            this.heading.textContent = words('changedSourceHeading', { file: this.file });
        } else {
            this.heading.replaceChildren(...this.lessonHeading.map((node) => node.cloneNode(true)));
        }
    }

    // Shows `text` (the edited or the lesson's source) as the page's
    // listing, with `result` as its output, paired as observed.
    showRun(text, result, note) {
        this.box = null;
        this.pairing?.();
        this.nameAsChanged();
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
        this.input = keptInput(this.box.inputArea.value, this.broughtInput);
        this.standard = this.standardControl.standard;
        this.caret = { offset: this.box.area.selectionStart };
        this.box.lock(true);
        try {
            this.edited = this.source !== await this.lessonText().catch(() => null);
            this.keepWork();
            fill(this.outputPane, element('p', 'placeholder', words('notRunYetCompile', { file: this.file })));
            this.box.showDiagnostics([]);
            this.showOutcome(await this.session.run({ source: this.source, input: this.input, ticket,
                standard: this.standard }));
        } finally {
            this.box?.lock(false);
            this.machine.send(EditorEvent.END, ticket);
        }
    }

    // Shows how a Run went, the session's outcome.
    showOutcome(outcome) {
        const show = OUTCOMES[outcome.kind];
        show?.(this, outcome);
        this.exercises.showOutcome(outcome);
    }

    // Shows what the program wrote and how it ended, as the session's
    // outcome of kind RAN has it.
    showEnd({ compiled, found, end, stdout, stderr, writes }) {
        const { file, source } = this;
        // The lines of the source that wrote, which mark their statements
        // in the listing, whatever they are; a browser that gives no
        // offsets has the output statements marked alone.
        const wrote = linesThatWrote(writes);
        const result = {
            ...runResult({ stdout, stderr, end, writes,
                statements: () => statementLines(splitSource(source, wrote)) }),
            edited: this.edited,
            wrote,
        };
        const notes = element('div', 'editor-notes');
        notes.append(...warningsShown(file, compiled.diagnostics, found));
        // The status line is what a screen reader reads out: it says why
        // the run stopped, as the output pane does; of a program refused
        // before it ran, that alone.
        const ran = words('ran', { name: this.name, file, edited: this.edited, input: inputTold(this.input, false) });
        const stopped = end.stopped && stoppedText(end, this.name);
        this.tell(end.stopped === StopReason.REFUSED ? stopped : [ran, stopped].filter(Boolean).join(' '));
        // A program stopped for undefined behaviour stays in the editor,
        // the line where it stopped marked as a compiler's message is and
        // chosen, and its output, unpaired, beside it.
        const stoppedAt = end.stopped === StopReason.UNDEFINED && this.box ? diagnosticsOf(stderr, file) : [];
        if (stoppedAt.length > 0) {
            this.box.showDiagnostics([...found, ...stoppedAt]);
            showOutput(this.outputPane, result, this.name);
            this.outputPane.append(notes);
            // The runtime error, the one error, is listed first, and its
            // line is brought into sight and marked as chosen.
            this.box.diagnostics()[0].focus();
            this.box.showLine(stoppedAt[0].line);
            return;
        }
        this.showRun(source, result, notes);
        this.editButton.focus();
    }

    async reset() {
        // A compile or run that Reset ended leaves Run to press again.
        this.machine.send(EditorEvent.CANCEL);
        this.session.stop();
        const text = await this.lessonText().catch((error) => {
            this.say(EditorEvent.UNAVAILABLE, problem(error.message));
            return null;
        });
        if (text === null) {
            return;
        }
        const replaced = this.kept.replace(this.work(), text);
        this.dropQuestion();
        this.source = null;
        this.input = '';
        this.broughtInput = null;
        this.chooseStandard(DEFAULT_STANDARD);
        this.brought = null;
        this.edited = false;
        this.exercises.set(null);
        if (hasLink(window.location.hash)) {
            history.replaceState(null, '', window.location.pathname + window.location.search);
        }
        this.showRun(text, this.lesson.output);
        this.keepWork();
        this.say(EditorEvent.RESET, words('resetDone', { file: this.file }));
        if (replaced) {
            this.offerUndo('undoReset');
        } else {
            this.dropUndo();
        }
        this.editButton.focus();
    }

    // Makes the link and copies it within the click, which nothing before
    // the copy awaits (see share-view.js).
    async share() {
        const source = this.box ? this.box.area.value : this.source;
        const input = this.box ? keptInput(this.box.inputArea.value, this.broughtInput) : this.input;
        if (linkRefusal({ source, input })) {
            this.say(EditorEvent.LINK, problem(words('linkRefusedTooLarge')));
            return;
        }
        this.keepWork();
        const url = linkTo(window.location.href, { program: this.name, source, input, std: this.standardChosen() },
            this.lessonSource);
        const copied = await copyText(url.href);
        // The link itself is under the status line, which a screen reader
        // reads out: its text is the whole address.
        const told = [words(copied ? 'linkCopied' : 'linkShown')];
        const onlyHereTold = onlyHereWords(url);
        if (onlyHereTold) {
            told.push(onlyHereTold);
        }
        this.say(EditorEvent.LINK, ...told);
        this.status.dataset.copied = String(copied);
        this.linkLine = linkView(url);
        this.status.after(this.linkLine);
    }

    // Opens the editor with a source that a link brought, in the C++
    // standard that it names, but runs nothing and loads no compiler until
    // Run is pressed. A link followed while a run goes on, or with the
    // editor open, takes their place; but over changes of the learner's,
    // which it would replace, it asks first.
    async openFromLink(text, linkedInput = '', standard = DEFAULT_STANDARD) {
        const link = { source: inBox(text), input: linkedInput };
        const lesson = await this.lessonText().catch(() => null);
        this.dropQuestion();
        if (linkOver(this.work(), link, { lesson, brought: this.brought }) === 'ask') {
            this.ask(text, linkedInput, standard);
        } else {
            this.openLink(text, linkedInput, standard);
        }
    }

    // Asks, under the status line, whether the link's version of the
    // source is to replace the learner's changes, which stay until the
    // learner answers.
    ask(text, linkedInput, standard) {
        const answer = (then) => () => {
            this.dropQuestion();
            then();
            this.box.area.focus({ preventScroll: true });
        };
        this.question = linkQuestion(this.name, {
            keep: answer(() => {
                this.open(this.source);
                this.say(EditorEvent.KEPT, words('askKept', { file: this.file }));
            }),
            open: answer(() => {
                const work = this.work();
                this.dropUndo();
                const replaced = this.kept.replace(work, this.lessonSource);
                this.openLink(text, linkedInput, standard);
                if (replaced) {
                    this.offerUndo('undoLink');
                }
            }),
        });
        this.say(EditorEvent.ASK, words('askLink', { file: this.file }));
        this.status.after(this.question);
        this.question.querySelector('button').focus();
    }

    // Puts the link's source and input in the editor, and its standard.
    openLink(text, linkedInput, standard = DEFAULT_STANDARD) {
        this.putWork({ source: inBox(text), input: linkedInput, std: standard });
        // Whether the link's source is the lesson's is known once that is
        // loaded, which loads nothing of the compiler.
        this.nameAsChanged();
        this.lessonText().then(() => this.nameAsChanged(), () => {});
        this.brought = this.work();
        this.keepWork();
        const returns = (text.match(/\r/g) ?? []).length;
        const inputReturns = (linkedInput.match(/\r/g) ?? []).length;
        // A standard that this page does not know (a later page's) is
        // told, as the default that the source is compiled in instead.
        const unknown = this.standard === standard ? ''
            : ` ${words('linkStandardUnknown', { asked: shortName(String(standard)), standard: this.standard })}`;
        this.say(EditorEvent.LINKED, words('linkOpened', { file: this.file, controls: controlsTold(this.source),
            returns, inputReturns }) + unknown);
    }
}

// What the view shows of each step of a run, by its event (or, for what
// the machine does not track, by the name that run-session.js gives).
const STEPS = {
    [EditorEvent.LOAD]: (view, { progress }) => {
        const bar = element('progress');
        const label = element('span', '', words(hasCompilerStarted() ? 'restartingCompiler'
            : 'loadingCompiler'));
        bar.id = `${view.name}-progress`;
        label.id = `${view.name}-progress-label`;
        bar.setAttribute('aria-labelledby', label.id);
        // The bar is under the status line, not in it: a screen reader
        // reads out the line's words, and the bar's every change would be
        // one more change of the live region. Telling takes away the bar
        // of a load before, which a load begun again leaves.
        bar.className = 'editor-progress';
        view.tell(label);
        view.progress = { bar, label, told: 0 };
        STEPS.progress(view, { progress });
        view.status.after(bar);
    },
    // The status line, which a screen reader reads out, tells each quarter
    // of the download, while the progress bar moves with each piece.
    progress: (view, { progress: { done, total } }) => {
        const { bar, label } = view.progress ?? {};
        if (!bar || total === 0) {
            return;
        }
        bar.max = total;
        bar.value = done;
        const now = quarters(done, total);
        if (now !== view.progress.told && !hasCompilerStarted()) {
            view.progress.told = now;
            label.textContent = words('loadingPart', { quarter: now, mb: MB(total) });
        }
    },
    [EditorEvent.LOADED]: (view) => view.tell(words('compilerLoaded')),
    [EditorEvent.UNAVAILABLE]: (view, { fault }) => view.tell(problem(unavailableText(fault))),
    [EditorEvent.REFUSE]: (view, { why }) => view.tell(words('notCompiled', { why })),
    [EditorEvent.COMPILE]: (view) => view.tell(words('compiling', { file: view.file })),
    compiling: (view) => view.tell(words('compiling', { file: view.file })),
    starting: (view) => view.tell(words('restartingCompiler')),
    waiting: (view, { behind }) => view.tell(words('waitingForCompiler', { file: view.file,
        other: `${behind}.cpp` })),
    [EditorEvent.COMPILE_FAILED]: (view, { compiled, fault }) => {
        if (fault) {
            view.tell(problem(unavailableText(fault)));
            return;
        }
        view.status.dataset.reused = String(Boolean(compiled.reused));
        view.tell(words('compileFailed', { file: view.file }));
    },
    [EditorEvent.COMPILE_ENDED]: (view, { fault }) => view.tell(problem(unavailableText(fault))),
    [EditorEvent.START]: (view, { reused }) => {
        // Whether the module is the one compiled at an earlier Run of the
        // same source (for anyone testing the page, as `state` is).
        view.status.dataset.reused = String(reused);
        view.tell(words('runningProgram', { name: view.name, input: inputTold(view.input, true) }));
        view.live = liveOutput();
        scrollStop(view.live.element, words('outputNamed', { name: view.name }));
        fill(view.outputPane, view.live.element, element('p', 'placeholder', words('running')));
    },
    write: (view, { fd, text }) => {
        if (fd === 1) {
            view.live?.add(text);
        }
    },
    [EditorEvent.RAN]: (view) => {
        view.live?.end();
        view.live = null;
    },
};

// What the view shows of each outcome of a Run (run-session.js), once the
// status line has told it.
const OUTCOMES = {
    [Outcome.REFUSED]: (view, { why, fault }) => fill(view.outputPane,
        problem(why ? words('notRun', { why }) : unavailableText(fault))),
    [Outcome.UNAVAILABLE]: (view) => fill(view.outputPane, problem(view.status.textContent)),
    [Outcome.COMPILE_ENDED]: (view) => fill(view.outputPane, problem(view.status.textContent)),
    [Outcome.COMPILE_FAILED]: (view, { compiled, found }) => {
        view.box.showDiagnostics(found);
        // A source without main is a link error, as natively, in the
        // linker's form.
        const told = compiled.noMain ? `${compiled.diagnostics}${words('noMain', { file: view.file })}\n`
            : compiled.diagnostics;
        const messages = messagesBox(view.file, told, found);
        fill(view.outputPane, problem(words('didNotCompile', { file: view.file })), ...messages);
        (view.box.diagnostics()[0] ?? messages[0]).focus();
    },
    [Outcome.RAN]: (view, outcome) => {
        view.box?.showDiagnostics(outcome.found);
        view.showEnd(outcome);
    },
};
