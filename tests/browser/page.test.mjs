// Tests the lesson page in one browser engine: the site served over HTTP
// on 127.0.0.1 by a server that the test starts and stops itself (the
// harness's own, or for the checks host.SERVER one of Debian's web
// servers, see hosts.mjs), and the one-file lesson opened from disk.
//
//   node page.test.mjs CHECK ENGINE SITE LESSON EXPECTED MODULES OUT
//
// CHECK is one of the checks at the end of this file, ENGINE one of
// chromium, firefox and webkit (see harness.mjs). SITE is the folder the
// page is laid out in, LESSON the one-file lesson, EXPECTED the folder of
// the programs' expected outputs, MODULES the folder that the build ran
// "npm ci" in and OUT where the screenshots go. NPM in the environment is
// the npm that the build found, empty when it found none.
//
// Exits 0 when the page behaves, 1 when it does not, and 77 when the
// engine, npm or the check's web server is missing. A step that the engine cannot take (touch in
// WebKit, say) is left out with a note that says so.

import {
    cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync, utimesSync,
    writeFileSync,
} from 'node:fs';
import { createHash } from 'node:crypto';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { deflateRawSync } from 'node:zlib';
import { ENGINES, Unsupported, find, serve, start } from './harness.mjs';
import { SERVERS, startHost } from './hosts.mjs';

const [check, engineName, site, lessonFile, expectedDir, modules, out] = process.argv.slice(2);
const programs = ['arithdemo', 'truthdemo', 'maskdemo'];
const expected = (program) => readFileSync(join(expectedDir, `${program}.txt`));

function skip(reason) {
    console.log(`SKIP: ${reason}`);
    process.exit(77);
}

let failed = false;
function fail(message) {
    console.log(`FAIL: ${engineName}: ${message}`);
    failed = true;
}

// What the check is doing, told when it takes too long: a browser that
// stops answering leaves a call waiting for ever.
let doing = 'starting the engine';
const STUCK_AFTER_S = check === 'editor' || check?.startsWith('host.') ? 240 : 90;
setTimeout(() => {
    console.log(`FAIL: ${engineName}: no end after ${STUCK_AFTER_S} s, while ${doing}`);
    process.exit(1);
}, STUCK_AFTER_S * 1000).unref();

// Runs `step`; when the engine cannot take it, says so and goes on.
async function where(what, step) {
    try {
        await step();
    } catch (error) {
        if (!(error instanceof Unsupported)) {
            throw error;
        }
        console.log(`note: ${engineName} leaves out ${what}: ${error.message}`);
    }
}

// A folder of its own in the temporary folder, with a name that a URL
// must escape.
const scratch = () => mkdtempSync(join(tmpdir(), 'lesson ü #1 '));

// What the page shows for one program. The output is the text of its
// listing but the note on a line that has no line end.
function shown(tab, program) {
    return tab.evaluate((name) => {
        const section = document.querySelector(`[data-program="${name}"]`);
        const listing = section.querySelector('.output pre.listing')?.cloneNode(true);
        listing?.querySelectorAll('.no-line-end').forEach((note) => note.remove());
        const texts = (selector) => [...section.querySelectorAll(selector)]
            .map((node) => node.textContent);
        return {
            output: listing?.textContent ?? null,
            status: section.querySelector('.status')?.textContent ?? null,
            problems: texts('.problem'),
            statements: texts('.statement'),
            paired: section.querySelectorAll('[data-pair]').length,
            lines: [...section.querySelectorAll('.line')].map((line) => {
                const after = line.nextSibling;
                return {
                    text: line.textContent,
                    statement: document.getElementById(line.getAttribute('aria-describedby'))
                        ?.textContent ?? null,
                    note: after?.matches?.('.no-line-end') ? after.textContent : null,
                };
            }),
        };
    }, program);
}

// The text the page shows, in UTF-8, is the bytes of the expected file.
function expectOutput(program, what, bytes) {
    if (what.output === null || !Buffer.from(what.output).equals(bytes)) {
        fail(`the page shows ${program}'s output as ${JSON.stringify(what.output)}, `
            + `not ${JSON.stringify(bytes.toString())}`);
    }
}

// The string literals of a statement but its line end "\n", in order.
function labels(statement) {
    return [...statement.matchAll(/"((?:[^"\\]|\\.)*)"/g)]
        .map((match) => match[1])
        .filter((text) => text !== '\\n');
}

// Every line is paired with the statement in the same place among the
// statements, and carries that statement's labels in their order.
function expectPaired(program, what) {
    if (what.lines.length !== what.statements.length) {
        fail(`${program}: ${what.lines.length} lines, ${what.statements.length} statements`);
        return;
    }
    what.lines.forEach((line, n) => {
        const where = `${program} line ${n + 1}, ${JSON.stringify(line.text)}`;
        if (line.statement !== what.statements[n]) {
            fail(`${where}, is paired with ${JSON.stringify(line.statement)}, `
                + `not statement ${n + 1}, ${JSON.stringify(what.statements[n])}`);
            return;
        }
        let from = 0;
        for (const label of labels(line.statement)) {
            const at = line.text.indexOf(label, from);
            if (at < 0) {
                fail(`${where}, does not carry ${JSON.stringify(label)} of ${line.statement}`);
                return;
            }
            from = at + label.length;
        }
    });
}

// All three programs ran to their end and show their whole output, every
// line paired and nothing reported; only truthdemo's last line has the
// note, in the page's text, that it has no line end.
async function expectAllShown(tab) {
    for (const program of programs) {
        const what = await shown(tab, program);
        expectOutput(program, what, expected(program));
        expectPaired(program, what);
        if (what.status === null || !what.status.startsWith('Exit status 0.')) {
            fail(`${program}: the exit status shown is ${JSON.stringify(what.status)}`);
        }
        if (what.problems.length > 0) {
            fail(`${program}: the page reports ${JSON.stringify(what.problems)}`);
        }
        const notes = what.lines.flatMap((line, n) => (line.note ? [`${n + 1}: ${line.note}`] : []));
        const want = program === 'truthdemo' ? [`${what.lines.length}: no line end`] : [];
        if (notes.join() !== want.join()) {
            fail(`${program}: the notes after its lines are ${JSON.stringify(notes)}`);
        }
    }
}

const lit = (tab) => tab.evaluate(() => [...document.querySelectorAll('.lit')]
    .map((node) => node.id).sort().join());

// After each step [what, action, id, pair], the element `id` has the focus
// and the statement and line of `pair` ("maskdemo 4"), and only they, are
// lit on the whole page.
async function expectSteps(tab, steps) {
    for (const [what, action, id, pair] of steps) {
        doing = `checking the light after ${what}`;
        await action();
        const focused = await tab.evaluate(() => document.activeElement.id);
        const [program, n] = pair.split(' ');
        const pairLit = await lit(tab);
        if (focused !== id || pairLit !== `${program}-line-${n},${program}-statement-${n}`) {
            fail(`after ${what}, ${focused || 'nothing'} has the focus and the lit elements are `
                + `${pairLit || 'none'}, not ${id} and ${pair}`);
        }
    }
}

// Everything in a program that can take the focus has an accessible name,
// the one that a screen reader says, with its visible text in it, and no
// two have the same name. Chromium's names are its accessibility tree's;
// the other engines' are computed from the DOM.
async function expectNames(tab) {
    const squeezed = (text) => text.replace(/\s+/g, ' ').trim();
    for (const program of programs) {
        const names = await tab.accessibleNames(`[data-program="${program}"]`);
        const seen = new Map();
        for (const { id, text, name } of names) {
            const said = squeezed(name);
            if (!said || !said.includes(squeezed(text))) {
                fail(`${id}, which shows ${JSON.stringify(squeezed(text))}, is named ${JSON.stringify(said)}`);
            }
            if (seen.has(said)) {
                fail(`${program}: ${seen.get(said)} and ${id} are both named ${JSON.stringify(said)}`);
            }
            seen.set(said, id);
        }
        if (names.length < 3) {
            fail(`${program}: only ${names.length} elements take the focus`);
        }
    }
}

// From each program's skip link, the Tab key goes on to the link to its
// source; the skip link, followed, sends the Tab key past the program: to
// the first link after it, or out of it when there is none.
async function expectSkips(tab) {
    for (const program of programs) {
        const section = `[data-program="${program}"]`;
        await tab.focus(`${section} .skip`);
        await tab.press('Tab');
        const next = await tab.evaluate(() => document.activeElement.textContent);
        if (next !== `${program}.cpp`) {
            fail(`the Tab key goes from ${program}'s skip link to ${JSON.stringify(next)}, `
                + `not to the link to ${program}.cpp`);
        }
        await tab.focus(`${section} .skip`);
        await tab.press('Enter');
        await tab.press('Tab');
        const wrong = await tab.evaluate((css) => {
            const node = document.querySelector(css);
            const after = [...document.querySelectorAll('a[href], button:not([disabled], [hidden])')].find((link) =>
                !node.contains(link)
                && node.compareDocumentPosition(link) & Node.DOCUMENT_POSITION_FOLLOWING);
            const focused = document.activeElement;
            const right = after ? focused === after : !node.contains(focused);
            return right ? null : focused.id || focused.outerHTML.slice(0, 60);
        }, section);
        if (wrong) {
            fail(`${program}'s skip link and the Tab key go to ${wrong}`);
        }
    }
}

// The faults of a page that should have none: what the engine saw (in
// Chromium and Firefox console errors and warnings, script errors, failed
// loads; in all, requests that leave the page) and what the server failed.
async function expectNoFaults(tab, server) {
    for (const fault of [...await tab.faults(), ...(server?.failed ?? [])]) {
        fail(fault);
    }
}

// A worker started as the page starts its workers, from a blob: URL,
// keeps the page's policy: it can neither evaluate code nor reach another
// site (a second server here, which must see no request). In a tab of its
// own, since the browser reports what the policy refuses.
async function expectWorkerSandboxed(engine, server) {
    doing = 'trying a worker started as the page starts them';
    const empty = scratch();
    const elsewhere = await serve(empty);
    const probe = await engine.newTab();
    await probe.open(`${server.origin}/`);
    const tried = await probe.evaluate((url) => new Promise((resolve) => {
        const code = `onmessage = async () => {
            const tried = {};
            try { tried.eval = eval('1 + 1'); } catch (error) { tried.eval = error.name; }
            try { tried.Function = new Function('return 2')(); } catch (error) { tried.Function = error.name; }
            try { await fetch('${url}', { mode: 'no-cors' }); tried.fetch = 'fetched'; }
            catch (error) { tried.fetch = error.name; }
            postMessage(tried);
        };`;
        const worker = new Worker(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })),
            { type: 'module' });
        worker.onmessage = ({ data }) => resolve(data);
        worker.onerror = (event) => resolve({ error: event.message });
        worker.postMessage(null);
    }), `${elsewhere.origin}/reached`);
    if (tried.eval !== 'EvalError' || tried.Function !== 'EvalError' || tried.fetch !== 'TypeError'
        || elsewhere.failed.length > 0) {
        fail(`a worker started from a blob: URL did ${JSON.stringify(tried)}, and the other site saw `
            + `${JSON.stringify(elsewhere.failed)}`);
    }
    await probe.close();
    await elsewhere.close();
    rmSync(empty, { recursive: true });
}

// A wasm module that does nothing but exit with the status -1, as C's
// exit(-1) does: made here, byte by byte.
function exitMinusOne() {
    const name = (text) => [text.length, ...Buffer.from(text)];
    const section = (id, ...items) => [id, items.flat().length, ...items.flat()];
    return Buffer.from([
        0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
        // types: (i32) -> (), () -> ()
        ...section(1, 2, [0x60, 1, 0x7f, 0], [0x60, 0, 0]),
        ...section(2, 1, name('wasi_snapshot_preview1'), name('proc_exit'), 0x00, 0),
        ...section(3, 1, 1),
        ...section(5, 1, 0x00, 1),
        ...section(7, 2, name('memory'), 0x02, 0, name('_start'), 0x00, 1),
        // _start: i32.const -1, call proc_exit
        ...section(10, 1, [6, 0, 0x41, 0x7f, 0x10, 0x00, 0x0b]),
    ]);
}

// The module `bytes` cut at the start of its data section, just after its
// code: it still compiles, but its strings and tables are gone.
function cutAtData(bytes) {
    let at = 8;
    while (at < bytes.length && bytes[at] !== 11) {
        let size = 0;
        let shift = 0;
        let byte;
        at += 1;
        do {
            byte = bytes[at++];
            size |= (byte & 0x7f) << shift;
            shift += 7;
        } while (byte & 0x80);
        at += size;
    }
    if (at >= bytes.length) {
        fail('the .wasm file has no data section to cut it at');
    }
    return bytes.subarray(0, at);
}

// The editor's checks share one tab and the one compiler loaded in it.
// Each case edits a program's source, presses Run and waits until the run
// has ended, however it ended.
const section = (program) => `[data-program="${program}"]`;
const LINK_MARK = '#edit=';
const editorStatus = (tab, program) => tab.evaluate((css) => {
    const node = document.querySelector(css);
    return { state: node.dataset.state, text: node.textContent };
}, `${section(program)} .editor-status`);

const pressButton = (tab, program, action) => tab.click(`${section(program)} button[data-action="${action}"]`);

// Waits until `fn` returns something true in the page, for as long as
// loading and running the compiler may take.
const waitLong = (tab, fn, ...args) => tab.waitWithin(120, fn, ...args);

const waitState = (tab, program, states) => waitLong(tab, (css, wanted) => wanted.includes(
    document.querySelector(css)?.dataset.state), `${section(program)} .editor-status`, states);

// Opens the program's editor, if it is not open, with `source` in it and
// `input` in its standard input's box.
async function putSource(tab, program, source, input = '') {
    if (!(await tab.evaluate((id) => Boolean(document.getElementById(id)), `${program}-editor`))) {
        await pressButton(tab, program, 'edit');
        await waitLong(tab, (id) => Boolean(document.getElementById(id)), `${program}-editor`);
    }
    await tab.evaluate((id, text, given) => {
        const area = document.getElementById(id);
        area.value = text;
        area.dispatchEvent(new Event('input'));
        document.getElementById(`${id.replace(/-editor$/, '')}-input`).value = given;
    }, `${program}-editor`, source, input);
}

// Puts `source` in the program's editor, with `input`, and runs it;
// resolves to the state that the run ended in.
async function runEdited(tab, program, source, input = '') {
    await putSource(tab, program, source, input);
    await pressButton(tab, program, 'run');
    await waitState(tab, program, ['done', 'failed', 'stopped', 'unavailable']);
    return (await editorStatus(tab, program)).state;
}

// Each output line with the statements that it is paired with, as text.
const pairs = (tab, program) => tab.evaluate((css) => [...document.querySelectorAll(`${css} .line`)]
    .map((line) => [line.textContent, (line.getAttribute('aria-describedby') ?? '').split(' ')
        .filter(Boolean).map((id) => document.getElementById(id)?.textContent)]), section(program));

// Changes `from` to `to` in a source, which must hold `from`.
function edit(source, from, to) {
    if (!source.includes(from)) {
        throw new Error(`the source has no ${JSON.stringify(from)} to change`);
    }
    return source.replace(from, to);
}

const sourceOf = (program) => readFileSync(join(site, `${program}.cpp`), 'utf8');

// A source that takes clang some seconds to compile, each constant's loop
// within clang's limit of steps for one constant expression.
const slowSource = `constexpr unsigned spin(unsigned n) {
    unsigned sum = 0;
    for (unsigned i = 0; i < n; ++i) {
        sum += i * i % 7;
    }
    return sum;
}
${Array.from({ length: 16 }, (unused, n) => `constexpr unsigned a${n} = spin(100000 + ${n});`).join('\n')}
int main() { return static_cast<int>(a0 + a15) & 1; }
`;
const beforeReturn = (source, code) => edit(source, '    return 0;\n}', `${code}\n    return 0;\n}`);

// The ways of writing that a learner's program may use, each paired with
// the statement that wrote: a function's statement, not its call; a
// macro's use, not its #define; two statements on one line both.
const writing = `#include <cstdio>
#include <iostream>
#define SHOW(x) std::cout << #x " = " << (x) << "\\n"
using namespace std;
void twice(int n) {
    printf("%d\\n", 2 * n);
}
int main() {
    cout << "cout" << endl;
    printf("printf %d\\n", 1);
    puts("puts");
    putchar('c'); putchar('\\n');
    cout.put('p').put('\\n');
    cout.write("write\\n", 6);
    SHOW(1 + 2);
    for (int i = 1; i <= 2; i++)
        twice(i);
    return 0;
}
`;

// Reads two numbers and a line from its input, and then finds its end.
const reading = `#include <iostream>
#include <string>
int main() {
    int a = 0, b = 0;
    std::string line;
    std::cin >> a >> b;
    std::getline(std::cin >> std::ws, line);
    std::cout << a + b << " [" << line << "]\\n";
    std::cout << (std::cin >> a ? "more" : "end of input") << "\\n";
}
`;

// A change to each program and what it must write then: the first or the
// last line, or the whole output with each line's statements, as the
// program was seen writing them, and what the status line says (`told`).
// maskdemo's change keeps six statements and six lines but pairs them
// otherwise: one statement writes two lines, and two statements write one.
const editCases = [
    { program: 'arithdemo', source: edit(sourceOf('arithdemo'), 'int a = 15;', 'int a = 16;'),
        first: '16 + 55 = 71' },
    { program: 'truthdemo', source: edit(sourceOf('truthdemo'), 'bool b1 = false;', 'bool b1 = true;'),
        first: '!b1 = 0' },
    { program: 'maskdemo',
        source: edit(edit(sourceOf('maskdemo'),
            '    std::cout << left << "\\n";\n    std::cout << right << "\\n";',
            '    std::cout << left << "\\n" << right << "\\n";'),
        '    std::cout << "5 & 3 = " << value << "\\n";',
        '    std::cout << "5 & 3 = ";\n    std::cout << value << "\\n";'),
        pairs: [
            ['10', ['std::cout << left << "\\n" << right << "\\n";']],
            ['2', ['std::cout << left << "\\n" << right << "\\n";']],
            ['5 & 3 = 1', ['std::cout << "5 & 3 = ";', 'std::cout << value << "\\n";']],
            ['5 | 3 = 7', ['std::cout << "5 | 3 = " << (5 | 3) << "\\n";']],
            ['5 ^ 3 = 6', ['std::cout << "5 ^ 3 = " << (5 ^ 3) << "\\n";']],
            ['~5 = -6', ['std::cout << "~5 = " << ~5 << "\\n";']],
        ] },
    // A program that asks the system for more than the lesson's programs
    // do, which the page's WASI layer must answer: input, a file, the
    // clocks, random numbers and a sleep; and an empty line before it.
    { program: 'maskdemo',
        source: beforeReturn(edit(sourceOf('maskdemo'), '#include <iostream>\n',
            '#include <iostream>\n#include <chrono>\n#include <ctime>\n#include <random>\n'
            + '#include <string>\n#include <thread>\n'),
        '    std::cout << "\\n";\n'
            + '    std::string text;\n'
            + '    std::this_thread::sleep_for(std::chrono::milliseconds(10));\n'
            + '    std::cout << "input " << bool(std::getline(std::cin, text))\n'
            + '              << ", file " << (std::fopen("notes.txt", "r") != nullptr)\n'
            + '              << ", clock " << (std::clock() >= 0 && std::time(nullptr) > 0)\n'
            + '              << ", random " << (std::random_device()() >= 0u) << "\\n";'),
        last: 'input 0, file 0, clock 1, random 1', told: 'Standard input was empty.' },
    // Control characters in the output are shown as marks, with a note.
    { program: 'maskdemo', source: beforeReturn(sourceOf('maskdemo'),
        '    std::cout << "a\\rb\\x1b[1mc\\u202ed\\x7f\\n";'),
        last: 'a\u240db\u241b[1mc\u27e8U+202E\u27e9d\u2421', says: 'control characters' },
    { program: 'maskdemo', source: writing,
        pairs: [
            ['cout', ['cout << "cout" << endl;']],
            ['printf 1', ['printf("printf %d\\n", 1);']],
            ['puts', ['puts("puts");']],
            ['c', ['putchar(\'c\');', 'putchar(\'\\n\');']],
            ['p', ['cout.put(\'p\').put(\'\\n\');']],
            ['write', ['cout.write("write\\n", 6);']],
            ['1 + 2 = 3', ['SHOW(1 + 2);']],
            ['2', ['printf("%d\\n", 2 * n);']],
            ['4', ['printf("%d\\n", 2 * n);']],
        ] },
    { program: 'truthdemo', source: reading, input: '3 4\n  hello, there \n',
        pairs: [
            ['7 [hello, there ]', ['std::cout << a + b << " [" << line << "]\\n";']],
            ['end of input', ['std::cout << (std::cin >> a ? "more" : "end of input") << "\\n";']],
        ],
        told: 'Standard input: 2 lines, 20 bytes.' },
    // More lines than the page pairs: the rest comes as plain text, all of it.
    { program: 'arithdemo', source: '#include <cstdio>\nint main() {\n    for (int i = 0; i < 1500; i++)\n'
        + '        printf("%d\\n", i);\n}\n',
        first: '0', whole: Array.from({ length: 1500 }, (unused, n) => `${n}\n`).join('') },
];

// Programs that do not end well, and what the page must say of each, in
// its status line: it must stop them and go on working.
const stopCases = [
    // Each keeps the output that it wrote before it was stopped, which
    // the page shows as it comes: Stop is pressed once it is there.
    { what: 'an endless loop', source: beforeReturn(sourceOf('maskdemo'), '    for (;;) {\n    }'),
        says: 'ran for 5 s, the page\'s time limit', keeps: true },
    { what: 'an endless loop, stopped with Stop', source: beforeReturn(sourceOf('maskdemo'), '    for (;;) {\n    }'),
        stop: true, says: 'Stopped with the Stop button', keeps: true },
    // Sixteen bytes a write: the limit comes well within the time limit,
    // however slow the machine, and the output is cut inside a write.
    { what: 'an endless writer', source: beforeReturn(sourceOf('maskdemo'),
        '    for (;;) {\n        std::cout << "0123456789abcdef";\n    }'),
        says: 'the page\'s output limit', bytes: 64 * 1024 }, // the lesson's lines, then the rest
    { what: 'a write far past memory', source: beforeReturn(sourceOf('maskdemo'),
        '    *reinterpret_cast<volatile int *>(0x7ffffff0) = 1;'),
        says: 'Stopped: it used memory that is not its own' },
];

// Undefined behaviour, each case on the line before the lesson's return:
// the program stops there and says what it did.
const undefinedCases = [
    { what: 'a signed overflow', code: '    int big = 2147483647;\n    std::cout << big + 1 << "\\n";',
        says: '2147483647 + 1 does not fit in an int' },
    { what: 'a division of constants by zero', code: '    std::cout << 5 / 0 << "\\n";',
        says: 'division by zero: 5 divided by 0' },
    { what: 'a remainder by zero', code: '    int zero = 0;\n    std::cout << 7 % zero << "\\n";',
        says: 'division by zero: 7 divided by 0' },
    { what: 'the most negative int divided by -1',
        code: '    int low = -2147483647 - 1;\n    int minus = -1;\n    std::cout << low / minus << "\\n";',
        says: '-2147483648 divided by -1 does not fit in an int' },
    { what: 'a shift by the width', code: '    int count = 32;\n    std::cout << (1 << count) << "\\n";',
        says: 'a shift by 32, not less than the 32 bits of an int' },
    { what: 'a shift by a negative count', code: '    int count = -1;\n    std::cout << (256 >> count) << "\\n";',
        says: 'a shift by -1, a negative count' },
    { what: 'an index past an array',
        code: '    int a[3] = {1, 2, 3};\n    int i = 3;\n    std::cout << a[i] << "\\n";',
        says: 'index 3 is out of bounds for int[3]' },
];

// Programs that reach for what the page does not give them, by importing
// it: each is refused before it runs. An ordinary object would give the
// first Object.is and the second Function, through Object.prototype.
const escapeCases = [['constructor', 'is'], ['constructor', 'constructor'], ['wasi_snapshot_preview1', 'constructor']]
    .map(([module, name]) => ({ module, name, source: '#include <iostream>\n'
        + `__attribute__((import_module("${module}"), import_name("${name}"))) int reach(int, int);\n`
        + 'int main()\n{\n    std::cout << "ran\\n";\n    return reach(1, 2);\n}\n' }));

// A recursion `depth` deep beside a local array of 100,000 ints, or
// endless, or a local array larger than the stack.
const recursion = (depth) => '#include <iostream>\n'
    + 'int depth(int n)\n{\n    return n == 0 ? 0 : 1 + depth(n - 1);\n}\n'
    + 'int main()\n{\n    int a[100000] = {};\n'
    + `    a[99999] = depth(${depth});\n    std::cout << a[99999] << "\\n";\n    return 0;\n}\n`;
const stackCases = [
    { what: 'a deep recursion', source: recursion(4000), first: '4000' },
    { what: 'an endless recursion', source: '#include <iostream>\n'
        + 'int endless(int n)\n{\n    if (n % 1000 == 0) {\n        std::cout << n << "\\n";\n    }\n'
        + '    return endless(n + 1) + 1;\n}\nint main()\n{\n    return endless(0);\n}\n',
        says: 'ran out of stack' },
    { what: 'a local array larger than the stack', source: '#include <iostream>\n'
        + 'int main()\n{\n    int big[4000000];\n    big[0] = 1;\n    std::cout << big[0] << "\\n";\n    return 0;\n}\n',
        says: 'ran out of stack' },
];

// What the page and its compile worker have fetched, each file as
// { path, transfer, body, served }: the bytes that came over the network,
// headers and all (0 for a file that the browser's cache had), the size of
// the body as it came, compressed or not, and whether the page's service
// worker answered it. Chromium's alone: puppeteer reaches
// the workers there. The page starts its workers from blob: URLs, which
// say nothing of which worker is which, so every worker is asked.
async function fetchedFiles(tab) {
    const list = () => performance.getEntriesByType('resource').map((entry) => ({
        path: new URL(entry.name).pathname, transfer: entry.transferSize, body: entry.encodedBodySize,
        served: entry.workerStart > 0,
    }));
    const workers = await Promise.all(tab.page.workers().map((worker) => worker.evaluate(list)));
    return [...await tab.evaluate(list), ...workers.flat()];
}

const LIMIT_MB = 40;

// Opens the site from `server` (the server `name`) in `tab`: Edit loads
// the compiler, and what the page and its first Edit fetched is under
// LIMIT_MB as the browser received it, the compiler's largest file from
// its compressed copy; then Run of an edited arithdemo gives its output.
// Resolves to whether the compiler loaded.
async function firstEdit(tab, name, server) {
    await tab.open(`${server.origin}/`);
    doing = `loading the compiler from ${name}`;
    await pressButton(tab, 'arithdemo', 'edit');
    await waitState(tab, 'arithdemo', ['ready', 'unavailable']);
    const loaded = await editorStatus(tab, 'arithdemo');
    if (loaded.state !== 'ready') {
        fail(`from ${name} the compiler did not load: ${loaded.text}\n${server.log()}`);
        return false;
    }
    const first = await fetchedFiles(tab);
    const bytes = first.reduce((sum, { transfer }) => sum + transfer, 0);
    console.log(`${name}: the page and its first Edit fetched ${(bytes / 1e6).toFixed(1)} MB`);
    if (bytes >= LIMIT_MB * 1e6 || !first.some(({ path }) => path === '/compiler/llvm.core.wasm.gz')) {
        fail(`from ${name} the first Edit fetched ${bytes} bytes: `
            + `${JSON.stringify(first.filter(({ transfer }) => transfer > 1e6))}`);
    }
    doing = `running an edit from ${name}`;
    const { source, first: line } = editCases.find(({ program }) => program === 'arithdemo');
    const state = await runEdited(tab, 'arithdemo', source);
    const wrote = (await pairs(tab, 'arithdemo'))[0]?.[0];
    if (state !== 'done' || wrote !== line) {
        fail(`from ${name} the edited arithdemo ended ${state}, writing ${JSON.stringify(wrote)} first`);
    }
    return true;
}

// The site served by one of Debian's web servers as it is installed (see
// hosts.mjs), in Chromium: the first Edit (firstEdit) in the browser's own
// profile, and then the page loaded again there and Edit again, which
// fetches none of the compiler's files again: each comes from the
// browser's cache, or as a 304 answer with no body. Python's server,
// which stands for the plainest of hosts, serves more (see gzipEncoded,
// cutShort and staleCache).
async function host(engine, name) {
    if (engine.name !== 'chromium') {
        fail(`the host checks run in Chromium, not ${engine.name}`);
        return;
    }
    doing = `starting ${name}`;
    const server = await startHost(name, site);
    try {
        const tab = await engine.newTab({ profile: true });
        if (!await firstEdit(tab, name, server)) {
            return;
        }
        doing = `visiting again, from ${name}`;
        await tab.page.reload();
        await tab.waitFor(() => document.body.dataset.state === 'done');
        await pressButton(tab, 'arithdemo', 'edit');
        await waitState(tab, 'arithdemo', ['ready', 'unavailable']);
        if ((await editorStatus(tab, 'arithdemo')).state !== 'ready') {
            fail(`from ${name}, visited again, the compiler did not load`);
        }
        // A 304's few hundred bytes of headers may be more than a small
        // file's body: only files of some size tell.
        const again = (await fetchedFiles(tab)).filter(({ path, transfer, body }) => path.startsWith('/compiler/')
            && body > 4096 && transfer >= body);
        if (again.length > 0) {
            fail(`from ${name}, visited again, the page fetched again ${JSON.stringify(again)}`);
        }
        await expectNoFaults(tab);
        await tab.close();
    } finally {
        await server.stop();
    }
    if (name === 'python') {
        await gzipEncoded(engine, name);
        await cutShort(engine, name);
        await staleCache(engine, name);
    }
}

// The site from a host that sends each .gz file with "Content-Encoding:
// gzip" and the type of the name before it, as Apache's "AddEncoding
// x-gzip .gz" does: the browser inflates the copies before the page sees
// them, and the first Edit is as from any other host.
async function gzipEncoded(engine, name) {
    doing = `starting ${name}, sending .gz files encoded`;
    const server = await startHost(name, site, { gzipEncoded: true });
    try {
        const tab = await engine.newTab();
        await firstEdit(tab, `${name} (.gz encoded)`, server);
        await expectNoFaults(tab);
        await tab.close();
    } finally {
        await server.stop();
    }
}

// The compiler kept in the browser's profile: a tab there loads it, and
// after a reload, from a host that no longer has any of the compiler's
// files but its script and manifest, Edit loads it again and Run of an
// edited arithdemo gives its output. In Chromium the compile worker has
// its largest module from the page's service worker, which Chromium keeps
// the module's compiled code for.
async function keptCompiler(engine) {
    doing = 'visiting again with the compiler kept in the browser';
    const copy = linkedCopy({});
    const server = await serve(copy);
    const tab = await engine.newTab({ profile: true });
    try {
        const { source, first: want } = editCases.find((each) => each.program === 'arithdemo');
        for (const visit of ['first', 'second']) {
            await tab.open(`${server.origin}/`);
            await pressButton(tab, 'arithdemo', 'edit');
            await waitState(tab, 'arithdemo', ['ready', 'unavailable']);
            const state = await runEdited(tab, 'arithdemo', source);
            const first = (await pairs(tab, 'arithdemo'))[0]?.[0];
            if (state !== 'done' || first !== want) {
                fail(`on the ${visit} visit, Run of an edit ended ${state} with ${JSON.stringify(first)}: `
                    + (await editorStatus(tab, 'arithdemo')).text);
            }
            if (engine.name === 'chromium' && !(await fetchedFiles(tab))
                .some(({ path, served }) => path === '/compiler/llvm.core.wasm' && served)) {
                fail(`on the ${visit} visit, llvm.core.wasm was not had from the page's service worker`);
            }
            for (const name of Object.keys(JSON.parse(readFileSync(join(site, 'compiler/manifest.json'),
                'utf8')).files)) {
                rmSync(join(copy, 'compiler', name), { force: true });
                rmSync(join(copy, 'compiler', `${name}.gz`), { force: true });
            }
        }
        await expectNoFaults(tab, server);
    } finally {
        await tab.close();
        await server.close();
        rmSync(copy, { recursive: true });
    }
}

// The site on plain http from a name other than this machine's own, where
// the browser has neither Cache Storage nor service workers: Edit loads
// the compiler as the browser's cache has it, and Run of an edited
// arithdemo gives its output. Chromium's alone: puppeteer gives a context
// of Chromium's a proxy, here the site's server itself.
async function withoutStore(engine) {
    if (engine.name !== 'chromium') {
        return;
    }
    doing = 'loading the compiler where there is no Cache Storage';
    const server = await serve(site);
    const tab = await engine.newTab({ proxy: server.origin });
    try {
        await firstEdit(tab, 'a host on plain http', { origin: 'http://operator-demos.test', log: () => '' });
        if (await tab.evaluate(() => globalThis.isSecureContext || 'caches' in globalThis)) {
            fail('http://operator-demos.test/ was taken for a secure context');
        }
        await expectNoFaults(tab, server);
    } finally {
        await tab.close();
        await server.close();
    }
}

// A copy of the site in a folder of its own: links to the site's files,
// but for `files`, { 'compiler/NAME': bytes }, which are written. The
// folders of compiler/ (include/bits/, for one) are folders of the copy's
// own, so that a file removed from the copy is never the site's.
function linkedCopy(files) {
    const copy = scratch();
    const lay = (folder) => {
        mkdirSync(join(copy, folder), { recursive: true });
        for (const entry of readdirSync(join(site, folder), { withFileTypes: true })) {
            const path = join(folder, entry.name);
            if (path === 'compiler' || (folder.startsWith('compiler') && entry.isDirectory())) {
                lay(path);
            } else if (!Object.hasOwn(files, path)) {
                symlinkSync(join(site, path), join(copy, path));
            }
        }
    };
    lay('');
    for (const [path, bytes] of Object.entries(files)) {
        writeFileSync(join(copy, path), bytes);
    }
    return copy;
}

// A copy of the site on the host `name` whose compressed tar was cut short
// in copying: Edit says that the compiler could not be loaded, which file
// failed, and that the host's files may be at fault.
async function cutShort(engine, name) {
    doing = `loading a compiler cut short from ${name}`;
    const cut = 'compiler/llvm-resources.tar.gz';
    const copy = linkedCopy({ [cut]: readFileSync(join(site, cut)).subarray(0, 1000000) });
    const server = await startHost(name, copy);
    try {
        const tab = await engine.newTab();
        await tab.open(`${server.origin}/`);
        await pressButton(tab, 'arithdemo', 'edit');
        await waitState(tab, 'arithdemo', ['ready', 'unavailable']);
        const said = await editorStatus(tab, 'arithdemo');
        if (said.state !== 'unavailable' || !said.text.includes(cut) || !said.text.includes('web host')) {
            fail(`with ${cut} cut short, Edit says ${JSON.stringify(said)}`);
        }
        await tab.close();
    } finally {
        await server.stop();
        rmSync(copy, { recursive: true });
    }
}

// A site changed on the host `name` after a learner's visit, in a file
// that the browser, by the file's old date, takes from its cache without
// asking: Edit finds the cached file not the size that the site's manifest
// now says, asks the host for every file again, and loads.
async function staleCache(engine, name) {
    doing = `loading a compiler from ${name}, changed since the last visit`;
    const changed = 'compiler/lesson.h';
    const manifest = JSON.parse(readFileSync(join(site, 'compiler/manifest.json'), 'utf8'));
    const copy = linkedCopy({ [changed]: readFileSync(join(site, changed)),
        'compiler/manifest.json': JSON.stringify(manifest) });
    const daysAgo = (days) => new Date(Date.now() - days * 86400000);
    utimesSync(join(copy, changed), daysAgo(30), daysAgo(30));
    const server = await startHost(name, copy);
    try {
        const tab = await engine.newTab();
        for (const visit of ['first', 'second']) {
            await tab.open(`${server.origin}/`);
            await pressButton(tab, 'arithdemo', 'edit');
            await waitState(tab, 'arithdemo', ['ready', 'unavailable']);
            const said = await editorStatus(tab, 'arithdemo');
            if (said.state !== 'ready') {
                fail(`from ${name}, changed before the ${visit} visit, Edit says ${JSON.stringify(said)}`);
            }
            // The site changed: the file a line longer, dated later.
            const longer = `${readFileSync(join(site, changed), 'utf8')}// changed\n`;
            writeFileSync(join(copy, changed), longer);
            utimesSync(join(copy, changed), daysAgo(20), daysAgo(20));
            manifest.files['lesson.h'].bytes = Buffer.byteLength(longer);
            manifest.files['lesson.h'].sha256 = createHash('sha256').update(longer).digest('hex');
            writeFileSync(join(copy, 'compiler/manifest.json'), JSON.stringify(manifest));
        }
        await tab.close();
    } finally {
        await server.stop();
        rmSync(copy, { recursive: true });
    }
}

const checks = {
    // The page as it is built: every output as it is, every line paired,
    // everything that takes the focus named by its text and told apart,
    // the skip links, the pairing lit and followed by pointer, keyboard and
    // touch, one pair lit at a time, the page at phone width, nothing
    // wrong in the console or the network; and a worker started the
    // page's way kept within the page's policy.
    async page(engine) {
        const server = await serve(site);
        const tab = await engine.newTab();
        await tab.setViewport(1280, 900);
        await tab.open(`${server.origin}/`);
        await expectAllShown(tab);
        // The pairing is seen while the programs run where the engine's
        // stack traces give code offsets; WebKit's give none, and there the
        // page says, under each output, that it pairs by count.
        const byCount = await tab.evaluate(() => [...document.querySelectorAll('.output > .note')]
            .filter((note) => note.textContent.startsWith('This browser does not tell')).length);
        if (byCount !== (engineName === 'webkit' ? programs.length : 0)) {
            fail(`${byCount} programs say that this browser cannot tell which statement wrote a line`);
        }
        await expectNames(tab);
        await expectSkips(tab);

        // The Tab key moves the focus, and the light, to the next
        // statement; Enter follows a statement to its line and back. The
        // pointer lights what it is over, in whichever program, and the
        // focus the rest of the time.
        await tab.focus('#maskdemo-statement-3');
        await expectSteps(tab, [
            ['the Tab key', () => tab.press('Tab'), 'maskdemo-statement-4', 'maskdemo 4'],
            ['Enter', () => tab.press('Enter'), 'maskdemo-line-4', 'maskdemo 4'],
            ['Enter again', () => tab.press('Enter'), 'maskdemo-statement-4', 'maskdemo 4'],
            ['pointing at the second statement', () => tab.hover('#maskdemo-statement-2'),
                'maskdemo-statement-4', 'maskdemo 2'],
            ['pointing at arithdemo\'s fifth line', () => tab.hover('#arithdemo-line-5'),
                'maskdemo-statement-4', 'arithdemo 5'],
            ['the pointer leaving', () => tab.moveMouse(0, 0), 'maskdemo-statement-4', 'maskdemo 4'],
        ]);
        // The README's picture of the page is this one, of maskdemo lit up
        // (in Chromium), taken from the top of the page, where the output
        // pane is not held in sight by scrolling.
        await tab.screenshot(join(out, `page-maskdemo-${engine.name}.png`),
            { selector: '[data-program="maskdemo"]' });
        await tab.screenshot(join(out, `page-desktop-${engine.name}.png`), { fullPage: true });

        // A phone: a touch screen, 360 pixels wide. The page does not scroll
        // sideways (and the listings wrap their lines: layout.checks.mjs).
        await where('the phone', async () => {
            await tab.setViewport(360, 740, { phone: true });
            await tab.open(`${server.origin}/`);
            const [width, wide] = await tab.evaluate(() => [
                document.documentElement.clientWidth, document.documentElement.scrollWidth]);
            if (wide > width) {
                fail(`at phone width the page is ${wide} pixels wide and scrolls sideways in ${width}`);
            }
            await expectSteps(tab, [
                ['a tap on maskdemo\'s third statement', () => tab.tap('#maskdemo-statement-3'),
                    'maskdemo-line-3', 'maskdemo 3'],
            ]);
            await tab.screenshot(join(out, `page-phone-${engine.name}.png`), { fullPage: true });
        });

        await expectNoFaults(tab, server);
        await tab.close();
        await expectWorkerSandboxed(engine, server);
        await server.close();
    },

    // The page where things go wrong, one case at a time, each in a copy
    // of the site with its files changed: the page says what went wrong in
    // place of the output and shows the other programs as they are. Then
    // the site's page opened straight from disk, which cannot load its
    // scripts and says how to serve it.
    async failures(engine) {
        const truth = readFileSync(join(site, 'truthdemo.wasm'));
        const slipped = {
            inlineScript: '<script>document.body.dataset.inlineScript = "ran";</script>',
            inlineHandler: '<img src="icon.svg" alt="" '
                + 'onload="document.body.dataset.inlineHandler = \'ran\'">',
        };
        const cases = [
            // Served over HTTP, the page does not tell its visitor to serve it.
            ['without arithdemo.wasm', { 'arithdemo.wasm': null }, 'arithdemo', (what) =>
                what.output === null && what.problems.some((text) => text.includes(
                    'arithdemo.wasm could not be loaded (HTTP 404') && !text.includes('http.server'))],
            // What the page shows is what the .wasm file computes.
            ['with truthdemo.wasm as maskdemo.wasm', { 'maskdemo.wasm': truth }, 'maskdemo', (what) => {
                expectOutput('maskdemo, running truthdemo.wasm,', what, expected('truthdemo'));
                return what.paired === 0 && what.problems.some((text) => text.includes(
                    '6 output statements, but the program wrote 17 lines'));
            }],
            ['with arithdemo.wasm cut at its data', {
                'arithdemo.wasm': cutAtData(readFileSync(join(site, 'arithdemo.wasm'))),
            }, 'arithdemo', (what) => what.output === null && what.problems.some((text) =>
                text.startsWith('arithdemo was stopped: it ')
                && text.includes('arithdemo.wasm may be damaged'))],
            // The status as a shell shows it: exit(-1) is 255.
            ['with a maskdemo.wasm that exits with -1', { 'maskdemo.wasm': exitMinusOne() }, 'maskdemo',
                (what) => what.output === '' && what.status === 'Exit status 255.'],
            // Without the compiler, Edit says that editing is not available,
            // and the lesson stays as it is.
            ['without the editor\'s compiler', {}, null, async (what, tab) => {
                await tab.click('[data-program="truthdemo"] button[data-action="edit"]');
                const said = await tab.waitFor(() => {
                    const status = document.querySelector('[data-program="truthdemo"] .editor-status');
                    return status.dataset.state === 'unavailable' && status.textContent;
                });
                return said.includes('Editing is not available in this copy of the page');
            }],
            // Only the page's Content-Security-Policy keeps these from running.
            ['with script slipped into its HTML', {
                'index.html': readFileSync(join(site, 'index.html'), 'utf8')
                    .replace('</body>', `${Object.values(slipped).join('\n')}\n</body>`),
            }, null, async (what, tab) => (await tab.evaluate((names) => names.filter(
                (name) => document.body.dataset[name]), Object.keys(slipped))).length === 0],
        ];
        const tab = await engine.newTab();
        for (const [what, files, program, right] of cases) {
            doing = `opening the page ${what}`;
            const broken = scratch();
            // Each copy is of a site built without the editor's compiler.
            cpSync(site, broken, { recursive: true, filter: (path) => path !== join(site, 'compiler') });
            for (const [name, bytes] of Object.entries(files)) {
                if (bytes === null) {
                    rmSync(join(broken, name));
                } else {
                    writeFileSync(join(broken, name), bytes);
                }
            }
            const server = await serve(broken);
            await tab.goto(`${server.origin}/`);
            doing = `waiting for the outputs ${what}`;
            await tab.waitFor(() => document.body.dataset.state === 'done');
            doing = `reading the page ${what}`;
            const shownThen = program && await shown(tab, program);
            if (!await right(shownThen, tab)) {
                fail(`${what}, the page shows ${JSON.stringify(shownThen ?? 'script that ran')}`);
            }
            for (const other of programs.filter((name) => name !== program)) {
                const otherShown = await shown(tab, other);
                expectOutput(`${other} (${what})`, otherShown, expected(other));
                expectPaired(`${other} (${what})`, otherShown);
            }
            doing = `closing the server of the page ${what}`;
            await server.close();
            rmSync(broken, { recursive: true });
        }

        doing = 'opening the page from disk';
        // No engine runs a module script from a file: address (Firefox as
        // it ships, with security.fileuri.strict_origin_policy): the
        // page's own notes say so and how to serve it.
        await tab.goto(pathToFileURL(join(site, 'index.html')).href);
        await tab.waitFor(() => document.readyState === 'complete');
        const fromDisk = await tab.evaluate(() => ({
            state: document.body.dataset.state ?? null,
            note: document.getElementById('not-started')?.textContent ?? null,
            notRun: [...document.querySelectorAll('[data-program] .problem')]
                .map((node) => node.textContent),
        }));
        if (fromDisk.state !== null
            || !fromDisk.note?.includes('python3 -m http.server --bind 127.0.0.1')
            || fromDisk.notRun.length !== programs.length
            || !fromDisk.notRun.every((text) => text.startsWith('Not run'))) {
            fail(`opened from disk, the page shows ${JSON.stringify(fromDisk)}`);
        }
        await tab.close();
    },

    // The editor: nothing of the compiler is fetched before Edit; an edit
    // of each program gives its output, paired as written; a compile error
    // is shown with its line, marked in the editor, and taken to; programs
    // that do not end are stopped, and one that traps is reported; Reset
    // brings the lesson back; a link carries a changed source into a new
    // tab, which runs nothing until Run is pressed.
    async editor(engine) {
        const server = await serve(site);
        const tab = await engine.newTab();
        await tab.setViewport(1280, 900);
        await tab.open(`${server.origin}/`);
        // What the page itself has fetched; the compiler's worker, which
        // fetches the compiler, does not start before Edit.
        const fetched = () => tab.evaluate(() => performance.getEntriesByType('resource')
            .map((entry) => new URL(entry.name).pathname));
        const early = (await fetched()).filter((path) => path.startsWith('/compiler/')
            || path.endsWith('-worker.js'));
        if (early.length > 0) {
            fail(`before Edit the page fetched ${early.join(', ')}`);
        }
        doing = 'loading the compiler';
        // Every change of the status lines' text, which a screen reader
        // reads out: a handful while the compiler loads, not one a piece.
        await tab.evaluate(() => {
            window.statusTexts = [];
            for (const node of document.querySelectorAll('.editor-status')) {
                new MutationObserver(() => window.statusTexts.push(node.textContent))
                    .observe(node, { childList: true, characterData: true, subtree: true });
            }
        });
        await pressButton(tab, 'maskdemo', 'edit');
        await waitState(tab, 'maskdemo', ['ready', 'unavailable']);
        const loaded = await editorStatus(tab, 'maskdemo');
        if (loaded.state !== 'ready') {
            fail(`the compiler did not load: ${loaded.text}`);
            await server.close();
            return;
        }
        const loadingTold = await tab.evaluate(() => window.statusTexts.splice(0));
        if (loadingTold.length > 8 || !loadingTold[0]?.startsWith('Loading the compiler')) {
            fail(`while the compiler loaded the status line said ${loadingTold.length} things, `
                + `first ${JSON.stringify(loadingTold[0])}`);
        }
        const label = await tab.evaluate(() => document.getElementById('maskdemo-editor').labels[0]?.textContent);
        if (label !== 'maskdemo.cpp') {
            fail(`the editor is labelled ${JSON.stringify(label)}`);
        }

        for (const { program, source, input, first, last, pairs: want, says, told, whole } of editCases) {
            doing = `running an edit of ${program}`;
            const state = await runEdited(tab, program, source, input);
            const got = await pairs(tab, program);
            const what = await shown(tab, program);
            if (state !== 'done' || !what.status?.startsWith('Exit status 0.')) {
                fail(`${program}, edited, ended ${state} with ${JSON.stringify(what.status)}`);
            }
            if (first && got[0]?.[0] !== first) {
                fail(`${program}, edited, wrote ${JSON.stringify(got[0]?.[0])} first, not ${first}`);
            }
            if (last && got[got.length - 1]?.[0] !== last) {
                fail(`${program}, edited, wrote ${JSON.stringify(got[got.length - 1]?.[0])} last, not ${last}`);
            }
            if (says && !what.status.includes(says)) {
                fail(`${program}, edited: the page says ${JSON.stringify(what.status)}`);
            }
            if (want && JSON.stringify(got) !== JSON.stringify(want)) {
                fail(`${program}, edited, is paired as ${JSON.stringify(got)}`);
            }
            const status = (await editorStatus(tab, program)).text;
            if (told && !status.endsWith(told)) {
                fail(`${program}, edited, says ${JSON.stringify(status)}, not ${told}`);
            }
            if (whole) {
                await waitLong(tab, (css, length) => document.querySelector(css).textContent.length >= length,
                    `${section(program)} .output pre.listing`, whole.length);
                expectOutput(`${program}, edited`, await shown(tab, program), Buffer.from(whole));
            }
            // Every line, an empty one too, is a target a row high.
            const low = await tab.evaluate((css) => [...document.querySelectorAll(`${css} .line`)]
                .filter((node) => node.getBoundingClientRect().height < 24).map((node) => node.id), section(program));
            if (low.length > 0) {
                fail(`${program}, edited: lines ${low.join(', ')} are less than 24 pixels high`);
            }
            // The listing is marked again once the editor has closed, with
            // the statements that wrote.
            const marked = new Set(want?.flatMap(([, statements]) => statements));
            if (want && what.statements.length !== marked.size) {
                fail(`after Run the listing of ${program} marks ${what.statements.length} statements, not ${marked.size}`);
            }
        }
        // Edit keeps the page where it is and puts the caret at the
        // statement lit last; Run keeps the caret's place for the next Edit.
        doing = 'opening the editor again';
        const reopen = (focusStatement) => tab.evaluate(async (css, nth) => {
            const node = document.querySelector(css);
            const statement = node.querySelectorAll('.source .statement')[nth];
            statement?.focus();
            await new Promise((resolve) => setTimeout(resolve, 50));
            const before = window.scrollY;
            node.querySelector('button[data-action="edit"]').click();
            while (!node.querySelector('textarea')) {
                await new Promise((resolve) => setTimeout(resolve, 20));
            }
            const area = node.querySelector('textarea');
            return {
                statement: Number(/^line (\d+)/.exec(statement?.getAttribute('aria-label'))?.[1]),
                caret: area.selectionStart,
                line: area.value.slice(0, area.selectionStart).split('\n').length,
                moved: window.scrollY - before,
                focused: document.activeElement === area,
            };
        }, section('arithdemo'), focusStatement);
        const reopened = await reopen(0);
        if (reopened.line !== reopened.statement || reopened.moved !== 0 || !reopened.focused) {
            fail(`Edit, with a statement lit, opened the editor as ${JSON.stringify(reopened)}`);
        }
        const keptAt = await tab.evaluate((id) => {
            const area = document.getElementById(id);
            area.setSelectionRange(30, 30);
            return area.selectionStart;
        }, 'arithdemo-editor');
        await pressButton(tab, 'arithdemo', 'run');
        await waitState(tab, 'arithdemo', ['done', 'failed', 'stopped', 'unavailable']);
        const kept = await reopen(-1);
        if (kept.caret !== keptAt || kept.moved !== 0) {
            fail(`Edit after a Run opened the editor as ${JSON.stringify(kept)}, not with the caret at ${keptAt}`);
        }

        // Once the compiler is loaded, no status line says it is loading.
        const laterTold = await tab.evaluate(() => window.statusTexts.filter((text) => text.includes('Loading')));
        if (laterTold.length > 0) {
            fail(`after the compiler loaded a status line said ${JSON.stringify(laterTold[0])}`);
        }
        // After a run of a changed source, its heading no longer links to
        // the lesson's file.
        const heading = await tab.evaluate((css) => {
            const node = document.querySelector(`${css} .source h3`);
            return { text: node.textContent, links: node.querySelectorAll('a').length };
        }, section('maskdemo'));
        if (heading.text !== 'Source: your changed maskdemo.cpp' || heading.links !== 0) {
            fail(`after an edit ran, the source's heading is ${JSON.stringify(heading)}`);
        }

        // <bits/stdc++.h>, which many courses start with, is the project's
        // own, with every standard header that the compiler's library has.
        doing = 'running a program that includes <bits/stdc++.h>';
        const everything = '#include <bits/stdc++.h>\n\nusing namespace std;\n\nint main() {\n'
            + '    vector<int> v{3, 1, 2};\n    sort(v.begin(), v.end());\n'
            + '    for (int x : v) {\n        cout << x << \'\\n\';\n    }\n}\n';
        const allState = await runEdited(tab, 'maskdemo', everything);
        const all = await shown(tab, 'maskdemo');
        if (allState !== 'done' || !all.status?.startsWith('Exit status 0.')) {
            fail(`a program with <bits/stdc++.h> ended ${allState} with ${JSON.stringify(all.status)}`);
        }
        expectOutput('a program with <bits/stdc++.h>', all, Buffer.from('1\n2\n3\n'));

        // A compile error: its line and column in the page's text, its line
        // marked beside the text, no output, and the caret taken there.
        doing = 'compiling an error';
        const broken = edit(sourceOf('maskdemo'), '    int left = value << 1;', '    int left = value <<;');
        const line = broken.split('\n').findIndex((text) => text.includes('value <<;')) + 1;
        if (await runEdited(tab, 'maskdemo', broken) !== 'failed') {
            fail('a source that does not compile was not reported as such');
        }
        const error = await tab.evaluate((css) => {
            const node = document.querySelector(css);
            return {
                diagnostics: [...node.querySelectorAll('.diagnostic')].map((item) => item.textContent),
                marked: [...node.querySelectorAll('.editor-gutter .mark')].map((mark) => mark.textContent),
                invalid: node.querySelector('textarea').getAttribute('aria-invalid'),
                lines: node.querySelectorAll('.output .line').length,
                // The messages in full are a named box that Tab reaches, to
                // scroll it with the keyboard when it is wider than its room.
                box: [...node.querySelectorAll('.compiler-messages')].map((box) => [box.tabIndex,
                    box.getAttribute('role'), box.getAttribute('aria-label')]),
            };
        }, section('maskdemo'));
        if (!error.diagnostics.some((text) => text.startsWith(`maskdemo.cpp:${line}:`) && text.includes('error'))
            || !error.marked.includes(String(line)) || error.invalid !== 'true' || error.lines !== 0
            || JSON.stringify(error.box) !== JSON.stringify([[0, 'region', 'The compiler\'s messages about maskdemo.cpp']])) {
            fail(`a compile error on line ${line} is shown as ${JSON.stringify(error)}`);
        }
        // The focus is on the first message; choosing it, with its line out
        // of sight above, brings the line into view and marks it.
        const focused = await tab.evaluate((css) => document.activeElement
            === document.querySelector(`${css} .diagnostic`), section('maskdemo'));
        if (!focused) {
            fail('after a failed compile the focus is not on the first message');
        }
        await tab.evaluate((css) => {
            document.querySelector(`${css} .diagnostic`).scrollIntoView({ block: 'start' });
            window.scrollBy(0, -4);
        }, section('maskdemo'));
        await tab.click(`${section('maskdemo')} .diagnostic`);
        const caret = await tab.evaluate((css) => {
            const area = document.activeElement;
            const chosen = document.querySelector(`${css} .editor-gutter .chosen`)?.getBoundingClientRect();
            return {
                line: area.tagName === 'TEXTAREA' ? area.value.slice(0, area.selectionStart).split('\n').length : null,
                chosen: chosen && chosen.top >= 0 && chosen.bottom <= window.innerHeight,
            };
        }, section('maskdemo'));
        if (caret.line !== line || !caret.chosen) {
            fail(`choosing the diagnostic put the caret on line ${caret.line}, not ${line}, `
                + `its line marked and in view: ${caret.chosen}`);
        }

        // A source without main compiles but does not link, as natively.
        doing = 'compiling a source without main';
        const noMain = edit(sourceOf('maskdemo'), 'int main()', 'int notMain()');
        const unlinked = await runEdited(tab, 'maskdemo', noMain);
        const linkMessages = await tab.evaluate((css) => document.querySelector(css)?.textContent,
            `${section('maskdemo')} .compiler-messages`);
        if (unlinked !== 'failed' || !linkMessages?.includes('undefined reference to \'main\'')) {
            fail(`a source without main ended ${unlinked} with ${JSON.stringify(linkMessages)}`);
        }

        // A recursion of templates with no end meets clang's own limit.
        doing = 'compiling an endless recursion of templates';
        const recursion = 'template <int N> struct Count { static const int value = Count<N + 1>::value; };\n'
            + 'int main() { return Count<0>::value; }\n';
        const recursed = await runEdited(tab, 'maskdemo', recursion);
        const recursionMessages = await tab.evaluate((css) => document.querySelector(css)?.textContent,
            `${section('maskdemo')} .compiler-messages`);
        if (recursed !== 'failed'
            || !recursionMessages?.includes('recursive template instantiation exceeded maximum depth')) {
            fail(`an endless template recursion ended ${recursed} with ${JSON.stringify(recursionMessages)}`);
        }

        // A source past the page's limit is not compiled, and says why;
        // nothing of the last run is left in the output.
        doing = 'running 70,000 empty lines';
        const long = await runEdited(tab, 'maskdemo', '\n'.repeat(70000));
        const longTold = await editorStatus(tab, 'maskdemo');
        const longShown = await shown(tab, 'maskdemo');
        if (long !== 'failed' || !longTold.text.includes('at most 10,000 lines')
            || longShown.lines.length !== 0 || longShown.output !== null) {
            fail(`70,000 empty lines ended ${long}: ${JSON.stringify(longTold.text)}, `
                + `${longShown.lines.length} lines of output shown`);
        }

        // Stop and Reset during a slow compile end it at once; Run is there
        // to press again, and the stops below show that it works.
        doing = 'stopping a compile';
        await putSource(tab, 'maskdemo', slowSource);
        await pressButton(tab, 'maskdemo', 'run');
        await waitState(tab, 'maskdemo', ['compiling']);
        await pressButton(tab, 'maskdemo', 'stop');
        await waitState(tab, 'maskdemo', ['stopped', 'done', 'failed', 'unavailable']);
        const stopped = await editorStatus(tab, 'maskdemo');
        if (stopped.state !== 'stopped' || !stopped.text.includes('Stop button')) {
            fail(`Stop during a compile gave ${JSON.stringify(stopped)}`);
        }
        doing = 'resetting during a compile';
        await pressButton(tab, 'maskdemo', 'run');
        await waitState(tab, 'maskdemo', ['compiling']);
        await pressButton(tab, 'maskdemo', 'reset');
        await waitState(tab, 'maskdemo', ['reset']);
        await pressButton(tab, 'maskdemo', 'edit');
        await waitLong(tab, (id) => Boolean(document.getElementById(id)), 'maskdemo-editor');
        if (await tab.evaluate((css) => document.querySelector(css).disabled,
            `${section('maskdemo')} button[data-action="run"]`)) {
            fail('after Reset during a compile, Run is disabled');
        }

        // The lesson's own program after each stop shows that the page
        // still works: Reset brings back its output, and it runs again.
        for (const { what, source, stop, says, bytes, keeps } of stopCases) {
            doing = `running ${what}`;
            if (stop) {
                await putSource(tab, 'maskdemo', source);
                await pressButton(tab, 'maskdemo', 'run');
                await waitState(tab, 'maskdemo', ['running']);
                await waitLong(tab, (css, text) => document.querySelector(css)?.textContent === text,
                    `${section('maskdemo')} .output .live`, expected('maskdemo').toString());
                await pressButton(tab, 'maskdemo', 'stop');
                await waitState(tab, 'maskdemo', ['done']);
            } else {
                await runEdited(tab, 'maskdemo', source);
            }
            // The status line, which a screen reader reads out, says it too.
            const result = await shown(tab, 'maskdemo');
            const told = (await editorStatus(tab, 'maskdemo')).text;
            if (!result.status?.includes(says) || !told.includes(says)) {
                fail(`${what}: the page says ${JSON.stringify(result.status)}, `
                    + `its status line ${JSON.stringify(told)}`);
            }
            if (bytes !== undefined && Buffer.byteLength(result.output ?? '') !== bytes) {
                fail(`${what}: the output shown is ${Buffer.byteLength(result.output ?? '')} bytes`);
            }
            if (keeps) {
                expectOutput(`maskdemo stopped after ${what}`, result, expected('maskdemo'));
            }
            await pressButton(tab, 'maskdemo', 'reset');
            await waitState(tab, 'maskdemo', ['reset']);
            expectOutput(`maskdemo after ${what} and Reset`, await shown(tab, 'maskdemo'), expected('maskdemo'));
        }
        doing = 'running the lesson\'s maskdemo again';
        if (await runEdited(tab, 'maskdemo', sourceOf('maskdemo')) !== 'done') {
            fail('the lesson\'s maskdemo did not run again after the stops');
        }
        expectOutput('maskdemo, run again', await shown(tab, 'maskdemo'), expected('maskdemo'));

        // Undefined behaviour stops the program at its line, which the
        // editor, still open, marks as it marks a compiler's message, the
        // message chosen.
        for (const { what, code, says } of undefinedCases) {
            doing = `running ${what}`;
            const source = beforeReturn(sourceOf('maskdemo'), code);
            const at = source.split('\n').indexOf(code.split('\n').pop()) + 1;
            await runEdited(tab, 'maskdemo', source);
            const told = (await editorStatus(tab, 'maskdemo')).text;
            const seen = await tab.evaluate((css) => ({
                marked: [...document.querySelectorAll(`${css} .editor-gutter .mark`)].map((mark) => mark.textContent),
                chosen: document.activeElement.classList.contains('diagnostic') ? document.activeElement.textContent : null,
            }), section('maskdemo'));
            if (!told.includes(`Stopped at line ${at}: ${says}:`) || !seen.marked.includes(String(at))
                || !seen.chosen?.startsWith(`maskdemo.cpp:${at}:`)) {
                fail(`${what}: the status line says ${JSON.stringify(told)}, and the editor shows `
                    + `${JSON.stringify(seen)}, not line ${at}`);
            }
        }

        // Nothing that the page does not give a program can be imported.
        for (const { module, name, source } of escapeCases) {
            doing = `running a program that imports ${name} from ${module}`;
            await runEdited(tab, 'maskdemo', source);
            const told = (await editorStatus(tab, 'maskdemo')).text;
            const result = await shown(tab, 'maskdemo');
            if (!told.includes(`Not run: it imports "${name}" from "${module}"`) || result.output) {
                fail(`a program importing ${name} from ${module}: the status line says ${JSON.stringify(told)}, `
                    + `and it wrote ${JSON.stringify(result.output)}`);
            }
        }

        // The stack holds a deep recursion and a large local array, and
        // running out of it is said so.
        for (const { what, source, first, says } of stackCases) {
            doing = `running ${what}`;
            await runEdited(tab, 'maskdemo', source);
            const told = (await editorStatus(tab, 'maskdemo')).text;
            const got = await pairs(tab, 'maskdemo');
            if ((first && got[0]?.[0] !== first) || (says && !told.includes(says))) {
                fail(`${what}: the status line says ${JSON.stringify(told)}, and the output begins `
                    + `${JSON.stringify(got[0]?.[0])}`);
            }
        }

        // The text is locked while it compiles and runs, and a double
        // click on Run is one run.
        doing = 'typing during a run';
        const endless = stopCases[0].source;
        await putSource(tab, 'maskdemo', endless);
        await tab.evaluate(() => {
            window.workersStarted = 0;
            const Started = window.Worker;
            window.Worker = class extends Started {
                constructor(...args) {
                    super(...args);
                    window.workersStarted += 1;
                }
            };
        });
        await tab.evaluate((css) => {
            const run = document.querySelector(css);
            run.click();
            run.click();
        }, `${section('maskdemo')} button[data-action="run"]`);
        await tab.click('#maskdemo-editor');
        await tab.press('x');
        await waitState(tab, 'maskdemo', ['running']);
        await tab.press('y');
        const during = await tab.evaluate((css) => ({
            text: document.getElementById('maskdemo-editor')?.value,
            note: document.querySelector(`${css} .editor-locked`)?.hidden === false,
        }), section('maskdemo'));
        await pressButton(tab, 'maskdemo', 'stop');
        await waitState(tab, 'maskdemo', ['done']);
        const started = await tab.evaluate(() => window.workersStarted);
        if (during.text !== endless || !during.note || started !== 1) {
            fail(`during a run the editor held ${JSON.stringify(during)}, and a double click started ${started} runs`);
        }
        await pressButton(tab, 'maskdemo', 'edit');
        if (await tab.evaluate(() => document.getElementById('maskdemo-editor')?.value) !== endless) {
            fail('after a run, Edit brought back another text than the one run');
        }


        // A link: made from an edit, opened in a new tab, it opens the
        // editor with that source and says so, and runs nothing before Run.
        doing = 'following a link';
        const { source } = editCases.find((each) => each.program === 'arithdemo');
        await putSource(tab, 'arithdemo', source, 'ü 1\n');
        await pressButton(tab, 'arithdemo', 'link');
        await waitState(tab, 'arithdemo', ['link']);
        const link = await tab.evaluate((css) => document.querySelector(css).href,
            `${section('arithdemo')} .editor-link a`);
        // This page is served on 127.0.0.1, which only this machine reaches:
        // the link is made, but the page says that pupils cannot open it.
        // The status line, read out, does not read out the address.
        const linkTold = (await editorStatus(tab, 'arithdemo')).text;
        if (!linkTold.includes('Pupils cannot open it') || !linkTold.includes('published copy')
            || linkTold.includes(LINK_MARK)) {
            fail(`Link on 127.0.0.1 says ${JSON.stringify(linkTold)}`);
        }
        const linked = await engine.newTab();
        await linked.open(link);
        const opened = await linked.evaluate((css) => {
            const node = document.querySelector(css);
            return {
                text: node.querySelector('textarea')?.value,
                input: node.querySelector('.editor-input')?.value,
                state: node.querySelector('.editor-status').dataset.state,
                output: node.querySelector('.output .line')?.textContent,
                fetched: performance.getEntriesByType('resource').map((entry) => new URL(entry.name).pathname),
            };
        }, section('arithdemo'));
        if (opened.text !== source || opened.input !== 'ü 1\n' || opened.state !== 'linked'
            || opened.output !== '15 + 55 = 70') {
            fail(`the link opened ${JSON.stringify(opened)}`);
        }
        if (opened.fetched.some((path) => path.startsWith('/compiler/') || path.endsWith('-worker.js'))) {
            fail(`the link's page loaded the compiler or ran before Run: ${opened.fetched.join(', ')}`);
        }
        await pressButton(linked, 'arithdemo', 'run');
        await waitState(linked, 'arithdemo', ['done', 'failed', 'unavailable']);
        if ((await pairs(linked, 'arithdemo'))[0]?.[0] !== '16 + 55 = 71'
            || !(await editorStatus(linked, 'arithdemo')).text.endsWith('Standard input: 1 line, 5 bytes.')) {
            fail('the link\'s source did not run as edited, with its input');
        }
        await linked.close();
        // The same link followed in the tab that has the page open, which
        // changes only the fragment, opens the editor there as well; made
        // as links were before they carried input, it has none.
        doing = 'following a link in the same tab';
        const [, withoutInput] = /^(.*#edit=\w+:[\w-]+):[\w-]+$/.exec(link) ?? [];
        if (!withoutInput) {
            fail(`the link ${link} carries no input`);
        }
        await pressButton(tab, 'arithdemo', 'reset');
        await waitState(tab, 'arithdemo', ['reset']);
        await tab.evaluate((href) => {
            window.location.hash = new URL(href).hash;
        }, withoutInput ?? link);
        await waitState(tab, 'arithdemo', ['linked']);
        const again = await tab.evaluate((css) => ({
            text: document.querySelector(`${css} textarea`)?.value,
            input: document.querySelector(`${css} .editor-input`)?.value,
            output: document.querySelector(`${css} .output .line`)?.textContent,
        }), section('arithdemo'));
        if (again.text !== source || again.input !== '' || again.output !== '15 + 55 = 70') {
            fail(`the link followed in the same tab opened ${JSON.stringify(again)}`);
        }
        // A link that names a program that the page does not have says so.
        doing = 'following a link to a program that does not exist';
        await tab.evaluate((href) => {
            window.location.hash = new URL(href).hash.replace('arithdemo:', 'nosuchdemo:');
        }, link);
        const unknown = await waitLong(tab, (css) => [...document.querySelectorAll(`${css} .problem`)]
            .find((node) => node.textContent.includes('names a program'))?.textContent, section('arithdemo'));
        if (!unknown?.includes('"nosuchdemo", that this page does not have')) {
            fail(`a link to a program that does not exist is told as ${JSON.stringify(unknown)}`);
        }
        // A short link that inflates to more than the editor takes (here
        // 2 MB of empty lines in 2 KB) is refused as it inflates, not put
        // whole into the editor.
        doing = 'following a link to a program too large';
        const huge = deflateRawSync(Buffer.from('\n'.repeat(2000000))).toString('base64url');
        await tab.evaluate((text) => {
            window.location.hash = `#edit=maskdemo:${text}`;
        }, huge);
        const tooLarge = await waitLong(tab, (css) => [...document.querySelectorAll(`${css} .problem`)]
            .find((node) => node.textContent.includes('larger than the editor takes'))?.textContent,
        section('maskdemo'));
        if (!tooLarge) {
            fail('a link to a program too large for the editor was not refused');
        }

        // A source run twice unchanged is compiled once: the second Run
        // runs the first one's module, to the same output.
        doing = 'running an unchanged source again';
        const twice = [];
        for (let run = 0; run < 2; run++) {
            const state = await runEdited(tab, 'arithdemo', `${source}// run twice\n`);
            twice.push({ state, reused: await tab.evaluate((css) => document.querySelector(css).dataset.reused,
                `${section('arithdemo')} .editor-status`), output: (await pairs(tab, 'arithdemo'))[0]?.[0] });
        }
        if (JSON.stringify(twice.map(({ state, reused }) => [state, reused]))
            !== '[["done","false"],["done","true"]]' || twice[1].output !== twice[0].output) {
            fail(`a source run twice unchanged gave ${JSON.stringify(twice)}`);
        }

        // A "Trojan source": bidirectional controls in a comment make a
        // line read as if an `if` guarded it, and one is in a statement's
        // text too. The editor and a link's status say what the source
        // holds and where; after Run the listing shows each control as a
        // mark, in its text and in the statement's name, with a note.
        doing = 'a source with bidirectional controls';
        const BIDI = /[\u202a-\u202e\u2066-\u2069]/;
        const trojan = edit(edit(sourceOf('arithdemo'), '    int a = 15;\n',
            '    int a = 15;\n    /*\u202e } \u2066if (a == 0)\u2069 \u2066 begin only when zero */\n'),
        '<< " + " <<', '<< " +\u202e " <<');
        const held = trojan.split('\n').flatMap((text, n) => (BIDI.test(text) ? [n + 1] : []));
        const trojanLines = `bidirectional control characters (lines ${held.join(', ')})`;
        await putSource(tab, 'arithdemo', trojan);
        await pressButton(tab, 'arithdemo', 'link');
        await waitState(tab, 'arithdemo', ['link']);
        await tab.evaluate((css) => {
            window.location.hash = new URL(document.querySelector(css).href).hash;
        }, `${section('arithdemo')} .editor-link a`);
        await waitState(tab, 'arithdemo', ['linked']);
        const warned = await tab.evaluate((css) => ({
            status: document.querySelector(`${css} .editor-status`).textContent,
            note: document.querySelector(`${css} .editor-controls:not([hidden])`)?.textContent,
        }), section('arithdemo'));
        if (!warned.status.includes(trojanLines) || !warned.note?.includes(trojanLines)) {
            fail(`the editor with a Trojan source says ${JSON.stringify(warned)}`);
        }
        await pressButton(tab, 'arithdemo', 'run');
        await waitState(tab, 'arithdemo', ['done', 'failed', 'unavailable']);
        const listed = await tab.evaluate((css) => ({
            text: document.querySelector(`${css} .source pre.listing`)?.textContent,
            names: [...document.querySelectorAll(`${css} .source .statement`)]
                .map((node) => node.getAttribute('aria-label')).join('\n'),
            note: document.querySelector(`${css} .source > .note`)?.textContent,
        }), section('arithdemo'));
        if (!listed.text || BIDI.test(listed.text) || BIDI.test(listed.names)
            || !listed.text.includes('/*\u27e8U+202E\u27e9 } \u27e8U+2066\u27e9if (a == 0)\u27e8U+2069\u27e9')
            || !listed.names.includes('" +\u27e8U+202E\u27e9 "') || !listed.note?.includes(trojanLines)) {
            fail(`after Run a Trojan source is listed as ${JSON.stringify(listed)}`);
        }

        await expectNoFaults(tab, server);
        await tab.close();
        await server.close();
        await keptCompiler(engine);
        await withoutStore(engine);
    },

    // The one-file lesson, copied into a folder of its own and opened from
    // there: all three programs run and show their outputs, nothing is
    // loaded, its Content-Security-Policy allows its own script and style
    // by their hashes and nothing inline besides, and script slipped into
    // it does not run.
    async 'lesson-file'(engine) {
        const html = readFileSync(lessonFile, 'utf8');
        const policy = html.match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/)?.[1];
        if (!policy || !/script-src 'sha256-[\w+/=]+' 'wasm-unsafe-eval';/.test(policy)
            || !/style-src 'sha256-[\w+/=]+';/.test(policy) || policy.includes('unsafe-inline')
            || !policy.startsWith("default-src 'none';")) {
            fail(`the one-file lesson's Content-Security-Policy is ${JSON.stringify(policy)}`);
        }
        // It has no compiler beside it, and so no links to its licences.
        if (html.includes('compiler/LICENSES/')) {
            fail('the one-file lesson links to the compiler\'s licences, which it does not carry');
        }
        const folder = scratch();
        const copy = join(folder, 'operator-demos-lesson.html');
        cpSync(lessonFile, copy);
        const slippedCopy = join(folder, 'slipped.html');
        writeFileSync(slippedCopy, html.replace('</body>',
            '<script>document.body.dataset.inlineScript = "ran";</script>\n</body>'));

        const tab = await engine.newTab();
        await tab.open(pathToFileURL(copy).href);
        await expectAllShown(tab);
        await expectNames(tab);
        await expectNoFaults(tab);
        await tab.open(pathToFileURL(slippedCopy).href);
        if (await tab.evaluate(() => document.body.dataset.inlineScript)) {
            fail('script slipped into the one-file lesson ran');
        }
        await tab.close();
        rmSync(folder, { recursive: true });
    },
};

for (const name of Object.keys(SERVERS)) {
    checks[`host.${name}`] = (engine) => host(engine, name);
}

if (!checks[check] || !ENGINES.includes(engineName)) {
    console.log('usage: node page.test.mjs CHECK ENGINE SITE LESSON EXPECTED MODULES OUT '
        + `(CHECK is one of: ${Object.keys(checks).join(', ')}; ENGINE one of: ${ENGINES.join(', ')})`);
    process.exit(2);
}
const found = find(engineName);
if (found.missing) {
    skip(found.missing);
}
const server = SERVERS[check.replace(/^host\./, '')];
if (check.startsWith('host.') && !existsSync(server.program)) {
    skip(`${server.program} is not installed (Debian package ${server.package})`);
}
for (const module of ['puppeteer-core', 'selenium-webdriver']) {
    if (!existsSync(join(modules, 'node_modules', module))) {
        if (!process.env.NPM) {
            skip(`npm is not installed, so ${module} could not be installed`);
        }
        fail(`${module} is not installed in ${modules}: build the project first`);
        process.exit(1);
    }
}
const engine = await start(engineName, modules);
try {
    doing = `checking ${check}`;
    await checks[check](engine);
    doing = 'closing the engine';
} finally {
    await engine.close();
}
process.exit(failed ? 1 : 0);
