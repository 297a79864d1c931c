// Lists the modules that the page's scripts load, for the build to lay
// out and to make the joined scripts from, so that the lists come from
// the modules' own imports and nothing is laid out that nothing loads:
//
//   node module-list.mjs WEB [--static] ENTRY...
//
// prints, one a line, each module that an ENTRY of the folder WEB loads,
// the entries too, each once; with --static, what they import later
// (a dynamic import, such as the page's of the editor) is left out.

import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { moduleClosure } from './join-modules.mjs';

const [web, ...rest] = process.argv.slice(2);
const dynamic = rest[0] !== '--static';
const entries = dynamic ? rest : rest.slice(1);
if (!web || entries.length === 0) {
    console.error('usage: node module-list.mjs WEB [--static] ENTRY...');
    process.exit(2);
}
const read = (name) => readFileSync(join(web, name), 'utf8');
const modules = new Set(entries.flatMap((entry) => moduleClosure(entry, read, { dynamic })));
process.stdout.write([...modules].map((name) => `${name}\n`).join(''));
