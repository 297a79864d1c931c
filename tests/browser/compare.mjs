// What the page shows of a program's run, against what the run must have
// written: the browser checks' comparisons, as logic alone, so that the
// unit tests (tests/unit/compare.test.mjs) show them failing without a
// browser. `shown` is what driver.mjs's shown() reads from the page:
// { output, stderr, status, problems, lines: [{ text, note }] }.

import { words } from '../../web/messages.js';

const text = (bytes) => Buffer.from(bytes).toString();

// The fault of an output that the page shows as `output` (the listing's
// text, less the note on a last line without a line end) where the
// program wrote `bytes`, or null when they are the same bytes in UTF-8.
export function outputFault(name, output, bytes) {
    if (output !== null && Buffer.from(output).equals(Buffer.from(bytes))) {
        return null;
    }
    return `the page shows ${name}'s output as ${JSON.stringify(output)}, not ${JSON.stringify(text(bytes))}`;
}

// The lines of `written` as the page shows them: the last one with no
// line end is a line too, and the line end of the last is none.
const linesOf = (written) => (written === '' ? [] : written.replace(/\n$/, '').split('\n'));

// The faults of what the page shows of a run of `name` that wrote
// `stdout` and `stderr` (none by default) and ended with `status` (0): its
// output's bytes, a line shown for each line written, the note "no line
// end" after the last line where it has none and after no other, its
// standard error, its exit status, and nothing reported.
export function shownFaults(name, shown, { stdout, stderr = '', status = 0 }) {
    const written = text(stdout);
    const lines = linesOf(written).length;
    const notes = shown.lines.flatMap((line, n) => (line.note ? [`${n + 1}: ${line.note}`] : []));
    const wantNotes = written === '' || written.endsWith('\n') ? [] : [`${lines}: no line end`];
    return [
        outputFault(name, shown.output, stdout),
        shown.lines.length !== lines && `${name}: the page shows ${shown.lines.length} lines, not ${lines}`,
        notes.join() !== wantNotes.join()
            && `${name}: the notes after its lines are ${JSON.stringify(notes)}, not ${JSON.stringify(wantNotes)}`,
        (shown.stderr ?? '') !== text(stderr)
            && `${name}: the page shows its standard error as ${JSON.stringify(shown.stderr)}, `
            + `not ${JSON.stringify(text(stderr))}`,
        !shown.status?.startsWith(words('exitStatus', { status }))
            && `${name}: the exit status shown is ${JSON.stringify(shown.status)}, not ${status}`,
        shown.problems.length > 0 && `${name}: the page reports ${JSON.stringify(shown.problems)}`,
    ].filter(Boolean);
}
