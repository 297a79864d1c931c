// web/lesson-file.mjs, the one-file lesson's maker, run as the build runs
// it, on a small page of its own made here in a temporary folder.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

const MAKER = fileURLToPath(new URL('../../web/lesson-file.mjs', import.meta.url));

// The page as write-index.mjs leaves it, with what lesson-file.mjs replaces.
const PAGE = `<!DOCTYPE html>
<html lang="en">
<head>
<meta http-equiv="Content-Security-Policy" content="default-src 'self'">
<link rel="icon" href="icon.svg" type="image/svg+xml">
<link rel="stylesheet" href="lesson.css">
<link rel="stylesheet" href="editor.css">
<script type="module" src="lesson.js"></script>
</head>
<body>
<p class="problem" id="not-started">Serve this folder
over HTTP.</p>
<p><a href="demo.cpp" tabindex="0">demo.cpp</a></p>
<p id="compiler-licences">The compiler's <a href="compiler/LICENSES">licences</a>.</p>
</body>
</html>
`;

// The entry module imports two, which share a third: each must run once,
// before those that import it; one import's names go on over lines, as a
// long list does. A module's text that reads like the page's markup is the
// module's, not the page's. The entry imports the editor's module only
// later, where the page has one, which the one file has not.
const FILES = {
    'lesson.js': `import { twice, Counter as Tally } from './double.js';
import { order } from './order.js';
import { ORDER_NAME, MARKUP } from './order.js';

const EDITOR = true;
order.push('lesson');
const editing = EDITOR ? import('./editing.js') : null;
globalThis.lessonResult = { twice: twice(21), tally: new Tally().count, order, name: ORDER_NAME, markup: MARKUP,
    editor: EDITOR, editing };
`,
    // Loaded by the page only later, where it has its editor: the one
    // file carries none of it.
    'editing.js': "import { order } from './order.js';\nexport const EDITING = 'the editor, carried';\n",
    'double.js': `import {
    order,
} from './order.js';

order.push('double');
export function twice(value) {
    return 2 * value;
}
export class Counter {
    count = 3;
}
`,
    'order.js': `export const order = ['order'];
export let ORDER_NAME = 'order.js';
export const MARKUP = '<a href="demo.cpp" tabindex="0">demo.cpp</a><p id="compiler-licences"></p>\\n';
`,
    'lesson.css': 'body { color: black; }\n',
    'editor.css': '.editor { color: blue; }\n',
    'icon.svg': '<svg xmlns="http://www.w3.org/2000/svg"/>\n',
};

const folders = [];
after(() => folders.forEach((folder) => rmSync(folder, { recursive: true, force: true })));

// Writes the page and `files` (FILES, changed by `changes`) into a new
// folder, carrying demo.wasm, and runs the maker there; gives its status,
// its standard error and the page that it wrote.
function make(changes = {}, page = PAGE) {
    const folder = mkdtempSync(join(tmpdir(), 'lesson-file-'));
    folders.push(folder);
    const web = join(folder, 'web');
    mkdirSync(web);
    for (const [name, content] of Object.entries({ ...FILES, ...changes })) {
        writeFileSync(join(web, name), content);
    }
    writeFileSync(join(folder, 'index.html'), page);
    writeFileSync(join(folder, 'demo.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 0xff, 0xfe]));
    const out = join(folder, 'lesson.html');
    const result = spawnSync(process.execPath,
        [MAKER, out, join(folder, 'index.html'), web, `demo.wasm=${join(folder, 'demo.wasm')}`],
        { encoding: 'utf8' });
    let html;
    try {
        html = readFileSync(out, 'utf8');
    } catch {
        html = undefined;
    }
    return { status: result.status, stderr: result.stderr, html };
}

const only = (html, pattern) => {
    const matches = [...html.matchAll(pattern)];
    assert.equal(matches.length, 1, `${matches.length} matches for ${pattern}`);
    return matches[0];
};
const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

describe('the one-file lesson', () => {
    const { status, stderr, html } = make();

    it('is made', () => {
        assert.equal(stderr, '');
        assert.equal(status, 0);
    });

    it('runs the modules joined, each once and after those it imports', async () => {
        const [, script] = only(html, /<script type="module">([^]*?)<\/script>/g);
        await import(`data:text/javascript,${encodeURIComponent(script)}`);
        assert.deepEqual(globalThis.lessonResult,
            {
                twice: 42, tally: 3, order: ['order', 'double', 'lesson'], name: 'order.js',
                markup: '<a href="demo.cpp" tabindex="0">demo.cpp</a><p id="compiler-licences"></p>\n',
                editor: false, editing: null,
            });
        assert.doesNotMatch(html, /the editor, carried/);
        assert.doesNotMatch(html, /src="lesson\.js"|href="[^"]*\.css"|href="icon\.svg"/);
    });

    it('allows its one script and its one style element by their hashes, and loads nothing', () => {
        const [, policy] = only(html, /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/g);
        const [, script] = only(html, /<script type="module">([^]*?)<\/script>/g);
        const [, style] = only(html, /<style>([^]*?)<\/style>/g);
        assert.equal(style, FILES['lesson.css'] + FILES['editor.css']);
        const directives = Object.fromEntries(policy.split('; ').map((each) => {
            const [name, ...values] = each.split(' ');
            return [name, values];
        }));
        assert.deepEqual(directives['default-src'], ["'none'"]);
        assert.deepEqual(directives['script-src'], [hash(script), "'wasm-unsafe-eval'"]);
        assert.deepEqual(directives['style-src'], [hash(style)]);
        assert.deepEqual(directives['img-src'], ['data:']);
    });

    it('carries the icon and each program\'s file, and links no source', () => {
        const [, icon] = only(html, /<link rel="icon" href="data:image\/svg\+xml;base64,([^"]*)"/g);
        assert.equal(Buffer.from(icon, 'base64').toString(), FILES['icon.svg']);
        const [, base64] = only(html, /<script type="application\/octet-stream" data-file="demo\.wasm">\n([^<]*)<\/script>/g);
        assert.deepEqual([...Buffer.from(base64, 'base64')], [0, 0x61, 0x73, 0x6d, 0xff, 0xfe]);
        assert.match(html, /<p>demo\.cpp<\/p>/);
        assert.doesNotMatch(html, /<p id="compiler-licences">The|Serve this folder/);
    });

    it('is the same made in another folder', () => {
        assert.equal(make().html, html);
    });
});

describe('the maker refuses', () => {
    // What it cannot join or carry as it is, and a page that it does not
    // know, each with [the change, a part of the message].
    const cases = [
        ['a default import', { 'lesson.js': "import order from './order.js';\n" }, /lesson\.js has an import other than/],
        ['an import of everything', { 'lesson.js': "import * as order from './order.js';\n" }, /lesson\.js has an import other than/],
        ['an import from another folder', { 'lesson.js': "import { order } from '../order.js';\n" }, /lesson\.js has an import other than/],
        ['a default export', { 'order.js': 'export default 1;\n' }, /order\.js has an export other than/],
        ['a list of exports', { 'order.js': 'const order = [];\nexport { order };\n' }, /order\.js has an export other than/],
        ['a script end tag in a module', { 'order.js': "export const order = ['</script>'];\nexport const ORDER_NAME = '';\n" },
            /the joined scripts holds "<\/script"/],
        ['a carriage return in a style sheet', { 'editor.css': 'a {}\r\n' }, /the style sheets holds/],
        ['a page script that cannot be told it has no editor',
            { 'lesson.js': FILES['lesson.js'].replace('const EDITOR = true;', 'const EDITOR = 1;') },
            /lesson\.js has 0 matches for const EDITOR = true;/],
    ];
    for (const [what, changes, message] of cases) {
        it(what, () => {
            const { status, stderr, html } = make(changes);
            assert.equal(status, 1);
            assert.match(stderr, message);
            assert.equal(html, undefined);
        });
    }

    it('a page without the parts that it replaces', () => {
        const { status, stderr, html } = make({}, PAGE.replace('<link rel="stylesheet" href="editor.css">\n', ''));
        assert.equal(status, 1);
        assert.match(stderr, /index\.html has 0 matches for the style sheets, not one/);
        assert.equal(html, undefined);
    });
});
