// Joins a JavaScript module and the modules that it imports into one
// script, for where a module cannot import others: a page opened from a
// file (lesson-file.mjs) and a worker started from a blob: URL
// (worker-file.mjs). No bundler is involved: the modules are written in
// one plain form, which this reads.
//
// `read(file)` gives the text of a module of the page's folder, and
// `fail(message)` stops the build with a message, when a module is not in
// the form that this knows.

// The one form of a static import, and of a dynamic one, which a page
// module may make of a module that it needs only later (the editor).
const IMPORT = /^import \{([^}]*)\} from '\.\/([\w.-]+\.m?js)';\n/gm;
const DYNAMIC_IMPORT = /\bimport\('\.\/([\w.-]+\.js)'\)/g;

// The modules that `entry` loads, itself first, each once: what it
// imports, and with `dynamic` what it imports later too, and so on.
export function moduleClosure(entry, read, { dynamic = false } = {}) {
    const found = new Set();
    const visit = (file) => {
        if (found.has(file)) {
            return;
        }
        found.add(file);
        const text = read(file);
        [...text.matchAll(IMPORT)].forEach(([, , from]) => visit(from));
        if (dynamic) {
            [...text.matchAll(DYNAMIC_IMPORT)].forEach(([, from]) => visit(from));
        }
    };
    visit(entry);
    return [...found];
}

// The modules from `entry` on, each after those it imports. A module other
// than the entry becomes a function's body that returns its exports; an
// import becomes a constant taken from what that function returned. A
// dynamic import is left as it is: the joined script does not carry what
// it would load.
export function joinModules(entry, read, fail) {
    const done = new Map(); // file name -> the name of its exports' object
    const parts = [];
    const visit = (file, isEntry) => {
        if (done.has(file)) {
            return done.get(file);
        }
        let text = read(file);
        const imports = [];
        text = text.replace(IMPORT, (line, names, from) => {
            imports.push([names, from]);
            return '';
        });
        if (/^\s*import\b/m.test(text)) {
            fail(`${file} has an import other than "import { ... } from './file.js';"`);
        }
        const exported = [];
        text = text.replace(/^export (?=(?:async )?function\*? (\w+)|(?:const|let|class) (\w+))/gm,
            (word, fn, other) => {
                exported.push(fn ?? other);
                return '';
            });
        if (/^\s*export\b/m.test(text)) {
            fail(`${file} has an export other than "export function/const/let/class"`);
        }
        const header = imports.map(([names, from]) => {
            const object = visit(from, false);
            const bindings = names.split(',').map((name) => name.trim()).filter(Boolean)
                .map((name) => name.replace(/^(\w+) as (\w+)$/, '$1: $2'));
            return `const { ${bindings.join(', ')} } = ${object};\n`;
        }).join('');
        const object = `module_${file.replace(/\W/g, '_')}`;
        done.set(file, object);
        if (isEntry) {
            parts.push(`// ${file}\n${header}${text}`);
        } else {
            parts.push(`// ${file}\nconst ${object} = (() => {\n${header}${text}`
                + `return { ${exported.join(', ')} };\n})();\n`);
        }
        return object;
    };
    visit(entry, true);
    return parts.join('\n');
}
