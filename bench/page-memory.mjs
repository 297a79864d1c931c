// The memory of a tab of the page's benchmark (page-figures.mjs): the
// resident memory of the largest of the engine's processes that run pages,
// which the page and its workers run in, read from Linux's /proc. No
// engine tells a page's memory, its workers' included, in another way that
// holds here (Chromium's performance.measureUserAgentSpecificMemory needs
// a cross-origin isolated page).

import { readdirSync, readFileSync } from 'node:fs';

// The processes of each engine that run its pages: a name for them and a
// test of their command line, its arguments joined by spaces (Chromium
// rewrites its processes' command lines as one string so).
const PAGE_PROCESSES = {
    chromium: ['renderer', (line) => / --type=renderer( |$)/.test(line)],
    firefox: ['content (tab)', (line) => / -contentproc /.test(line) && / tab$/.test(line)],
    webkit: ['WebKitWebProcess', (line) => /^\S*WebKitWebProcess( |$)/.test(line)],
};

// Every process that descends from one of `pids`, as [{ pid, line }],
// `line` its command line with spaces between its arguments; none where
// there is no /proc.
function descendants(pids) {
    const parents = new Map();
    let names;
    try {
        names = readdirSync('/proc').filter((name) => /^\d+$/.test(name));
    } catch {
        return [];
    }
    for (const name of names) {
        try {
            // The parent's pid is the second field after the name, which
            // is in parentheses and may hold spaces.
            const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
            parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
        } catch {
            // It ended meanwhile.
        }
    }
    const found = [];
    const wanted = new Set(pids);
    for (let grew = true; grew;) {
        grew = false;
        for (const [pid, parent] of parents) {
            if (wanted.has(parent) && !wanted.has(pid)) {
                wanted.add(pid);
                grew = true;
            }
        }
    }
    for (const pid of wanted) {
        try {
            const line = readFileSync(`/proc/${pid}/cmdline`, 'utf8').replace(/\0$/, '').replaceAll('\0', ' ');
            found.push({ pid, line });
        } catch {
            // It ended meanwhile.
        }
    }
    return found;
}

// The resident memory of the process `pid` in bytes, or undefined.
function residentBytes(pid) {
    try {
        const kilobytes = readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+) kB$/m);
        return kilobytes ? Number(kilobytes[1]) * 1024 : undefined;
    } catch {
        return undefined;
    }
}

// The memory of `tab`, as { bytes, what }; throws when no process of its
// engine that runs pages is found.
export function tabMemory(tab) {
    const [kind, test] = PAGE_PROCESSES[tab.engine];
    const found = descendants(tab.enginePids()).filter(({ line }) => test(line))
        .map(({ pid }) => residentBytes(pid)).filter((bytes) => bytes !== undefined);
    if (found.length === 0) {
        throw new Error(`no ${kind} process found in /proc`);
    }
    return { bytes: Math.max(...found), what: `the resident memory (RSS) of the largest ${kind} process` };
}
