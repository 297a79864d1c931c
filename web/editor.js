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

import { modulesServed, serveStoredModules } from './compiler-module.js';
import { controlsNote, marked } from './controls.js';
import { EditorState } from './editor-states.js';
import { splitSource } from './statements.js';
import { statementLines, Pieces, writers } from './observe.js';

const TIME_LIMIT_MS = 5000;
const OUTPUT_LIMIT = 64 * 1024;
const COMPILE_LIMIT_MS = 30000;
// The longest source that Run compiles: clang in the browser takes about
// 12 s for 5,000 lines, and many more would only meet the compile's limit.
const SOURCE_LINES = 10000;
export const SOURCE_BYTES = 256 * 1024;
const LINK_PREFIX = '#edit=';

const MB = (bytes) => (bytes / 1e6).toFixed(0);

// The one compiler of the page, shared by the sections: a worker, started
// when first asked for, and a promise that is settled when it has loaded
// or failed, with null or { reason, message }.
let compiler = null;
let compilerLoaded = null;
let compilerReady = false; // whether `compiler` has loaded
let compilerStarted = false; // whether any worker has, in this page
const progressWatchers = new Set();
let compileId = 0;
const compileWaiters = new Map();

// The editor's workers start from blob: URLs of their scripts, each of
// them joined into one file by the build (worker-file.mjs): a worker
// started so keeps the page's Content-Security-Policy, the <meta> element
// of index.html, which one loaded from the site's address would not have
// on a host that sends no policy of its own. So neither worker can
// evaluate code nor load anything from another site. Each script is
// fetched once, when first needed.
const workerScripts = new Map();
async function startWorker(file) {
    if (!workerScripts.has(file)) {
        const url = fetch(new URL(file, import.meta.url)).then(async (response) => {
            if (!response.ok) {
                throw new Error(`${file}: HTTP ${response.status}`);
            }
            return URL.createObjectURL(new Blob([await response.text()], { type: 'text/javascript' }));
        });
        url.catch(() => workerScripts.delete(file));
        workerScripts.set(file, url);
    }
    return new Worker(await workerScripts.get(file), { type: 'module' });
}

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
    compilerLoaded = serveStoredModules().then(() => startWorker('compile-worker.js')).then((worker) => new Promise((resolve) => {
        compiler = worker;
        compiler.onmessage = ({ data }) => {
            if (data.progress) {
                progressWatchers.forEach((watch) => watch(data.progress));
            } else if (data.ready) {
                compilerReady = true;
                compilerStarted = true;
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
        compiler.postMessage({ load: new URL('./', import.meta.url).href, served: modulesServed() });
    }), (error) => ({ reason: 'download', message: error.message }));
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

// Ends the compiler's worker, and with it any compile going on, which
// fails with `failed`. The next Run starts a worker afresh, which has the
// compiler's files from the browser's cache.
function endCompiler(failed) {
    compiler?.terminate();
    compiler = null;
    compilerLoaded = null;
    compilerReady = false;
    compileWaiters.forEach((waiter) => waiter.reject(failed));
    compileWaiters.clear();
}

// Compiles `source` within the page's time for a compile; setStop is
// given what ends the compile from outside, with Stop or Reset.
function compile(name, source, setStop) {
    const id = ++compileId;
    return new Promise((resolve, reject) => {
        const timer = setTimeout(() => endCompiler({ reason: 'time' }), COMPILE_LIMIT_MS);
        const settled = (settle) => (value) => {
            clearTimeout(timer);
            settle(value);
        };
        compileWaiters.set(id, { resolve: settled(resolve), reject: settled(reject) });
        setStop(() => endCompiler({ reason: 'stop' }));
        compiler.postMessage({ compile: { id, name, source } });
    });
}

// The number of lines of `text`, counted without splitting it.
export function lineCount(text) {
    let count = 1;
    for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) {
        count += 1;
    }
    return count;
}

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

// Why `text` is too long for Run to compile, or null when it is not.
export function tooLong(text, file) {
    const lines = lineCount(text);
    const bytes = new TextEncoder().encode(text).length;
    if (lines <= SOURCE_LINES && bytes <= SOURCE_BYTES) {
        return null;
    }
    const size = lines > SOURCE_LINES ? `${lines.toLocaleString('en')} lines`
        : `more than ${SOURCE_BYTES / 1024} KiB`;
    return `${file} has ${size}, and the editor compiles at most `
        + `${SOURCE_LINES.toLocaleString('en')} lines and ${SOURCE_BYTES / 1024} KiB.`;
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

// How many quarters of `total` bytes have come, 0 to 4: the status line
// tells each, not every piece of the download.
export function quarters(done, total) {
    return total > 0 ? Math.max(0, Math.min(4, Math.floor((4 * done) / total))) : 0;
}
const QUARTERS = ['', 'a quarter of', 'half of', 'three quarters of', 'all of'];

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
    case 'time':
        return `Not run: compiling took longer than ${COMPILE_LIMIT_MS / 1000} s, the page's limit `
            + 'for a compile, and was stopped. A shorter source compiles sooner.';
    case 'stop':
        return 'Not run: compiling was stopped with the Stop button.';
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
async function runInWorker({ bytes, ranges, name, input, onWrite, setStop }) {
    let worker;
    try {
        worker = await startWorker('run-worker.js');
    } catch (error) {
        return { stopped: 'error', message: error.message };
    }
    return new Promise((resolve) => {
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
        worker.postMessage({ bytes, ranges, name, input, outputLimit: OUTPUT_LIMIT }, [bytes.buffer]);
    });
}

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

// What a program did that made the engine stop it (a trap), told in plain
// words: each engine names it in its own (Chromium's, Firefox's and
// WebKit's are all matched here), and the page keeps those in brackets
// after its own sentence. brokenRule gives null for any other message.
const BROKEN_RULES = [
    [/divi(de|sion) by zero/i, 'divided by zero'],
    [/divide result unrepresentable|integer overflow|unrepresentable in integer|conversion to integer|trunc/i,
        'made an integer too large for its type, as the smallest int divided by -1 does, or a '
        + 'floating-point value too large for the integer it was turned into'],
    [/unreachable/i, 'stopped itself, as std::abort, a failed assert or a new that finds no memory '
        + 'for what it makes does'],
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
    case 'undefined': return `Stopped at ${message}: its behaviour is undefined in C++, `
        + 'so the page stops the program there.';
    case 'refused': return `Not run: ${message}.`;
    case 'stack': return `Stopped: it ran out of stack${message ? ` (${message})` : ''}, as endless `
        + 'recursion or too large a local array does.';
    // The engine's own words are said only where the page has none of its
    // own for what the program did.
    case 'trap':
        return plain ? `Stopped: it ${plain}.`
            : `Stopped: it did something that a program may not do in the browser (${message}).`;
    default: return plain ? `Stopped: it ${plain}.` : `Stopped: ${message}.`;
    }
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

// Whether the page is opened in a way that only this machine can open
// it too: from a file, or from a loopback address (localhost, any name
// under .localhost, with or without the final dot, 127.0.0.0/8 or [::1],
// as URL writes them), or from 0.0.0.0 or [::], the "any address" that a
// server listens on and prints (python3 -m http.server does), which a
// browser takes for this machine. A link made there is of no use to
// anyone else.
export function onlyHere({ protocol, hostname }) {
    const host = hostname.replace(/\.$/, '');
    return protocol === 'file:' || host === 'localhost' || host.endsWith('.localhost')
        || /^127\.\d+\.\d+\.\d+$/.test(host) || host === '[::1]' || host === '0.0.0.0' || host === '[::]'
        || /^\[::ffff:7f[0-9a-f]{2}:[0-9a-f]{1,4}\]$/.test(host);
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

// It is inflated no further than the editor's limit of a source: a short
// link may inflate to gigabytes, which would hold the page up for long
// and fill its memory; beyond the limit it throws LinkTooLarge.
class LinkTooLarge extends Error {}

async function unpackSource(text) {
    const binary = atob(text.replaceAll('-', '+').replaceAll('_', '/'));
    const bytes = Uint8Array.from(binary, (char) => char.charCodeAt(0));
    const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const parts = [];
    let size = 0;
    for (;;) {
        const { done, value } = await reader.read();
        if (done) {
            break;
        }
        size += value.length;
        if (size > SOURCE_BYTES) {
            await reader.cancel();
            throw new LinkTooLarge();
        }
        parts.push(value);
    }
    return new TextDecoder('utf-8', { fatal: true }).decode(await new Blob(parts).arrayBuffer());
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
            say(EditorState.UNAVAILABLE, problem(unavailable({ reason: 'missing' })));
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
        const limits = element('p', 'editor-limits', `Run compiles at most ${SOURCE_LINES.toLocaleString('en')} `
            + `lines or ${SOURCE_BYTES / 1024} KiB, for at most ${COMPILE_LIMIT_MS / 1000} s, and the program `
            + `then runs for at most ${TIME_LIMIT_MS / 1000} s and writes at most ${OUTPUT_LIMIT / 1024} KiB.`);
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
        page.fill(sourcePane, label, locked, box, controls, printed, list, inputLabel, inputBox, note, limits);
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
        const statements = page.showSource(sourcePane, text, result.wrote);
        const lines = page.showOutput(outputPane, result);
        pairing = page.pair(section, name, statements, lines, result);
        page.showUnder(statements, lines, result);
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
        if (!compilerReady) {
            const progress = element('progress');
            const label = element('span', '', compilerStarted ? 'Starting the compiler again…'
                : 'Loading the compiler…');
            progress.id = `${name}-progress`;
            label.id = `${name}-progress-label`;
            progress.setAttribute('aria-labelledby', label.id);
            let told = 0;
            const watch = ({ done, total }) => {
                progress.max = total;
                progress.value = done;
                const now = quarters(done, total);
                if (now !== told && !compilerStarted) {
                    told = now;
                    label.textContent = `Loading the compiler: ${QUARTERS[now]} its ${MB(total)} MB`;
                }
            };
            progressWatchers.add(watch);
            say(EditorState.LOADING, label, ' ', progress);
            const failed = await loadCompiler();
            progressWatchers.delete(watch);
            if (failed) {
                say(EditorState.UNAVAILABLE, problem(unavailable(failed)));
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
        page.fill(outputPane, element('p', 'placeholder', `Not run yet: ${file} is to compile first.`));
        const long = tooLong(source, file);
        if (long) {
            say(EditorState.FAILED, `Not compiled: ${long}`);
            page.fill(outputPane, problem(`Not run: ${long}`));
            return;
        }
        if (!(await ensureCompiler(false))) {
            page.fill(outputPane, problem(status.textContent));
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
                const told = unavailable(error);
                say(error.reason === 'time' || error.reason === 'stop' ? 'stopped' : 'unavailable',
                    problem(told));
                page.fill(outputPane, problem(told));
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
            page.fill(outputPane, problem(`Not run: ${file} did not compile.`), messages);
            (editor.list.querySelector('.diagnostic') ?? messages).focus();
            return;
        }
        say(EditorState.RUNNING, `Running ${name}… ${inputTold(input, true)}`);
        const live = liveOutput();
        page.fill(outputPane, live.element, element('p', 'placeholder', 'Running…'));
        stopButton.disabled = false;
        const written = { 1: '', 2: '' };
        const pieces = new Pieces();
        const end = await runInWorker({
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
        const wrote = pieces.blind ? undefined
            : [...new Set(pieces.list.map(({ line }) => line).filter((line) => line != null))];
        const result = {
            stdout: written[1],
            stderr: written[2],
            status: end.status,
            stopped: end.stopped ? stoppedText(end) : undefined,
            byWriter: pieces.blind ? null : writers(pieces.list, statementLines(splitSource(source, wrote))),
            blind: pieces.blind,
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
            page.showOutput(outputPane, result);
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
        if (window.location.hash.startsWith(LINK_PREFIX)) {
            history.replaceState(null, '', window.location.pathname + window.location.search);
        }
        showRun(text, lesson.output);
        say(EditorState.RESET, `${file} and its output are the lesson's again.`);
        editButton.focus();
    }

    async function share() {
        const text = editor ? editor.area.value : source;
        const given = editor ? editor.inputArea.value : input;
        const url = new URL(window.location.href);
        url.hash = `${LINK_PREFIX}${name}:${await packSource(text)}`
            + (given ? `:${await packSource(given)}` : '');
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

// Reads a link's #edit=PROGRAM:TEXT or #edit=PROGRAM:TEXT:INPUT:
// { program, source, input, tooLarge }, or null; source is null when the
// link cannot be read, or, with tooLarge, when what it carries is larger
// than the editor takes.
export async function linkedSource() {
    const { hash } = window.location;
    if (!hash.startsWith(LINK_PREFIX)) {
        return null;
    }
    const [program, text, given, ...rest] = hash.slice(LINK_PREFIX.length).split(':');
    try {
        if (rest.length > 0) {
            throw new Error('a part too many');
        }
        return { program, source: await unpackSource(text ?? ''), input: given ? await unpackSource(given) : '' };
    } catch (error) {
        return { program, source: null, input: '', tooLarge: error instanceof LinkTooLarge };
    }
}
