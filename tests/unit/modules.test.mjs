// web/join-modules.mjs's moduleClosure, from which the build lists the
// page's modules (module-list.mjs): what a module loads, now and later,
// on a fixture and on the page's own modules, of which the one-file
// lesson carries none of the editor's.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, it } from 'node:test';
import { moduleClosure } from '../../web/join-modules.mjs';

const web = new URL('../../web/', import.meta.url);
const readWeb = (name) => readFileSync(new URL(name, web), 'utf8');

describe('moduleClosure', () => {
    const FILES = {
        'a.js': "import { b } from './b.js';\nimport {\n    c,\n} from './c.js';\nconst later = () => import('./d.js');\n",
        'b.js': "import { c } from './c.js';\nexport const b = 1;\n",
        'c.js': "import { b } from './b.js';\nexport const c = 2;\n// import { x } from './x.js'; is no import\n",
        'd.js': "import { e } from './e.js';\n",
        'e.js': 'export const e = 3;\n',
    };
    const read = (name) => FILES[name];

    it('follows imports, each module once, a cycle too, and leaves a later import out', () => {
        assert.deepEqual(moduleClosure('a.js', read), ['a.js', 'b.js', 'c.js']);
    });

    it('follows a later import, and what it imports, when asked to', () => {
        assert.deepEqual(moduleClosure('a.js', read, { dynamic: true }), ['a.js', 'b.js', 'c.js', 'd.js', 'e.js']);
    });
});

describe('the page\'s modules', () => {
    // The editor's modules: the site lays them out, the one-file lesson
    // carries none of them.
    const EDITOR = ['editing.js', 'editor.js', 'edit-box.js', 'editor-machine.js', 'run-session.js',
        'compiler-client.js', 'compiler-module.js', 'compile-queue.js', 'diagnostics.js', 'share-link.js',
        'exercise.js', 'exercise-runs.js', 'exercise-store.js', 'exercise-view.js', 'link-shown.js', 'sheet.js',
        'worksheet.js', 'kept-work.js', 'editor-kept.js'];
    const carried = moduleClosure('lesson.js', readWeb);
    const laidOut = moduleClosure('lesson.js', readWeb, { dynamic: true });

    it('in the one-file lesson: none of the editor\'s', () => {
        assert.deepEqual(EDITOR.filter((name) => carried.includes(name)), []);
    });

    it('on the site: the editor\'s too, and none that only a worker or the build loads', () => {
        assert.deepEqual(EDITOR.filter((name) => !laidOut.includes(name)), []);
        assert.deepEqual(['lines.js', 'compile-worker.js', 'run-worker.js', 'leb128.mjs']
            .filter((name) => laidOut.includes(name)), []);
    });
});
