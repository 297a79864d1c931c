// The runs that check an exercise (exercise.js): a Run of a program with
// an exercise runs the compiled program once with the standard input in
// its box, as every Run does, which the page shows, and then once more
// with each of the exercise's inputs that differs from that one, which it
// does not show. Stop, Reset or a link ends them all, as it ends a Run.
//
// It stands between a RunSession (run-session.js) and its client
// (compiler-client.js): checkingClient gives the session a client whose
// runCompiled does all the runs. No part of the page is in it.

// The client `client` with its runCompiled running the checks too, when
// `checker()` gives any: null, or { inputs, take(runs) }, runs being for
// each input { input, stdout, stderr, end }, or null when a run was
// stopped with Stop (or overtaken) and the check is not to be told.
export function checkingClient(client, checker) {
    return { ...client, runCompiled: (request) => runChecked(client, checker(), request) };
}

async function runChecked(client, checks, request) {
    if (!checks) {
        return client.runCompiled(request);
    }
    const { bytes, input, onWrite, setStop } = request;
    // Each run is given its module's bytes, which it hands to its worker:
    // every other run has a copy of its own, taken first.
    const copies = checks.inputs.map((each) => (each === input ? null : bytes.slice()));
    let halted = false;
    let stopRun = null;
    setStop(() => {
        halted = true;
        stopRun?.();
    });
    const runWith = async (given, run) => {
        const shown = { input: given, stdout: '', stderr: '' };
        shown.end = await client.runCompiled({
            ...run,
            input: given,
            onWrite: (write) => {
                shown[write.fd === 1 ? 'stdout' : 'stderr'] += write.text;
                run.onWrite?.(write);
            },
            setStop: (stop) => {
                stopRun = stop;
            },
        });
        return shown;
    };
    const boxed = await runWith(input, { ...request, onWrite });
    const runs = [];
    for (const [n, given] of checks.inputs.entries()) {
        if (halted) {
            break;
        }
        runs.push(copies[n] === null ? boxed : await runWith(given, { ...request, bytes: copies[n], onWrite: null }));
    }
    checks.take(halted ? null : runs);
    return boxed.end;
}
