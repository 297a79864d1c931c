// What the editor relies on in @yowasp/clang, pinned: the files of its
// folder gen/, the code of its bundle.js that the compile worker steers
// (compiler-files.js) and the one method that prepare.mjs mends. The
// worker steers code that the package keeps to itself (its Application's
// private #fetchResources), which a new version may change without a
// word: prepare.mjs stops the build, naming the version, when any of it is
// not as pinned here, rather than lay out a compiler that the page then
// fails to load, or loads unmended. A new version is taken by reading what
// changed in those places, mending the worker to suit, and pinning it
// here anew.

import { writeGrowing } from './growing-write.mjs';

export const PINNED_VERSION = '21.1.4-3';

// The package's files, gen/: its script, which the page imports, and what
// the script fetches, each by its name beside the script's address.
export const PINNED_FILES = Object.freeze(['bundle.js', 'llvm-resources.tar', 'llvm.core.wasm',
    'llvm.core2.wasm', 'llvm.core3.wasm', 'llvm.core4.wasm']);

const lines = (...each) => each.join('\n');

// Each piece of bundle.js that the page relies on, word for word and
// found once, with what it does for the page.
const PINS = [{
    what: 'the fetch that it keeps when its script is first run, which the compile worker puts in '
        + 'globalThis.fetch before it imports the script',
    text: lines('} else {', '  fetch2 = globalThis.fetch;', '}', 'var fetch_default = fetch2;'),
}, {
    what: 'its private #fetchResources, which fetches the files through that fetch and keeps the '
        + 'headers of each response that it wraps (the worker names a module in one)',
    text: lines(
        '  async #fetchResources(fetchProgress) {',
        '    const resourceModule = await this.#resourceModule;',
        '    let fetchFn = fetch_default;',
        '    if (fetchProgress !== void 0) {',
        '      const status = { source: this, totalLength: resourceModule.totalSize, doneLength: 0 };',
        '      fetchProgress(status);',
        '      fetchFn = (input, init) => fetch_default(input, init).then((response) => {',
        '        return new Response(response.body.pipeThrough(new TransformStream({',
        '          transform(chunk, controller) {',
        '            controller.enqueue(chunk);',
        '            status.doneLength += chunk.length;',
        '            fetchProgress(status);',
        '          }',
        '        })), response);',
        '      });',
        '    }',
        '    const [modules2, filesystem2] = await Promise.all([',
        '      resourceModule.modules(fetchFn),',
        '      resourceModule.filesystem(fetchFn)',
        '    ]);',
        '    this.#resourceData = { modules: modules2, filesystem: filesystem2 };',
        '  }'),
}, {
    what: 'a run without arguments, which only fetches the files',
    text: lines('    if (args === null)', '      return;', '    const environment = new Environment();'),
}, {
    what: 'the compile of each module by WebAssembly.compileStreaming, as it is when called, which the '
        + 'compile worker replaces',
    text: lines(
        'function compileWasmModule(response) {',
        '  if (WebAssembly.compileStreaming !== void 0) {',
        '    return WebAssembly.compileStreaming(response);',
        '  } else {',
        '    return WebAssembly.compile(response.arrayBuffer());',
        '  }',
        '}'),
}, {
    what: 'the files that it fetches, each by its name beside the script',
    text: lines(
        'var modules = async (fetch3) => ({',
        '  "llvm.core.wasm": await fetch3(new URL("./llvm.core.wasm", import.meta.url)).then(compileWasmModule),',
        '  "llvm.core2.wasm": await fetch3(new URL("./llvm.core2.wasm", import.meta.url)).then(compileWasmModule),',
        '  "llvm.core3.wasm": await fetch3(new URL("./llvm.core3.wasm", import.meta.url)).then(compileWasmModule),',
        '  "llvm.core4.wasm": await fetch3(new URL("./llvm.core4.wasm", import.meta.url)).then(compileWasmModule)',
        '});',
        'var filesystem = async (fetch3) => ({',
        '  "usr": await fetch3(new URL("./llvm-resources.tar", import.meta.url)).then((resp) => resp.arrayBuffer()).then(unpackTarFilesystem)',
        '});'),
}, {
    what: 'the names that the compile worker imports, runClang and Exit',
    text: lines('export {', '  Exit,', '  commands,', '  runClang,'),
}];

// The method that the growing write replaces (growing-write.mjs), and the
// file system's other changes to a file's bytes, which it must agree with:
// a truncate makes a new empty array, a change of size a new array or a
// shorter view.
const WRITE = lines(
    '  write(contents) {',
    '    const offset = Number(this.offset);',
    '    const newData = new Uint8Array(Math.max(this.file.data.length, offset + contents.length));',
    '    newData.set(this.file.data);',
    '    newData.subarray(offset).set(contents);',
    '    this.file.data = newData;',
    '    this.offset += BigInt(contents.length);',
    '  }');
const WRITE_STREAM = lines('var WriteStream = class extends OutputStream {', '  constructor(file, offset) {',
    '    super();', '    this.file = file;', '    this.offset = offset;', '  }');
const MENDED = [{
    what: 'the method WriteStream.write that the growing write replaces',
    text: lines(WRITE_STREAM, WRITE),
}, {
    what: 'the truncate of a file opened so',
    text: lines('      if (openFlags.truncate)', '        openEntry.data = new Uint8Array();'),
}, {
    what: 'the change of a file\'s size',
    text: lines(
        '    if (size > this.entry.data.length) {',
        '      const newData = new Uint8Array(size);',
        '      newData.set(this.entry.data);',
        '      this.entry.data = newData;',
        '    } else if (size < this.entry.data.length) {',
        '      this.entry.data = this.entry.data.subarray(0, size);',
        '    }'),
}];

const count = (text, piece) => text.split(piece).length - 1;

// What is not as pinned in the package of `version` whose gen/ holds
// `files` and whose script is `bundle`: a list of plain sentences, empty
// when all is as the page expects.
export function packageFaults({ version, bundle, files }) {
    const faults = [];
    const found = [...files].sort();
    if (JSON.stringify(found) !== JSON.stringify([...PINNED_FILES].sort())) {
        faults.push(`its gen/ holds ${found.join(', ')}, not ${PINNED_FILES.join(', ')}`);
    }
    for (const { what, text } of [...PINS, ...MENDED]) {
        const times = count(bundle, text);
        if (times !== 1) {
            faults.push(`bundle.js ${times === 0 ? 'no longer has' : `has ${times} times`} the code pinned `
                + `for ${what}`);
        }
    }
    for (const name of ['writeGrowing', 'ownBuffer']) {
        if (bundle.includes(name)) {
            faults.push(`bundle.js has a name of its own that the growing write uses, ${name}`);
        }
    }
    return faults.map((fault) => `@yowasp/clang ${version}: ${fault}. The editor was made for `
        + `${PINNED_VERSION} (web/compiler/package-pins.mjs): read what changed there, and mend `
        + 'the compile worker and pin it anew');
}

// bundle.js with the growing write in place of the package's
// WriteStream.write, once packageFaults finds nothing: the function
// before the class, and the method calling it.
export function mendBundle(bundle) {
    const [replaced] = MENDED;
    const mended = lines(
        '// The growing write of operator-demos (web/compiler/growing-write.mjs), in place of the',
        '// package\'s write, which copied the whole file at every write.',
        writeGrowing.toString(),
        WRITE_STREAM,
        '  write(contents) {',
        '    writeGrowing(this.file, Number(this.offset), contents);',
        '    this.offset += BigInt(contents.length);',
        '  }');
    return bundle.replace(replaced.text, () => mended);
}
