// Lets the learner change a program and run it again, in the browser:
// an Edit button in each program's section turns its listing into a text
// editor; Run compiles the source with clang compiled to WebAssembly, in
// a worker (compile-worker.js), and runs the result in another
// (run-worker.js), within a time and an output limit; Reset brings back
// the lesson's own source and output. A link can carry a changed source
// in its fragment, #edit=PROGRAM:TEXT, the text deflated and in base64url.
//
// Nothing of the compiler is fetched before Edit is pressed. The code
// never leaves the browser: the compiler runs in it, and a link's source
// is in the fragment, which the browser does not send to the server.

import { splitSource } from './statements.js';
import { statementLines, Pieces, writers } from './observe.js';

const TIME_LIMIT_MS = 5000;
const OUTPUT_LIMIT = 64 * 1024;
const LINK_PREFIX = '#edit=';

const MB = (bytes) => (bytes / 1e6).toFixed(0);

// The one compiler of the page, shared by the sections: a worker, started
// when first asked for, and a promise that is settled when it has loaded
// or failed, with null or { reason, message }.
let compiler = null;
let compilerLoaded = null;
const progressWatchers = new Set();
let compileId = 0;
const compileWaiters = new Map();

function loadCompiler() {
    if (compilerLoaded) {
        return compilerLoaded;
    }
    // A page opened from a file, as the one-file lesson is, has no site
    // beside it to load the compiler from.
    if (window.location.protocol === 'file:') {
        compilerLoaded = Promise.resolve({ reason: 'missing', message: 'a page opened from a file' });
        return compilerLoaded;
    }
    compilerLoaded = new Promise((resolve) => {
        try {
            compiler = new Worker(new URL('./compile-worker.js', import.meta.url), { type: 'module' });
        } catch (error) {
            resolve({ reason: 'download', message: error.message });
            return;
        }
        compiler.onmessage = ({ data }) => {
            if (data.progress) {
                progressWatchers.forEach((watch) => watch(data.progress));
            } else if (data.ready) {
                resolve(null);
            } else if (data.compiled) {
                compileWaiters.get(data.compiled.id)?.resolve(data.compiled);
                compileWaiters.delete(data.compiled.id);
            } else if (data.failed) {
                if (data.failed.id !== undefined) {
                    compileWaiters.get(data.failed.id)?.reject(data.failed);
                    compileWaiters.delete(data.failed.id);
                } else {
                    resolve(data.failed);
                }
            }
        };
        compiler.onerror = (event) => {
            event.preventDefault();
            const failed = { reason: 'download', message: event.message || 'the compiler did not start' };
            resolve(failed);
            compileWaiters.forEach((waiter) => waiter.reject(failed));
            compileWaiters.clear();
        };
        compiler.postMessage({ load: true });
    });
    // A compiler that failed to load may load another time: the next Run
    // tries again, unless the site has none.
    compilerLoaded.then((failed) => {
        if (failed && failed.reason !== 'missing') {
            compiler?.terminate();
            compiler = null;
            compilerLoaded = null;
        }
    });
    return compilerLoaded;
}

// Whether the site was built without the compiler, asked once, when Edit
// is first pressed: then the lesson stays as it is, without an editor.
let missing = null;
function compilerMissing() {
    missing ??= fetch('compiler/manifest.json', { method: 'HEAD' })
        .then((response) => response.status === 404, () => false);
    return missing;
}

function compile(name, source) {
    const id = ++compileId;
    return new Promise((resolve, reject) => {
        compileWaiters.set(id, { resolve, reject });
        compiler.postMessage({ compile: { id, name, source } });
    });
}

// What the learner is told when the compiler cannot be had.
function unavailable({ reason, message }) {
    switch (reason) {
    case 'missing':
        return window.location.protocol === 'file:'
            ? 'Editing is not available in a page opened from a file, as the one-file lesson '
                + 'is: the compiler comes with the lesson\'s web site. The lesson itself works as before.'
            : 'Editing is not available in this copy of the page: it was built without '
                + 'the compiler. The lesson itself works as before.';
    case 'memory':
        return 'The browser ran out of memory for the compiler. Close other tabs and try '
            + 'again; the lesson itself works as before.';
    case 'crash':
        return `The compiler stopped with an error of its own (${message}). The lesson itself `
            + 'works as before; press Run to try again.';
    default:
        return `The compiler could not be loaded: ${message.replace(/\.$/, '')}. The lesson itself works as `
            + 'before. Press Run to try again; if it fails again, the web host may be at fault, '
            + 'with the site\'s compiler folder incomplete or damaged there: whoever looks after '
            + 'the site can check it as its HOSTING.md says.';
    }
}

// Runs the module `bytes` in a worker of its own, which is ended when the
// time limit is up or `stop` is called. Calls onWrite(write) for each
// write as it comes; resolves to { status } or { stopped, message }.
function runInWorker({ bytes, ranges, name, onWrite, setStop }) {
    return new Promise((resolve) => {
        const worker = new Worker(new URL('./run-worker.js', import.meta.url), { type: 'module' });
        const finish = (end) => {
            clearTimeout(timer);
            worker.terminate();
            resolve(end);
        };
        const timer = setTimeout(() => finish({ stopped: 'time' }), TIME_LIMIT_MS);
        setStop(() => finish({ stopped: 'stop' }));
        worker.onmessage = ({ data }) => {
            data.writes?.forEach(onWrite);
            if (data.end) {
                finish(data.end);
            }
        };
        worker.onerror = (event) => {
            event.preventDefault();
            finish({ stopped: 'error', message: event.message });
        };
        worker.postMessage({ bytes, ranges, name, outputLimit: OUTPUT_LIMIT }, [bytes.buffer]);
    });
}

// What a program did that made the engine stop it (a trap), told in plain
// words: each engine names it in its own (Chromium's, Firefox's and
// WebKit's are all matched here), and the page keeps those in brackets
// after its own sentence. brokenRule gives null for any other message.
const BROKEN_RULES = [
    [/divi(de|sion) by zero/i, 'divided by zero'],
    [/divide result unrepresentable|integer overflow|unrepresentable in integer|conversion to integer|trunc/i,
        'made an integer too large for its type, as the smallest int divided by -1 does, or a '
        + 'floating-point value too large for the integer it was turned into'],
    [/unreachable/i, 'aborted: std::abort, a failed assert or a raised signal end a program so here'],
    [/call stack|too much recursion|stack size|stack overflow/i,
        'ran out of stack, as endless recursion does'],
    [/signature mismatch|null function|indirect call|call_indirect|table index/i,
        'called a function through a pointer that does not point to a function of its type'],
    [/out of bounds/i, 'used memory that is not its own: an index past the end of an array, a '
        + 'bad pointer, or a recursion too deep for its stack'],
];

export function brokenRule(message) {
    return BROKEN_RULES.find(([words]) => words.test(message ?? ''))?.[1] ?? null;
}

// Why a program stopped, said as the status of its run.
function stoppedText({ stopped, message }) {
    const plain = brokenRule(message);
    switch (stopped) {
    case 'time': return `Stopped: it ran for ${TIME_LIMIT_MS / 1000} s, the page's time limit.`;
    case 'stop': return 'Stopped with the Stop button.';
    case 'output': return `Stopped: it wrote ${OUTPUT_LIMIT / 1024} KiB, the page's output limit; `
        + 'the output shown ends there.';
    case 'signal': return `Stopped: the program raised ${message}.`;
    case 'trap':
    case 'stack':
        return `Stopped: it ${plain ?? 'did something that a program may not do in the browser'} (${message}).`;
    default: return plain ? `Stopped: it ${plain} (${message}).` : `Stopped: ${message}.`;
    }
}

// Whether the page is opened in a way that only this machine can open
// it too: from a file, or from a loopback address (localhost, any name
// under .localhost, 127.0.0.0/8 or [::1], as URL writes them). A link
// made there is of no use to anyone else.
function onlyHere({ protocol, hostname }) {
    return protocol === 'file:' || hostname === 'localhost' || hostname.endsWith('.localhost')
        || /^127\.\d+\.\d+\.\d+$/.test(hostname) || hostname === '[::1]'
        || /^\[::ffff:7f[0-9a-f]{2}:[0-9a-f]{1,4}\]$/.test(hostname);
}

// A source's text for a link: UTF-8, deflated, in base64url.
async function packSource(source) {
    const stream = new Blob([source]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
    let binary = '';
    bytes.forEach((byte) => {
        binary += String.fromCharCode(byte);
    });
    return btoa(binary).replaceAll('+', '-').replaceAll('/', '_').replace(/=+$/, '');
}

async function unpackSource(text) {
    const binary = atob(text.replaceAll('-', '+').replaceAll('_', '/'));
    const bytes = Uint8Array.from(binary, (char) => char.charCodeAt(0));
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    return new TextDecoder('utf-8', { fatal: true }).decode(await new Response(stream).arrayBuffer());
}

// The compiler's messages about `file`, each { line, column, kind, text }.
function diagnosticsOf(text, file) {
    const found = [];
    const pattern = /^(.*?):(\d+):(\d+): (error|warning|fatal error): (.*)$/gm;
    for (const [whole, where, line, column, kind] of text.matchAll(pattern)) {
        if (where.endsWith(file)) {
            found.push({ line: Number(line), column: Number(column), kind, text: whole });
        }
    }
    return found;
}

// Adds the editor to a program's section, which the page has shown with
// `page` { element, fill, problem, showSource, showOutput, pair, showUnder },
// its own ways of showing a source, an output and their pairing, and
// `lesson` { output, unpair, loadSource }: what the lesson's program wrote,
// what takes the pairing away and what loads the lesson's source.
export function addEditor(section, page, lesson) {
    const { element, problem } = page;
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
    let stop = null; // ends the run going on
    // Counts the runs and resets: a run that a Reset overtook shows nothing.
    let generation = 0;
    let pairing = lesson.unpair; // takes away the pairing shown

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
            say('unavailable', problem(unavailable({ reason: 'missing' })));
            return;
        }
        const text = source ?? await lessonText().catch((error) => {
            say('unavailable', problem(error.message));
            return null;
        });
        if (text !== null) {
            openEditor(text);
            ensureCompiler();
        }
    });
    const runButton = button('run', () => runEdited());
    const stopButton = button('stop', () => stop?.());
    const resetButton = button('reset', () => reset());
    const linkButton = button('link', () => share());
    stopButton.disabled = true;
    const status = section.querySelector('.editor-status');

    let editor = null; // { area, gutter, list } while the editor is open

    // Says where the editor is: `state` (for anyone testing the page) and
    // the text of `nodes`.
    const say = (state, ...nodes) => {
        status.dataset.state = state;
        status.replaceChildren(...nodes);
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
    // something to say about marked.
    const number = (marks = new Map()) => {
        const count = editor.area.value.split('\n').length;
        editor.area.rows = Math.max(count, 4);
        editor.gutter.replaceChildren(...Array.from({ length: count }, (unused, n) => {
            const kind = marks.get(n + 1);
            const mark = element('span', kind ? `mark ${kind.replace(' ', '-')}` : '', `${n + 1}`);
            return [mark, '\n'];
        }).flat());
    };

    function openEditor(text) {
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
        editor = { area, gutter, list };
        area.addEventListener('input', () => {
            number();
        });
        page.fill(sourcePane, label, box, list);
        number();
        buttons();
        area.focus();
    }

    // Shows `text` (the edited or the lesson's source) as the page's
    // listing, with `result` as its output, paired as observed.
    function showRun(text, result, note) {
        editor = null;
        pairing?.();
        const statements = page.showSource(sourcePane, text);
        const lines = page.showOutput(outputPane, result);
        pairing = page.pair(section, name, statements, lines, result);
        page.showUnder(statements, lines, result);
        if (note) {
            outputPane.append(note);
        }
        buttons();
    }

    async function runEdited() {
        source = editor.area.value;
        changed = source !== await lessonText().catch(() => null);
        runButton.disabled = true;
        try {
            await compileAndRun();
        } finally {
            runButton.disabled = false;
            stopButton.disabled = true;
            stop = null;
        }
    }

    // Loads the compiler, if it is not loaded, showing how much of it has
    // come; resolves to whether it is there.
    async function ensureCompiler() {
        const progress = element('progress');
        const label = element('span', '', 'Loading the compiler…');
        progress.id = `${name}-progress`;
        label.id = `${name}-progress-label`;
        progress.setAttribute('aria-labelledby', label.id);
        const watch = ({ done, total }) => {
            progress.max = total;
            progress.value = done;
            label.textContent = `Loading the compiler: ${MB(done)} of ${MB(total)} MB`;
        };
        progressWatchers.add(watch);
        say('loading', label, ' ', progress);
        const failed = await loadCompiler();
        progressWatchers.delete(watch);
        if (failed) {
            say('unavailable', problem(unavailable(failed)));
            return false;
        }
        say('ready', 'The compiler is loaded: Run compiles and runs the source. Standard input is empty.');
        return true;
    }

    async function compileAndRun() {
        const mine = ++generation;
        if (!(await ensureCompiler()) || mine !== generation) {
            return;
        }
        say('compiling', `Compiling ${file}…`);
        let compiled;
        try {
            compiled = await compile(name, source);
        } catch (error) {
            say('unavailable', problem(unavailable(error)));
            return;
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
            say('failed', `Compiling ${file} failed: the compiler's messages are under the `
                + 'editor, and in full in place of the output.');
            const messages = element('pre', 'listing compiler-messages', compiled.diagnostics);
            page.fill(outputPane, problem(`Not run: ${file} did not compile.`), messages);
            return;
        }
        say('running', `Running ${name}… Standard input is empty.`);
        page.fill(outputPane, element('p', 'placeholder', 'Running…'));
        stopButton.disabled = false;
        const written = { 1: '', 2: '' };
        const pieces = new Pieces();
        const end = await runInWorker({
            bytes: compiled.bytes,
            ranges: compiled.ranges,
            name,
            onWrite: ({ fd, text, line }) => {
                written[fd] += text;
                if (fd === 1) {
                    pieces.add(text, line);
                }
            },
            setStop: (stopper) => {
                stop = stopper;
            },
        });
        if (mine !== generation) {
            return;
        }
        const result = {
            stdout: written[1],
            stderr: written[2],
            status: end.status,
            stopped: end.stopped ? stoppedText(end) : undefined,
            byWriter: pieces.blind ? null : writers(pieces.list, statementLines(splitSource(source))),
            blind: pieces.blind,
            edited: changed,
        };
        const notes = element('div', 'editor-notes');
        if (compiled.diagnostics) {
            notes.append(element('h4', '', 'The compiler\'s warnings'),
                element('pre', 'listing compiler-messages', compiled.diagnostics));
        }
        showRun(source, result, notes);
        // The status line is what a screen reader reads out: it says why
        // the run stopped, as the output pane does.
        const ran = changed ? `${name} ran from your changed ${file}. Standard input was empty.`
            : `${name} ran from the lesson's ${file}. Standard input was empty.`;
        say('done', result.stopped ? `${ran} ${result.stopped}` : ran);
        editButton.focus();
    }

    function showDiagnostics(found) {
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
                const lines = area.value.split('\n');
                const before = lines.slice(0, line - 1).reduce((sum, each) => sum + each.length + 1, 0);
                const at = Math.min(before + column - 1, area.value.length);
                area.focus();
                area.setSelectionRange(at, at);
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
        const text = await lessonText().catch((error) => {
            say('unavailable', problem(error.message));
            return null;
        });
        if (text === null) {
            return;
        }
        source = null;
        changed = false;
        if (window.location.hash.startsWith(LINK_PREFIX)) {
            history.replaceState(null, '', window.location.pathname + window.location.search);
        }
        showRun(text, lesson.output);
        say('reset', `${file} and its output are the lesson's again.`);
        editButton.focus();
    }

    async function share() {
        const text = editor ? editor.area.value : source;
        const url = new URL(window.location.href);
        url.hash = `${LINK_PREFIX}${name}:${await packSource(text)}`;
        const link = element('a', 'share', url.href);
        link.href = url.href;
        let copied = false;
        try {
            await navigator.clipboard.writeText(url.href);
            copied = true;
        } catch {
            // Not allowed here: the link is shown to copy by hand.
        }
        const told = [copied ? 'The link to this version is copied: ' : 'The link to this version: ', link];
        if (onlyHere(url)) {
            told.push('. Pupils cannot open it: this page is opened from this computer '
                + `(${url.protocol === 'file:' ? 'a file' : url.host}), not from the web. Make the `
                + 'link in the published copy of the page, at its web address, to send it.');
        }
        say('link', ...told);
    }

    buttons();
    return {
        // Opens the editor with a source that a link brought, but runs
        // nothing and loads no compiler until Run is pressed.
        openFromLink(text) {
            // A link followed while a run goes on, or with the editor
            // open, takes their place.
            generation += 1;
            stop?.();
            source = text;
            changed = true;
            if (editor) {
                editor.area.value = text;
                showDiagnostics([]);
            } else {
                openEditor(text);
            }
            say('linked', `This is a changed version of ${file}, from the link that opened this page; `
                + 'it has not run. Press Run to compile and run it.');
        },
    };
}

// Reads a link's #edit=PROGRAM:TEXT: { program, source }, or null.
export async function linkedSource() {
    const { hash } = window.location;
    if (!hash.startsWith(LINK_PREFIX)) {
        return null;
    }
    const [program, text] = hash.slice(LINK_PREFIX.length).split(':');
    try {
        return { program, source: await unpackSource(text ?? '') };
    } catch {
        return { program, source: null };
    }
}
