// The lesson's programs, in the page's order, from their one list:
// set(programs ...) in the top CMakeLists.txt, which the build, CI and
// bench/startup.sh read as well.

import { readFileSync } from 'node:fs';

const top = readFileSync(new URL('../../CMakeLists.txt', import.meta.url), 'utf8');
const list = top.match(/^set\(programs (.+)\)$/m);
if (!list) {
    throw new Error('the top CMakeLists.txt has no line "set(programs ...)"');
}

export const programs = list[1].split(/\s+/);
