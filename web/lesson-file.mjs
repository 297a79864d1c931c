// Makes the one-file lesson: the lesson page with everything it needs in
// the one HTML file, so that it runs when opened straight from disk, where
// browsers load no other file into a page.
//
//   node lesson-file.mjs OUT PAGE WEB NAME=FILE...
//
// PAGE is the page as built (index.html, with the sources listed in it by
// write-index.mjs), WEB the folder of the files that it links; each NAME=FILE is
// a program's .wasm file, which the page loads by NAME, carried in the
// page in base64. The page's style sheets go into one <style> element, its
// icon into a data: URL, and its JavaScript modules, joined in the order
// of their imports (join-modules.mjs), into one inline module script. The
// Content-Security-Policy stays as strict as the site's: the page's one
// script and one style element are allowed by their SHA-256 hashes, and
// nothing is loaded. The same files make the
// same bytes, in any folder.

import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { joinModules } from './join-modules.mjs';
import { words } from './messages.js';

const [out, page, web, ...carriedFiles] = process.argv.slice(2);

function fail(message) {
    console.error(`lesson-file.mjs: ${message}`);
    process.exit(1);
}

if (!out || !page || !web) {
    fail('usage: node lesson-file.mjs OUT PAGE WEB NAME=FILE...');
}

const read = (name) => readFileSync(join(web, name), 'utf8');

// Replaces the one match of `pattern` in `text`, and fails when there is
// none: a change to index.html, or to the page's script, that this script
// does not know of stops the build rather than making a page that does
// not run.
function replaceOnce(text, pattern, by, what, where = 'index.html') {
    const matches = text.match(new RegExp(pattern, 'g'));
    if (matches?.length !== 1) {
        fail(`${where} has ${matches?.length ?? 0} matches for ${what}, not one`);
    }
    return text.replace(pattern, () => by);
}

// A raw text element's content cannot hold its own end tag, nor "<!--",
// which changes how the parser reads what follows; and the parser turns
// a carriage return into a line feed and drops a NUL, so the text would
// not be the file's.
function rawText(tag, text, what) {
    if (new RegExp(`</${tag}|<!--|[\r\0]`, 'i').test(text)) {
        fail(`${what} holds "</${tag}", "<!--", a carriage return or a NUL, `
            + `which a <${tag}> element cannot carry as they are`);
    }
    return text;
}

const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

let html = readFileSync(page, 'utf8');
// The one file carries no editor, whose compiler comes with the lesson's
// web site: the page's script is told so, and its dynamic import of the
// editor is not carried (join-modules.mjs), nor ever made.
const joined = replaceOnce(joinModules('lesson.js', read, fail), /\nconst EDITOR = true;\n/,
    '\nconst EDITOR = false;\n', 'const EDITOR = true;', 'lesson.js');
const script = rawText('script', joined, 'the joined scripts');
const style = rawText('style', read('lesson.css') + read('editor.css'), 'the style sheets');
const icon = `data:image/svg+xml;base64,${readFileSync(join(web, 'icon.svg')).toString('base64')}`;

// The carried files, in the order given, in lines of 76 characters.
const blocks = carriedFiles.map((argument) => {
    const at = argument.indexOf('=');
    if (at < 1) {
        fail(`${argument} is not NAME=FILE`);
    }
    const base64 = readFileSync(argument.slice(at + 1)).toString('base64').replace(/.{1,76}/g, '$&\n');
    return `<script type="application/octet-stream" data-file="${argument.slice(0, at)}">\n`
        + `${base64}</script>`;
});

const policy = ["default-src 'none'", `script-src ${hash(script)} 'wasm-unsafe-eval'`,
    `style-src ${hash(style)}`, 'img-src data:', "object-src 'none'", "base-uri 'none'",
    "form-action 'none'"].join('; ');
// The page's own markup is changed first, and the style sheets and the
// script go in last: an edit after them would change in them whatever
// reads like the markup that it looks for, and a script changed after
// it was hashed would not run.
//
// Opened from disk, this page runs: it did not start only where JavaScript
// or WebAssembly is off.
html = replaceOnce(html, /(<p class="problem" id="not-started">)[^]*?(<\/p>)/,
    `<p class="problem" id="not-started">${words('notStarted')}</p>`, 'the note that the script did not start');
// The sources are listed in the page, and there is no file beside it to
// link to: each is named by its file name alone.
html = html.replace(/<a href="(\w+\.cpp)" tabindex="0">\1<\/a>/g, '$1');
if (/<a href="\w+\.cpp"/.test(html)) {
    fail('index.html links a source in a way that this script does not know');
}
// A page opened from a file has no compiler beside it: the footer's
// paragraph on the compiler and its licences goes, as write-index.mjs
// leaves it out of a site laid out without it, so that the one file is the
// same whichever way the site was built.
html = html.replace(/<p id="compiler-licences">[^]*?<\/p>\n/, '');
html = replaceOnce(html, /<meta http-equiv="Content-Security-Policy" content="[^"]*">/,
    `<meta http-equiv="Content-Security-Policy" content="${policy}">`, 'the policy');
html = replaceOnce(html, /<link rel="icon" href="icon.svg" type="image\/svg\+xml">/,
    `<link rel="icon" href="${icon}" type="image/svg+xml">`, 'the icon');
html = replaceOnce(html, /<\/body>/, `${blocks.join('\n')}\n</body>`, '</body>');
html = replaceOnce(html, /<link rel="stylesheet" href="lesson.css">\n<link rel="stylesheet" href="editor.css">/,
    `<style>${style}</style>`, 'the style sheets');
html = replaceOnce(html, /<script type="module" src="lesson.js"><\/script>/,
    `<script type="module">${script}</script>`, 'the script');

writeFileSync(out, html);
