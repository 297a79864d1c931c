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

import { NETWORK_FAULTS } from './editor-states.js';
import { LIMITS } from './limits.js';

const kib = (bytes) => `${bytes / 1024} KiB`;
const seconds = (ms) => `${ms / 1000} s`;
const count = (number) => number.toLocaleString('en');
const plural = (number, word) => `${count(number)} ${word}${number === 1 ? '' : 's'}`;
// "an int", "a long": a type's name after its article.
const article = (name) => `${/^[aeiou]/.test(name) ? 'an' : 'a'} ${name}`;
// A line of output in a sentence: code, or, when it is empty, said so.
const codeLine = (text) => (text === '' ? 'an empty line' : `\`${text}\``);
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
    exitStatus: ({ status }) => (status === 0 ? 'The program finished.' : `The program finished with exit `
        + `status ${status}: a status other than 0 is how a program says that something went wrong.`),
    stoppedTime: `Stopped: it ran for ${seconds(LIMITS.runMs)}, the page's time limit.`,
    stoppedByStop: 'Stopped with the Stop button.',
    stoppedOutput: `Stopped: it wrote ${kib(LIMITS.outputBytes)}, the page's output limit; `
        + 'the output shown ends there.',
    stoppedSignal: ({ signal }) => `Stopped: the program raised signal ${signal}.`,
    stoppedUndefined: ({ where, what }) => `Stopped at ${where}: ${what}. That is undefined behaviour: `
        + 'C++ has no rule for what a program does then, so on a PC it could go on with any result, or '
        + 'crash; the page stops it there.',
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
    stoppedStack: ({ mib }) => 'Stopped: it ran out of stack, the memory where function calls keep their '
        + `local variables${mib ? ` (all ${mib} MiB of it used)` : ''}, as endless recursion or too large `
        + 'a local array does.',
    stoppedRule: ({ rule }) => `Stopped: it ${WORDS[rule]}.`,
    stoppedTrap: ({ detail }) => `Stopped: it did something that a program may not do in the browser (${detail}).`,
    stoppedError: ({ detail }) => `Stopped: ${detail || WORDS.workerFailed}.`,
    workerFailed: 'the part of the page that runs it stopped without saying why',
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
    noLineEndTold: 'The last line has no line end after it: in a terminal, whatever comes next would '
        + 'be written on the same line, right after it.',
    controlsInOutput: 'The output holds control characters, which a terminal would act on rather '
        + 'than show, or which reorder the text around them: each is shown as a mark, {marks}.',
    controlsInErrors: 'What it wrote as errors holds control characters, which a terminal '
        + 'would act on rather than show, or which reorder the text around them: each is shown as a mark, '
        + '{marks}.',
    standardError: 'What the program wrote as errors',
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
        + `line, so the lines of a changed ${file} are not paired with its statements here. That is `
        + 'how this browser works, not a fault of the program: other browsers, such as Chrome and Firefox, '
        + 'pair them.',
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
    controlsInInput: ({ characters, lines, some }) => `What the program reads holds ${characters} `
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
    linkTooLarge: 'The link that opened this page carries a changed program, or what it reads, '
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
    labelRun: ({ file }) => `Run, Ctrl+Enter: ${file}`,
    labelStop: ({ name }) => `Stop ${name}`,
    labelReset: ({ file }) => `Reset ${file} to the lesson's`,
    labelLink: ({ file }) => `Link to this version of ${file}`,
    sourceHeading: 'Source:',
    changedSourceHeading: ({ file }) => `Source: your changed ${file}`,
    outputHeading: 'Output',

    // The editor's keys (code-keys.js), and a changed program's name.
    runKey: 'Ctrl+Enter',
    editorKeys: 'In the text, Tab indents, Shift+Tab takes an indent away and Enter keeps the indent; '
        + 'Ctrl+Enter runs the program. To leave the text with the keyboard, press Escape and then Tab.',
    changedFile: ({ file }) => `Your changed ${file}`,

    // The editor (editor.js, edit-box.js).
    editorLocked: 'The text cannot be changed while the program compiles and runs: it can again once '
        + 'the run ends.',
    standardInput: 'What the program reads',
    unlikeAPc: 'Unlike on a PC: `long` and `size_t` are 32 bits, there are no exceptions (`throw` does '
        + 'not compile) and no files, and the program reads (with `cin` or `scanf`) only what the box '
        + 'under the text holds.',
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
    inputGiven: ({ summary }) => `What it reads: ${summary}.`,
    inputEmptyNow: 'It has nothing to read.',
    inputWasEmpty: 'It had nothing to read.',
    loadingCompiler: 'Loading the compiler…',
    restartingCompiler: 'Starting the compiler again…',
    loadingPart: ({ quarter, mb }) => `Loading the compiler: `
        + `${['', 'a quarter of', 'half of', 'three quarters of', 'all of'][quarter]} its ${mb} MB`,
    compilerLoaded: 'The compiler is loaded: Run, or Ctrl+Enter in the text, compiles the program and '
        + 'runs it.',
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
    linkCopied: 'The link to this version is copied, and shown under this line with its QR code.',
    linkShown: 'The link to this version is under this line, with its QR code: this browser did not let '
        + 'the page copy it, so copy it from there.',
    linkRefusedTooLarge: 'No link made: the program, or what it reads, is larger than '
        + `${kib(LIMITS.sourceBytes)}, which the editor takes from a link.`,
    linkOnlyHere: ({ where }) => ' This link opens only on this computer, since the page comes from it '
        + `(${where}), not from the web: a link to send to others is made on the page at its web address.`,
    linkOnlyHereFile: 'a file',
    linkOpened: ({ file, controls, returns, inputReturns }) => `This is a changed version of ${file}, `
        + 'from the link that opened this page; it has not run. Press Run to compile and run it.'
        + `${controls ? ` ${controls}` : ''}`
        + `${returns ? ` The link's source held ${plural(returns, 'carriage return')}, which the editor `
            + 'shows as line ends, as the compiler reads them.' : ''}`
        + `${inputReturns ? ` What it reads holds ${plural(inputReturns, 'carriage return')}, which `
            + 'the box shows as line ends; the program reads them as they are, while the box is unchanged.' : ''}`,

    // The teacher's path: Link's QR code, and a link whose source changes
    // the lesson's (share-link.js, share-view.js, editing.js).
    linkQrLabel: 'QR code of the link: a phone or tablet camera pointed at it opens the link',
    linkNoQr: 'The link is too long for a QR code.',
    linkOtherLesson: ({ file }) => `The link that opened this page changes another version of the lesson's `
        + `${file} than this page has, so it was not opened: open it where it was made.`,
    linkNoLesson: ({ file }) => `The link that opened this page changes the lesson's ${file}, which could `
        + 'not be loaded, so it was not opened: load the page again to try again.',

    // The teacher's path: the one-file lesson and the site opened from disk
    // each point to the other (lesson.js; index.html has its own note).
    unavailableLessonFile: 'Editing is not available in the one-file lesson: the editor and its compiler '
        + 'come with the lesson\'s web site, the release\'s operator-demos-…-site.zip, to put on a web '
        + 'server (its HOSTING.md tells how) or to serve from this computer with "python3 -m http.server" run '
        + 'in its folder. The lesson itself works as before.',

    // The box and the list of the compiler's messages (edit-box.js,
    // diagnostics.js): the notes from inside the C++ library folded away,
    // and the page's own notes on a source.
    notesFolded: ({ count: notes }) => `(${plural(notes, 'note')} from inside the C++ library, left out here)`,
    showFoldedNotes: ({ count: notes }) => `Show the compiler's messages in full, with the ${plural(notes, 'note')} `
        + 'from inside the C++ library',
    ownNote: ({ file, line, column }) => `${file}:${line}:${column}: a note of the page's own, where the compiler `
        + 'says nothing:',
    ownNotesHeading: 'The page\'s notes',
    // The page's own sentence under the compiler's message for each of the
    // mistakes that learners of the operators make most, which mistakes.js
    // tells from the message and the source.
    mistakeSemicolon: 'Each statement ends with a semicolon, and this one has none: put a `;` where the '
        + 'compiler\'s mark is.',
    mistakeUnclosed: ({ open, close }) => `A \`${open}\` is not closed: each \`${open}\` needs its \`${close}\`, `
        + 'and the compiler\'s note shows the one that is still open.',
    mistakeNeedsStd: ({ name }) => `\`${name}\` is a name of the C++ library, whose names are all in \`std\`: `
        + `write \`std::${name}\`, or put \`using namespace std;\` under the includes.`,
    mistakeNeedsHeader: ({ name, header }) => `\`${name}\` is declared in the header \`<${header}>\`, which this `
        + `file does not include: put \`#include <${header}>\` at its top.`,
    mistakeUndeclared: ({ name }) => `\`${name}\` is used here but not declared: check its spelling, capitals `
        + 'too, and that it is declared before this line, in this block or in one around it.',
    mistakeAssignedInCondition: 'A single `=` gives the variable a new value, and the condition is then that '
        + 'value, true unless it is 0: to compare, write `==`.',
    mistakeComparedNotAssigned: '`==` only compares, and nothing keeps the answer: to give the variable a new '
        + 'value, write a single `=`.',
    mistakeXorForPower: ({ left, right, result }) => 'In C++ `^` is exclusive or, bit by bit, not a power: '
        + `\`${left} ^ ${right}\` is ${result}. For a power, multiply (\`x * x\`), or use \`std::pow(${left}, ${right})\` `
        + 'from `<cmath>`, which gives a double.',
    mistakeChainedComparison: 'C++ works `a < b < c` out as `(a < b) < c`: the first comparison gives true or '
        + 'false, 1 or 0, and that is compared with `c`. To ask whether `b` lies between them, write '
        + '`a < b && b < c`.',
    mistakeStreamArrows: 'The arrows point the way the value goes: `cin >> x` reads a value into `x`, and '
        + '`cout << x` writes `x` out.',
    mistakeStreamFirst: ({ op }) => `\`<<\` is worked out before \`${op}\`, so the \`${op}\` is applied to the `
        + `stream, \`cout << …\`, not to the values: put what is to be written in brackets, as \`cout << (a ${op} b)\`.`,
    mistakeEndlInCalculation: '`<<` is worked out before `^`, `&`, `|` and the comparisons, so what it writes '
        + 'after them (`endl`, or text such as `"\\n"`) is taken into the calculation on its left instead of '
        + 'being written: put that calculation in brackets, as in `cout << (a ^ b) << endl`.',
    mistakeConditionalAfterStream: '`<<` is worked out before `?:`, so `cout << c ? a : b` means '
        + '`(cout << c) ? a : b`: it writes `c`, and the choice is made of nothing. Put the whole choice in '
        + 'brackets, as `cout << (c ? a : b)`.',
    mistakeRemainderOfFraction: '`%`, the remainder, works on whole numbers only (`int`, `long` and the like): '
        + 'for a `double`, use `std::fmod(x, y)` from `<cmath>`.',
    mistakeTextPlusNumber: 'Text in quotes and a number do not join with `+` (with a whole number, `+` moves '
        + 'the start of the text on by that many characters). With `cout`, write each after a `<<` of its own, '
        + 'as `cout << "Score: " << score`; to make a `std::string`, write `"Score: " + std::to_string(score)`.',
    mistakeUnaryForCompound: ({ op }) => `\`x =${op} 2\` reads as \`x = ${op}2\`, which gives \`x\` the value `
        + `${op}2: to ${op === '-' ? 'take 2 from it' : 'add 2 to it'}, write \`x ${op}= 2\`, the \`${op}\` before `
        + 'the `=`.',
    mistakeNoValueYet: ({ name }) => `\`${name}\` has no value yet where it is used here: a variable declared `
        + 'without one holds whatever its memory held. Give it a first value where it is declared '
        + `(\`int ${name} = 0;\`, say).`,
    mistakeEmptyBody: 'The `;` right after the condition is the whole body, an empty statement: the block under '
        + 'it is no part of the `if` or the loop, and runs once, whatever the condition. Take that `;` away.',
    mistakePrecedence: ({ low, high }) => `\`${high}\` is worked out before \`${low}\`, so \`a ${low} b ${high} c\` `
        + `means \`a ${low} (b ${high} c)\`: put brackets round the part to work out first, as `
        + `\`(a ${low} b) ${high} c\`.`,
    mistakeAndWithinOr: '`&&` is worked out before `||`, as `*` is before `+`: `a || b && c` means '
        + '`a || (b && c)`. Brackets round the part meant first make it plain.',
    mistakeQuotes: 'Double quotes make a string, even of one character; a `char` takes single quotes, as `\'a\'`.',
    mistakeFractionDropped: ({ type, from, to }) => `${/^[aeiou]/.test(type) ? 'An' : 'A'} \`${type}\` holds `
        + `whole numbers only: ${from} becomes ${to}, its fraction dropped. Declare it \`double\` to keep the `
        + 'fraction.',
    mistakeUnsequenced: ({ name }) => `\`${name}\` is changed here and used, or changed again, in the same `
        + 'expression, and C++ does not say in which order: the result differs from one compiler to another. '
        + 'Change it in a statement of its own.',
    mistakeWholeDivision: ({ left, right, quotient }) => `\`${left} / ${right}\` divides two whole numbers, so `
        + `it gives a whole number, ${quotient}, its fraction dropped, before the rest of the calculation sees `
        + `it: write \`${left}.0 / ${right}\` to keep the fraction.`,
    // What the learner changes, kept in this browser (kept-work.js,
    // editor-kept.js): the note under the open editor, the work back after
    // a visit, Reset undone, and a link that asks before it replaces the
    // learner's changes.
    keptHere: 'What you change in these programs, and what they read, is kept in this browser '
        + 'alone, for this page (not on the web site, nor in another browser), and comes back when you '
        + 'open the page again. Clearing this site\'s data in the browser\'s settings forgets it, and so '
        + 'does this button:',
    keptForget: 'Forget what this browser keeps',
    keptRefused: 'This browser does not let the page keep what you change (in a private window, or with '
        + 'its storage full or turned off): it is lost when the page is closed or loaded again. Link makes '
        + 'a link that carries it.',
    keptForgotten: 'This browser keeps nothing of this page\'s programs now; what you change from now on '
        + 'is kept again.',
    keptBack: ({ file }) => `Your changed ${file}, kept in this browser, is back: Edit opens it. It has `
        + 'not run.',
    keptBroughtBack: ({ file }) => `Your changed ${file} is back; it has not run. Press Run to compile `
        + 'and run it.',
    undoReset: ({ file }) => `Undo Reset: bring back your changed ${file}`,
    undoLink: ({ file }) => `Bring back your changed ${file} in place of the link's`,
    undoOffered: 'The button under this line brings your changes back.',
    askLink: ({ file }) => `A link brings another version of ${file}. Your changes stay until you choose, `
        + 'under this line, which to keep.',
    askLinkQuestion: ({ file }) => `Open the link's version of ${file} in place of your changes?`,
    askLinkKeep: 'Keep my changes',
    askLinkOpen: 'Open the link\'s version',
    askKept: ({ file }) => `Your changes to ${file} stay; the link's version was not opened.`,

    // When the compiler cannot be had, or a compile was ended.
    unavailableFile: 'Editing is not available in a page opened from a file: serve the page\'s folder over '
        + 'HTTP instead, for example with "python3 -m http.server --bind 127.0.0.1" run in that folder, '
        + 'and open http://127.0.0.1:8000/. The lesson itself works as before.',
    unavailableMissing: 'Editing is not available in this copy of the page: it has no compiler, since it was '
        + 'built without one or its compiler folder is missing on the web host. The lesson itself works as '
        + 'before.',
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
        + `The lesson itself works as before. ${NETWORK_FAULTS.includes(problem) ? WORDS.networkFailed
            : WORDS.hostFailed}`,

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
    fileBroken: ({ path, detail }) => `${path} broke off as it came (${detail})`,
    fileDamaged: ({ path, detail }) => `the web host's ${path} is damaged or cut short (${detail})`,
    fileSize: ({ file, bytes, expected }) => `compiler/${file} has ${bytes} bytes, not the ${expected} `
        + 'that the site\'s manifest.json says',
    fileChanged: ({ file }) => `compiler/${file} is not the file that the site's manifest.json says`,

    // Exercises in a link (exercise.js): the check of a run's output
    // against the expected one, and a pupil's prediction. A line of
    // output is code, or "an empty line".
    checkRight: 'Right: the output is the expected one.',
    checkNotYet: 'Not yet:',
    checkStopped: ({ told }) => `the program did not end by itself (${told.replace(/\.$/, '')}).`,
    checkLineDiffers: ({ line, expected, printed }) => `line ${line} differs: expected ${codeLine(expected)}, `
        + `printed ${codeLine(printed)}.`,
    checkSpacesDiffer: ({ line, expected, printed }) => `line ${line} differs in its spaces: expected `
        + `${codeLine(expected)}, printed ${codeLine(printed)} (\u2423 is a space, \u21e5 a tab).`,
    checkLineMissing: ({ line, expected }) => `the output ends before line ${line}, which is to be `
        + `${codeLine(expected)}.`,
    checkLineExtra: ({ line, printed }) => `line ${line}, ${codeLine(printed)}, is one too many: the expected `
        + `output ends before it.`,
    checkNoLineEnd: ({ line }) => `line ${line}, the last, has no line end after it, and the expected output `
        + 'has one (`"\\n"` or `endl`).',
    checkLineEnd: ({ line }) => `line ${line}, the last, has a line end after it, and the expected output `
        + 'has none.',
    predictedSame: ({ line, printed }) => `Line ${line}, ${codeLine(printed)}: as you predicted.`,
    predictedOther: ({ line, printed, predicted }) => `Line ${line}, ${codeLine(printed)}: not as you predicted `
        + `(${predicted === undefined ? 'you predicted no such line' : codeLine(predicted)}).`,
    predictedUnprinted: ({ line, predicted }) => `Line ${line}: you predicted ${codeLine(predicted)}, and the `
        + 'program printed no such line.',

    // The pupil's view of an exercise, its hand-in link and the teacher's
    // form that makes one (exercise-view.js, link-shown.js).
    exerciseHeading: 'Exercise',
    handedInHeading: 'Work handed in',
    handedInTold: 'This is a pupil\'s program, handed in for this exercise: Run checks it again with each input.',
    exerciseHow: ({ count }) => `Run compiles the program and runs it with ${count === 1 ? 'the input'
        : `each of the ${count} inputs`} below, and checks what it prints against the expected output. `
        + 'Before Run you may write what you expect each line of it to be.',
    exerciseInput: ({ n }) => `Input ${n}`,
    exerciseNoInput: 'No standard input.',
    exercisePredict: ({ n }) => `What do you expect it to print with input ${n}? One line of yours for each `
        + 'line of its output (you may leave it empty).',
    exerciseNotChecked: 'Not checked: the program did not run to the end of every input.',
    exerciseChecked: ({ right, count }) => (right === count
        ? `All ${count === 1 ? 'is' : `${count} checks are`} right: the exercise is done, and this browser `
            + 'remembers it.'
        : `${right} of ${count} checks right.`),
    exerciseCheckedHandedIn: ({ right, count }) => `${right} of ${count} checks right.`,
    exerciseDoneBefore: ({ day }) => `You have done this exercise before, in this browser (${day}).`,
    exerciseDamaged: 'The link that opened this page carries an exercise that the page cannot read: its '
        + 'inputs and expected outputs do not pair up. The link is damaged or cut short.',
    exerciseTooMany: 'The link that opened this page carries an exercise of more inputs than the page '
        + `checks, ${LIMITS.exerciseChecks}, so it was not opened.`,
    handInButton: 'Hand-in link',
    handInLabel: ({ file }) => `Hand-in link: this exercise with your ${file}`,
    handInCopied: 'The hand-in link, with your program in it, is copied, and shown under this line: paste '
        + 'it into your class\'s course page. Your teacher opens it and sees your program checked again.',
    handInShown: 'The hand-in link, with your program in it, is under this line: copy it and paste it into '
        + 'your class\'s course page. Your teacher opens it and sees your program checked again.',
    makerSummary: ({ file }) => `Make an exercise of ${file}`,
    makerHow: 'An exercise is a task, this program as the pupil starts from it, and the output that it is '
        + 'to print for one standard input or for several. Its link carries all of it: the pupil sees the '
        + 'task above the editor, and after Run whether each output is the expected one.',
    makerTask: 'The task, in plain text',
    makerInput: ({ n }) => `Standard input ${n}`,
    makerOutput: ({ n }) => `Expected output ${n}`,
    makerRemove: ({ n }) => `Remove input ${n}`,
    makerAdd: 'Add an input',
    makerTakeRun: 'Add the last Run\'s input and output',
    makerNoRun: 'There is no Run to take yet: run the program that prints the expected output first.',
    makerLink: 'Link to this exercise',
    makerNoChecks: 'No link made: an exercise needs at least one input and its expected output.',
    makerTooMany: `No link made: an exercise has at most ${LIMITS.exerciseChecks} inputs, each with its `
        + 'expected output.',
    makerCopied: 'The link to this exercise is copied, and shown under this line.',
    makerShown: 'The link to this exercise is under this line: copy it from there.',
    makerNote: 'Anyone who opens the link can read the expected output in its address: the check is for '
        + 'practice, not for an exam.',
    makerAddToSheet: 'Add it to a worksheet',
    makerAdded: ({ count }) => `Added to the worksheet at the top of the page, which now has `
        + `${plural(count, 'exercise')}.`,

    // A worksheet of several exercises (sheet.js).
    sheetHeading: ({ count }) => `A worksheet of ${plural(count, 'exercise')}`,
    sheetEntry: ({ file, task }) => `${file}: ${task}`,
    sheetNoTask: ({ n }) => `exercise ${n}`,
    sheetDone: ({ day }) => `done (${day})`,
    sheetUnread: 'An exercise that the page cannot read: its link is damaged.',
    sheetPrint: 'Print the worksheet',
    sheetLink: 'Link to the worksheet',
    sheetCopied: 'The link to the worksheet is copied, and shown under this line.',
    sheetShown: 'The link to the worksheet is under this line: copy it from there.',

    // The worksheet (worksheet.js): the lesson's programs, or exercises,
    // each with its output left blank, and the answers.
    worksheetButton: 'Print a worksheet',
    worksheetHow: 'of the programs as this page has them, an exercise in place of its program: each source '
        + 'with its output left blank to fill in, and the answers on a page of their own.',
    worksheetTitle: ({ title }) => `Worksheet: ${title}`,
    worksheetName: 'Name:',
    worksheetExercise: ({ file }) => `Exercise: ${file}`,
    worksheetChanged: ({ file }) => `${file}, changed`,
    worksheetWithInput: 'With this standard input:',
    worksheetQuestion: 'What does this print? One line on each line below.',
    worksheetAnswers: ({ title }) => `Answers: ${title}`,
    worksheetPrints: 'It prints:',
    worksheetPrintsNothing: 'It prints nothing.',
    worksheetNoLineEnd: 'The last line has no line end after it.',

    // Whose fault a failed load of the compiler was, the network's or the
    // web host's (NETWORK_FAULTS), after compilerNotLoaded.
    networkFailed: 'The network failed: the connection to the web host could not be made or broke '
        + 'off, which is no fault of the site\'s files. Check that this computer is online (at school, '
        + 'the school\'s network), then press Run to try again; a class that presses Edit all at once '
        + 'can fill a slow network.',
    hostFailed: 'Press Run to try again; if it fails again, the web host is at fault, with the site\'s '
        + 'compiler folder incomplete or damaged there: whoever looks after the site can check it as its '
        + 'HOSTING.md says.',

    // The C++ standard that a Run compiles in, chosen beside Run
    // (standard-control.js).
    standardLabel: 'Compiled as',
    standardName: ({ standard }) => `C++${standard}`,
    linkStandardUnknown: ({ asked, standard }) => `The link asks for the C++ standard "${asked}", which this `
        + `page does not know: it compiles the source as C++${standard}.`,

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
