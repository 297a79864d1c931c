// Runs each program of the page, compiled to WebAssembly, and shows what it
// writes beside its source, which the build has listed in the page, each
// output line paired with the output statement, or statements, that wrote
// it, as seen while the program runs (observe.js). A browser that cannot
// tell gets the nth line paired with the nth statement, which holds for
// the lesson's programs as written, and a note that says so; when the
// numbers differ, the page says so and pairs none. Where the page has its
// editor (editing.js), the learner can change and run each program.
//
// Everything from the files is put into the page as text, never as HTML.

import { EditorState, PageState } from './editor-states.js';
import { words } from './messages.js';
import { Writes, writerFinder } from './observe.js';
import { element, fill, lightPairs, pair, problem, showOutput, showUnder } from './render.js';
import { lessonStoppedText, runProgram, runResult } from './run-program.js';

// Said when a file cannot be loaded into a page opened straight from disk,
// the one such fault that whoever looks at the page can mend. A page served
// over HTTP says nothing of serving it.
const SERVE_HINT = window.location.protocol !== 'file:' ? '' : words('serveHint');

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
        throw new Error(words('notLoaded', { url, detail: error.message, hint: SERVE_HINT }));
    }
    if (!response.ok) {
        const status = `${response.status} ${response.statusText}`.trim();
        throw new Error(words('notLoadedHttp', { url, status, hint: SERVE_HINT }));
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
        throw new Error(words('noWebAssembly'));
    }
    const bytes = await load(`${name}.wasm`, 'arrayBuffer');
    let module;
    try {
        module = await WebAssembly.compile(bytes);
    } catch (error) {
        throw new Error(words('notAProgram', { name, detail: error.message }));
    }
    // Which statement each write comes from, when the module has the line
    // table of the source shown.
    const table = lineTable(module, name);
    const writes = new Writes();
    const finder = table ? writerFinder(table.ranges) : () => undefined;
    const onWrite = (fd, text) => {
        if (fd === 1) {
            writes.add(text, finder());
        }
    };
    const end = await runProgram(module, { name, onWrite });
    if (end.stopped) {
        throw new Error(lessonStoppedText(name, end));
    }
    return runResult({ ...end, end, writes, statements: table && (() => table.statements) });
}

// The output statements of the source that the build listed in the page,
// marked there: links, once pair gives them a target.
function sourceStatements(pane) {
    return [...pane.querySelectorAll('.statement')];
}

// The source pane and the output pane, which the build put in the page;
// the output pane's note that the program has not run says now that it
// runs, in the same room.
function panes(section) {
    const source = section.querySelector('.source');
    const output = section.querySelector('.output');
    output.querySelector('.placeholder').replaceWith(element('p', 'placeholder', words('running')));
    return [source, output];
}

// Runs the program of `section` and shows its output, paired with its
// source; gives what the section's editor needs of the lesson, { output,
// unpair, loadSource }, or null when the program failed.
async function showProgram(section) {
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
    const lines = showOutput(outputPane, result, name);
    const unpair = pair(section, name, statements, lines, result);
    showUnder(statements, lines, result);
    return { output: result, unpair, loadSource: () => load(`${name}.cpp`, 'text') };
}

// The editor, with its compiler, comes with the lesson's web site: the
// one-file lesson carries none of it (lesson-file.mjs sets EDITOR to
// false there), and a page opened from a file has no site beside it.
// Without it, Edit says why.
const EDITOR = true;
function withoutEditor(section, told) {
    const edit = section.querySelector('.editor-bar [data-action="edit"]');
    const status = section.querySelector('.editor-status');
    edit.disabled = false;
    edit.addEventListener('click', () => {
        status.dataset.state = EditorState.UNAVAILABLE;
        status.replaceChildren(problem(told));
    });
}

// Adds the editors where the page has them, and otherwise an Edit that
// says why there is none.
async function addEditing(sections, lessons) {
    if (!EDITOR || window.location.protocol === 'file:') {
        const told = words(EDITOR ? 'unavailableFile' : 'unavailableLessonFile');
        sections.forEach((section) => withoutEditor(section, told));
        return;
    }
    let editing;
    try {
        editing = await import('./editing.js');
    } catch (error) {
        sections.forEach((section) => withoutEditor(section, words('editorNotLoaded', { detail: error.message })));
        return;
    }
    await editing.addEditors(sections, lessons);
}

// The page's own note that this script did not start goes.
document.getElementById('not-started').remove();
lightPairs();
document.body.dataset.state = PageState.RUNNING;
const sections = [...document.querySelectorAll('[data-program]')];
const lessons = await Promise.all(sections.map(
    (section) => showProgram(section).catch((error) => {
        section.append(problem(words('pageFailed', { detail: error.message })));
        return null;
    })));
await addEditing(sections, lessons);
// For anyone measuring the page: the moment that every output is shown.
performance.mark('outputs-shown');
document.body.dataset.state = PageState.DONE;
