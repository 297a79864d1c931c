// Every sentence that the page shows of its own, in one table: the
// outcome of a run, what the editor says at each step, the notes beside a
// program's source and output, and the page's own faults. This is the
// only copy of the wording: the modules hand words() a key and the values
// that go into it, and never build a sentence themselves, so that the
// page in another language is one more table of the same keys.
//
// An entry is a string, or a function of the values that it names. Text
// between backticks is code, which the page shows as code (render.js's
// wordsNodes); words() leaves the backticks out.

import { LIMITS } from './limits.js';

const kib = (bytes) => `${bytes / 1024} KiB`;
const seconds = (ms) => `${ms / 1000} s`;
const count = (number) => number.toLocaleString('en');
const plural = (number, word) => `${count(number)} ${word}${number === 1 ? '' : 's'}`;
// "an int", "a long": a type's name after its article.
const article = (name) => `${/^[aeiou]/.test(name) ? 'an' : 'a'} ${name}`;
// A value that undefined.cpp could not tell, as one wider than 64 bits.
const told = (value) => value ?? 'a value';
// What a null pointer was used for (undefined.cpp's access), {type} the
// type that it points to, after its article.
const POINTER_USES = {
    load: 'a read of {type} through a null pointer',
    store: 'a write of {type} through a null pointer',
    reference: 'a reference to {type} bound to a null pointer',
    'member-access': 'a member of {type} used through a null pointer',
    'member-call': 'a member function of {type} called through a null pointer',
    constructor: '{type} made at a null pointer',
    cast: 'a null pointer cast to {type}',
    use: 'a null pointer used as {type}',
};

const WORDS = {
    // How a learner's program ended (run-program.js's outcome): the status
    // line under its output and, after the sentence of how it ran, the
    // editor's status line.
    exitStatus: ({ status }) => `Exit status ${status}.`,
    stoppedTime: `Stopped: it ran for ${seconds(LIMITS.runMs)}, the page's time limit.`,
    stoppedByStop: 'Stopped with the Stop button.',
    stoppedOutput: `Stopped: it wrote ${kib(LIMITS.outputBytes)}, the page's output limit; `
        + 'the output shown ends there.',
    stoppedSignal: ({ signal }) => `Stopped: the program raised signal ${signal}.`,
    stoppedUndefined: ({ where, what }) => `Stopped at ${where}: ${what}: its behaviour is undefined `
        + 'in C++, so the page stops the program there.',
    undefinedWhere: ({ line, file }) => (file ? `line ${line} of ${file}` : `line ${line}`),
    // What the program did, by the kind and the values that undefined.cpp
    // tells (a value that it could not tell is missing): the editor's
    // message at its line, the line of standard error, and the stop.
    undefinedOverflow: ({ op, type, left, right }) => `${told(left)} ${op} ${told(right)} does not fit in `
        + `${article(type)}`,
    undefinedNegateOverflow: ({ type, value }) => `-(${told(value)}) does not fit in ${article(type)}`,
    undefinedDivisionByZero: ({ left }) => `division by zero: ${told(left)} divided by 0`,
    undefinedDivisionOverflow: ({ type, left, right }) => `${told(left)} divided by ${told(right)} does not fit `
        + `in ${article(type)}`,
    undefinedShiftNegative: ({ count }) => `a shift by ${told(count)}, a negative count`,
    undefinedShiftTooFar: ({ type, count, bits }) => `a shift by ${told(count)}, not less than the ${bits} bits `
        + `of ${article(type)}`,
    undefinedShiftOfNegative: ({ left, count }) => `${told(left)} << ${told(count)} shifts a negative value left`,
    undefinedShiftOverflow: ({ type, left, count }) => `${told(left)} << ${told(count)} does not fit in `
        + `${article(type)}`,
    undefinedIndex: ({ type, index }) => `index ${told(index)} is out of bounds for ${type}`,
    undefinedMissingReturn: 'the end of a function that returns a value was reached without a return',
    undefinedFloatCastOverflow: ({ from, to, value }) => `the ${from} ${told(value)} does not fit in `
        + `${article(to)}`,
    undefinedNullPointer: ({ access, type }) => `${POINTER_USES[access] ?? POINTER_USES.use}`
        .replace('{type}', article(type)),
    undefinedLibraryCheck: ({ text }) => `the C++ library found a use of it that breaks its rules, "${text}"`,
    undefinedBadPointer: ({ type, address }) => `${article(type)} used at ${address}, which does not hold one`,
    undefinedUnknown: ({ kind }) => `undefined behaviour of a kind that the page has no words for (${kind})`,
    stoppedRefused: ({ module, name }) => `Not run: it imports ${JSON.stringify(name)} from `
        + `${JSON.stringify(module)}, which is not a call that this page gives a program.`,
    stoppedStack: ({ mib }) => `Stopped: it ran out of stack${mib ? ` (all ${mib} MiB of it used)` : ''}, `
        + 'as endless recursion or too large a local array does.',
    stoppedRule: ({ rule }) => `Stopped: it ${WORDS[rule]}.`,
    stoppedTrap: ({ detail }) => `Stopped: it did something that a program may not do in the browser (${detail}).`,
    stoppedError: ({ detail }) => `Stopped: ${detail || WORDS.workerFailed}.`,
    workerFailed: 'the worker that runs it failed without a word',
    // What a program did that made the engine stop it (a trap), by the
    // kind that run-program.js tells from the engine's own words.
    ruleDivideByZero: 'divided by zero',
    ruleIntegerOverflow: 'made an integer too large for its type, as the smallest int divided by -1 '
        + 'does, or a floating-point value too large for the integer it was turned into',
    ruleUnreachable: 'stopped itself, as std::abort, a failed assert or a new that finds no memory '
        + 'for what it makes does',
    ruleIndirectCall: 'called a function through a pointer that does not point to a function of its type',
    ruleMemory: 'used memory that is not its own: an index past the end of an array, a bad pointer, '
        + 'or a recursion too deep for its stack',
    // The lesson's own program, which as built never stops so.
    lessonTrapped: ({ name, rule, detail }) => `${name} was stopped: it `
        + `${rule ? WORDS[rule] : 'did something that a program may not do'} (${detail}). ${name}.wasm `
        + 'may be damaged, since the program as built runs to its end. Load the page again, '
        + 'or build or download it again.',
    lessonStopped: ({ name, told }) => `${name} stopped with an error: ${told}`,

    // The output pane.
    outputLong: ({ lines }) => `The output has ${count(lines)} lines: the first `
        + `${count(LIMITS.pairedLines)} are paired with their statements, the others shown as plain text.`,
    noLineEnd: 'no line end',
    noLineEndTold: 'The last line has no line end after it: in a terminal, the prompt would follow '
        + 'it on the same line.',
    controlsInOutput: 'The output holds control characters, which a terminal would act on rather '
        + 'than show, or which reorder the text around them: each is shown as a mark, {marks}.',
    controlsInErrors: 'What it wrote to standard error holds control characters, which a terminal '
        + 'would act on rather than show, or which reorder the text around them: each is shown as a mark, '
        + '{marks}.',
    standardError: 'Standard error',
    outputLineNamed: ({ n, text }) => `output line ${n}: ${text}`,
    outputLineEmpty: ({ n }) => `output line ${n}, empty`,
    running: 'Running…',
    skipProgram: ({ name }) => `Skip ${name}'s source and output`,
    // The pairing of output lines with statements (render.js).
    pairedByCount: 'This browser does not tell the page which statement wrote which line, so the '
        + 'page pairs the first statement with the first line, the second with the second, and '
        + 'so on, which holds for the lesson\'s programs as they are written.',
    linesFromLibrary: ({ lines }) => `Line${lines.length > 1 ? 's' : ''} `
        + `${lines.length > 6 ? `${lines.slice(0, 5).join(', ')} and ${lines.length - 5} more` : lines.join(', ')} `
        + 'came from no statement of the program\'s own source (the C++ library wrote them, as it '
        + 'does with what is left at the program\'s end), so they are not paired.',
    pairedNoneBlind: ({ file }) => 'This browser does not tell the page which statement wrote which '
        + `line, so the page cannot pair the lines of your changed ${file} with its statements, `
        + 'and pairs none of them.',
    pairedNoneCounts: ({ file, statements, lines }) => `${file} has ${statements} output statements, `
        + `but the program wrote ${lines} lines: the page cannot tell which statement wrote which `
        + 'line, so it pairs none of them.',

    // Control characters (controls.js).
    marks: 'a carriage return as \u240d, an escape as \u241b, others as their code, such as \u27e8U+202E\u27e9',
    controlsInSource: ({ characters, lines, some }) => `This source holds ${characters} `
        + `(line${lines.length === 1 ? '' : 's'} ${lines.join(', ')})${some}, which can make the code `
        + 'read otherwise than it compiles',
    controlsCounted: ({ number, bidirectional }) => `${count(number)} ${bidirectional ? 'bidirectional ' : ''}`
        + `control character${number === 1 ? '' : 's'}`,
    controlsSome: ({ number }) => `, ${count(number)} of them bidirectional`,
    controlsInInput: ({ characters, lines, some }) => `The standard input holds ${characters} `
        + `(line${lines.length === 1 ? '' : 's'} ${lines.join(', ')})${some}, which the box may show `
        + 'otherwise than they are: the program reads them as they are',
    controlsInInputBox: ({ note }) => `${note}.`,
    controlsShownHere: ({ note }) => `${note}: each is shown here as a mark, {marks}.`,
    controlsInEditor: ({ note }) => `${note}; they are shown as marks in the listing after Run.`,

    // The page as it opens (lesson.js).
    serveHint: ' Browsers do not load it into a page opened straight from disk: serve the page\'s '
        + 'folder over HTTP instead, for example with "python3 -m http.server --bind 127.0.0.1" run '
        + 'in that folder, and open http://127.0.0.1:8000/.',
    notLoaded: ({ url, detail, hint }) => `${url} could not be loaded (${detail}).${hint}`,
    notLoadedHttp: ({ url, status, hint }) => `${url} could not be loaded (HTTP ${status}).${hint}`,
    noWebAssembly: 'This browser has no WebAssembly, which the page needs to run the programs. Any '
        + 'current browser has it.',
    notAProgram: ({ name, detail }) => `${name}.wasm is not a program that this browser can run: ${detail}`,
    pageFailed: ({ detail }) => `The page failed: ${detail}`,
    notStarted: 'The page\'s script did not start, so the programs have not run. The page needs '
        + 'JavaScript and WebAssembly: allow them for this page, or open it in another browser.',
    notRunYet: 'Not run: the page\'s script has not started.',
    // A link that opened the page.
    linkNamesNoProgram: ({ named, known }) => 'The link that opened this page names a program, '
        + `"${named}", that this page does not have: its programs are ${known}.`,
    linkTooLarge: 'The link that opened this page carries a changed program, or its standard input, '
        + `larger than the editor takes (${kib(LIMITS.sourceBytes)}), so it was not opened.`,
    linkNewer: 'The link that opened this page was made by a later version of the page, which this '
        + 'one cannot read: open it where it was made.',
    linkDamaged: 'The link that opened this page carries a changed program that the page cannot '
        + 'read: the link is damaged or cut short.',

    // The editor's buttons and labels, as the page is built (write-index.mjs).
    buttonEdit: 'Edit',
    buttonRun: 'Run',
    buttonStop: 'Stop',
    buttonReset: 'Reset',
    buttonLink: 'Link',
    labelEdit: ({ file }) => `Edit ${file}`,
    labelRun: ({ file }) => `Run ${file}`,
    labelStop: ({ name }) => `Stop ${name}`,
    labelReset: ({ file }) => `Reset ${file} to the lesson's`,
    labelLink: ({ file }) => `Link to this version of ${file}`,
    sourceHeading: 'Source:',
    changedSourceHeading: ({ file }) => `Source: your changed ${file}`,
    outputHeading: 'Output',

    // The editor (editor.js, edit-box.js).
    editorLocked: 'The text is locked while it compiles and runs: it can be changed again when the run ends.',
    standardInput: 'Standard input',
    unlikeAPc: 'Unlike on a PC: `long` and `size_t` are 32 bits, there are no exceptions (`throw` does '
        + 'not compile) and no files, and standard input is only what the box under the text holds.',
    limits: `Run compiles at most ${count(LIMITS.sourceLines)} lines or ${kib(LIMITS.sourceBytes)}, for `
        + `at most ${seconds(LIMITS.compileMs)}, and the program then runs for at most `
        + `${seconds(LIMITS.runMs)} and writes at most ${kib(LIMITS.outputBytes)}.`,
    compilerMessagesNamed: ({ file }) => `The compiler's messages about ${file}`,
    compilerWarnings: 'The compiler\'s warnings',
    showMoreMessages: ({ lines }) => `Show the other ${plural(lines, 'line')} of the compiler's messages`,
    moreDiagnostics: ({ count: more }) => `…and ${count(more)} more message${more === 1 ? '' : 's'}, in the `
        + 'box of the compiler\'s messages.',
    tooLong: ({ file, lines }) => `${file} has `
        + `${lines > LIMITS.sourceLines ? `${count(lines)} lines` : `more than ${kib(LIMITS.sourceBytes)}`}`
        + `, and the editor compiles at most ${count(LIMITS.sourceLines)} lines and `
        + `${kib(LIMITS.sourceBytes)}.`,
    notCompiled: ({ why }) => `Not compiled: ${why}`,
    notRun: ({ why }) => `Not run: ${why}`,
    notRunYetCompile: ({ file }) => `Not run yet: ${file} is to compile first.`,
    inputLines: ({ lines, bytes }) => `${plural(lines, 'line')}, ${plural(bytes, 'byte')}`,
    inputGiven: ({ summary }) => `Standard input: ${summary}.`,
    inputEmptyNow: 'Standard input is empty.',
    inputWasEmpty: 'Standard input was empty.',
    loadingCompiler: 'Loading the compiler…',
    restartingCompiler: 'Starting the compiler again…',
    loadingPart: ({ quarter, mb }) => `Loading the compiler: `
        + `${['', 'a quarter of', 'half of', 'three quarters of', 'all of'][quarter]} its ${mb} MB`,
    compilerLoaded: 'The compiler is loaded: Run compiles and runs the source, with the text in the '
        + 'box under it as its standard input.',
    compiling: ({ file }) => `Compiling ${file}…`,
    waitingForCompiler: ({ file, other }) => `Waiting for the compiler, which is compiling ${other}: `
        + `${file} compiles next.`,
    compileFailed: ({ file }) => `Compiling ${file} failed: the compiler's messages are under the `
        + 'editor, and in full in place of the output.',
    didNotCompile: ({ file }) => `Not run: ${file} did not compile.`,
    runningProgram: ({ name, input }) => `Running ${name}… ${input}`,
    ran: ({ name, file, edited, input }) => `${name} ran from ${edited ? 'your changed' : 'the lesson\'s'} `
        + `${file}. ${input}`,
    resetDone: ({ file }) => `${file} and its output are the lesson's again.`,
    linkCopied: 'The link to this version is copied, and shown under this line.',
    linkShown: 'The link to this version is under this line: copy it from there.',
    linkRefusedTooLarge: 'No link made: the source, or its standard input, is larger than '
        + `${kib(LIMITS.sourceBytes)}, which the editor takes from a link.`,
    linkOnlyHere: ({ where }) => ` Pupils cannot open it: this page is opened from this computer (${where}), `
        + 'not from the web. Make the link in the published copy of the page, at its web address, to send it.',
    linkOnlyHereFile: 'a file',
    linkOpened: ({ file, controls, returns, inputReturns }) => `This is a changed version of ${file}, `
        + 'from the link that opened this page; it has not run. Press Run to compile and run it.'
        + `${controls ? ` ${controls}` : ''}`
        + `${returns ? ` The link's source held ${plural(returns, 'carriage return')}, which the editor `
            + 'shows as line ends, as the compiler reads them.' : ''}`
        + `${inputReturns ? ` Its standard input holds ${plural(inputReturns, 'carriage return')}, which `
            + 'the box shows as line ends; the program reads them as they are, while the box is unchanged.' : ''}`,

    // When the compiler cannot be had, or a compile was ended.
    unavailableFile: 'Editing is not available in the one-file lesson, nor in a page opened from a file: '
        + 'the compiler comes with the lesson\'s web site. The lesson itself works as before.',
    unavailableMissing: 'Editing is not available in this copy of the page: it was built without the '
        + 'compiler. The lesson itself works as before.',
    editorNotLoaded: ({ detail }) => `The editor could not be loaded (${detail}). The lesson itself `
        + 'works as before; load the page again to try again.',
    compilerMemory: 'The browser ran out of memory for the compiler. Close other tabs and try again; '
        + 'the lesson itself works as before.',
    compileTime: `Not run: compiling took longer than ${seconds(LIMITS.compileMs)}, the page's limit for `
        + 'a compile, and was stopped. A shorter source compiles sooner.',
    compileStopped: 'Not run: compiling was stopped with the Stop button.',
    stoppedBeforeCompile: 'Not run: stopped with the Stop button before it compiled.',
    compilerCrashed: ({ detail }) => `The compiler stopped with an error of its own (${detail}). The `
        + 'lesson itself works as before; press Run to try again.',
    compilerNotLoaded: ({ problem, ...values }) => 'The compiler could not be loaded: '
        + `${problem ? WORDS[problem](values) : (values.detail || WORDS.compilerNotStarted).replace(/\.$/, '')}. `
        + 'The lesson itself works as before. Press Run to try again; if it fails again, the web host '
        + 'may be at fault, with the site\'s compiler folder incomplete or damaged there: whoever looks '
        + 'after the site can check it as its HOSTING.md says.',

    // The compile worker's own faults (compiler-files.js, compile-worker.js):
    // a compile past the compiler's own memory, and what was wrong with one
    // of the compiler's files (a FileFault), in compilerNotLoaded.
    compilerNotStarted: 'the compiler did not start',
    noMain: ({ file }) => `wasm-ld: error: undefined reference to 'main': ${file} has no main function, `
        + 'where a program starts',
    compilerOwnMemory: 'Not run: the compiler ran out of its memory, the 4 GiB that WebAssembly gives it '
        + 'in the browser. A global or static array takes as much of it as the array is large (the '
        + 'compiler writes every byte of it out), so one of some 2 GB or more cannot be compiled here: '
        + 'a smaller array compiles.',
    fileUnreachable: ({ path, detail }) => `${path} could not be fetched (${detail})`,
    fileStatus: ({ path, status, statusText }) => `the web host answered ${path} with ${status}`
        + `${statusText ? ` ${statusText}` : ''}`,
    fileBroken: ({ path, detail }) => `${path} broke off or is damaged (${detail})`,
    fileSize: ({ file, bytes, expected }) => `compiler/${file} has ${bytes} bytes, not the ${expected} `
        + 'that the site\'s manifest.json says',
    fileChanged: ({ file }) => `compiler/${file} is not the file that the site's manifest.json says`,

    // The names of what the keyboard reaches and a screen reader reads
    // with the editor open: the listings that scroll, each a Tab stop.
    outputNamed: ({ name }) => `What ${name} wrote`,
    sourceNamed: ({ file }) => `The source ${file}`,
    standardErrorNamed: ({ name }) => `What ${name} wrote to standard error`,
};

// The sentence of `key` with `values` in it, its code marks left out.
export function words(key, values = {}) {
    return wordsMarked(key, values).replaceAll('`', '');
}

// The sentence of `key` with `values` in it, its code between backticks.
export function wordsMarked(key, values = {}) {
    if (!Object.hasOwn(WORDS, key)) {
        throw new Error(`the page has no words for ${JSON.stringify(key)}`);
    }
    const entry = WORDS[key];
    const text = typeof entry === 'function' ? entry(values) : entry;
    return text.replaceAll('{marks}', WORDS.marks);
}

// The keys of the table, for the tests that check each is used.
export const WORD_KEYS = Object.freeze(Object.keys(WORDS));
