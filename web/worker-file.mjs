// Makes the script of one of the editor's workers, its modules joined into
// one (join-modules.mjs):
//
//   node worker-file.mjs OUT WEB ENTRY
//
// ENTRY is the worker's module in the folder WEB. The page starts each
// worker from a blob: URL of this script (see compiler-client.js), so
// that the worker keeps the page's Content-Security-Policy, which a
// worker loaded from the site's own address would not have on a host
// that sends no policy of its own; and a module started so cannot import
// others by relative addresses.

import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { joinModules } from './join-modules.mjs';

const [out, web, entry] = process.argv.slice(2);

function fail(message) {
    console.error(`worker-file.mjs: ${message}`);
    process.exit(1);
}

if (!out || !web || !entry) {
    fail('usage: node worker-file.mjs OUT WEB ENTRY');
}

writeFileSync(out, joinModules(entry, (name) => readFileSync(join(web, name), 'utf8'), fail));
