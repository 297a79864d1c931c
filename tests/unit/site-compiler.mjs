// The editor's compiler as the site lays it out (web/compiler/prepare.mjs),
// unpacked for a test that runs it under Node: each file of the site's
// manifest.json as it is, in a folder of its own, the files that the site
// keeps compressed inflated, as the page inflates them.

import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { brotliDecompressSync } from 'node:zlib';

const INFLATE = { '.br': brotliDecompressSync };

// The site's compiler/ folder `site` unpacked into a new temporary
// folder, named after `prefix`: { folder, manifest }. The script is a
// copy named bundle.mjs, since a Node before 20.19 takes a .js file
// outside a package of "type": "module" for CommonJS.
export function unpackedCompiler(site, prefix) {
    const folder = mkdtempSync(join(tmpdir(), prefix));
    const manifest = JSON.parse(readFileSync(join(site, 'manifest.json'), 'utf8'));
    for (const name of Object.keys(manifest.files)) {
        const kept = ['', ...Object.keys(INFLATE)].find((suffix) => existsSync(join(site, name + suffix)));
        const bytes = readFileSync(join(site, name + kept));
        mkdirSync(dirname(join(folder, name)), { recursive: true });
        writeFileSync(join(folder, name), kept ? INFLATE[kept](bytes) : bytes);
    }
    cpSync(join(site, 'bundle.js'), join(folder, 'bundle.mjs'));
    return { folder, manifest };
}
