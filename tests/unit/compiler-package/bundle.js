// An excerpt of @yowasp/clang 21.1.4-3's gen/bundle.js (ISC, see
// web/compiler/LICENSES/YoWASP.txt), for compiler-package.test.mjs: the
// code that the page relies on, word for word, with what it needs to load
// as a module, and stubs for the rest.

// node_modules/@yowasp/runtime/lib/fetch.js
var fetch2;
if (typeof process === "object" && process.release?.name === "node") {
  fetch2 = async function(url, options) {
    if (url.protocol === "file:") {
      const { readFile } = await import("node:fs/promises");
      const data = await readFile(url);
      const isWasm = url.pathname.endsWith(".wasm");
      const headers = {
        "content-length": data.length,
        "content-type": isWasm ? "application/wasm" : "application/octet-stream"
      };
      return new Response(data, { headers });
    } else {
      return globalThis.fetch(url, options);
    }
  };
} else {
  fetch2 = globalThis.fetch;
}
var fetch_default = fetch2;

// node_modules/@yowasp/runtime/lib/wasi-virt.js
var Exit = class extends Error {
  constructor(code = 0) {
    super(`Exited with status ${code}`);
    this.code = code;
  }
};
var OutputStream = class {
  checkWrite() {
    throw { tag: "closed" };
  }
  write(_contents) {
    this.checkWrite();
  }
  flush() {
  }
  blockingFlush() {
    this.flush();
  }
  blockingWriteAndFlush(contents) {
    this.write(contents);
    this.blockingFlush();
  }
};
var nextFilesystemId = /* @__PURE__ */ (function() {
  let id = 0;
  return () => id++;
})();
var File = class {
  constructor(data = "") {
    this.id = nextFilesystemId();
    if (data instanceof Uint8Array) {
      this.data = data;
    } else if (typeof data === "string") {
      this.data = new TextEncoder().encode(data);
    } else {
      throw new Error(`Cannot construct a file from ${typeof data}`);
    }
  }
  get size() {
    return this.data.length;
  }
};
var Directory = class _Directory {
  constructor(files = {}) {
    this.id = nextFilesystemId();
    this.files = files;
  }
  get size() {
    return Object.keys(this.files).length;
  }
  traverse(path, { create = null, remove = false } = {}) {
    let entry = this;
    let separatorAt = -1;
    do {
      if (entry instanceof File)
        throw "not-directory";
      const files = entry.files;
      separatorAt = path.indexOf("/");
      const segment = separatorAt === -1 ? path : path.substring(0, separatorAt);
      if (separatorAt === -1 && remove)
        delete files[segment];
      else if (segment === "" || segment === ".")
        ;
      else if (segment === "..")
        ;
      else if (Object.hasOwn(files, segment))
        entry = files[segment];
      else if (create === "directory" || create !== null && separatorAt !== -1)
        entry = files[segment] = new _Directory({});
      else if (create === "file")
        entry = files[segment] = new File(new Uint8Array());
      else if (create instanceof File || create instanceof _Directory)
        entry = files[segment] = create;
      else
        throw "no-entry";
      path = path.substring(separatorAt + 1);
    } while (separatorAt !== -1);
    return entry;
  }
};
var WriteStream = class extends OutputStream {
  constructor(file, offset) {
    super();
    this.file = file;
    this.offset = offset;
  }
  write(contents) {
    const offset = Number(this.offset);
    const newData = new Uint8Array(Math.max(this.file.data.length, offset + contents.length));
    newData.set(this.file.data);
    newData.subarray(offset).set(contents);
    this.file.data = newData;
    this.offset += BigInt(contents.length);
  }
};
var Descriptor = class _Descriptor {
  constructor(entry) {
    this.entry = entry;
  }
  openAt(_pathFlags, path, openFlags, _descriptorFlags) {
    if (!(this.entry instanceof Directory))
      throw "invalid";
    const openEntry = this.entry.traverse(path, openFlags.create ? { create: "file" } : {});
    if (openFlags.directory) {
      if (!(openEntry instanceof Directory))
        throw "not-directory";
    } else {
      if (openEntry instanceof Directory)
        throw "is-directory";
      if (openFlags.truncate)
        openEntry.data = new Uint8Array();
    }
    return new _Descriptor(openEntry);
  }
  read(length, offset) {
    if (this.entry instanceof Directory)
      throw "is-directory";
    [length, offset] = [Number(length), Number(offset)];
    return [this.entry.data.subarray(offset, offset + length), offset + length >= this.entry.data.byteLength];
  }
  writeViaStream(offset) {
    return new WriteStream(this.entry, offset);
  }
  setSize(size) {
    if (this.entry instanceof Directory)
      throw "is-directory";
    size = Number(size);
    if (size > this.entry.data.length) {
      const newData = new Uint8Array(size);
      newData.set(this.entry.data);
      this.entry.data = newData;
    } else if (size < this.entry.data.length) {
      this.entry.data = this.entry.data.subarray(0, size);
    }
  }
};
var Environment = class {
};
var Application = class {
  #resourceModule;
  #resourceData;
  constructor(resourceModule) {
    this.#resourceModule = resourceModule;
    this.#resourceData = null;
  }
  async #fetchResources(fetchProgress) {
    const resourceModule = await this.#resourceModule;
    let fetchFn = fetch_default;
    if (fetchProgress !== void 0) {
      const status = { source: this, totalLength: resourceModule.totalSize, doneLength: 0 };
      fetchProgress(status);
      fetchFn = (input, init) => fetch_default(input, init).then((response) => {
        return new Response(response.body.pipeThrough(new TransformStream({
          transform(chunk, controller) {
            controller.enqueue(chunk);
            status.doneLength += chunk.length;
            fetchProgress(status);
          }
        })), response);
      });
    }
    const [modules2, filesystem2] = await Promise.all([
      resourceModule.modules(fetchFn),
      resourceModule.filesystem(fetchFn)
    ]);
    this.#resourceData = { modules: modules2, filesystem: filesystem2 };
  }
  run(args = null) {
    if (this.#resourceData === null) {
      return this.#fetchResources(() => {}).then(() => this.run(args));
    }
    if (args === null)
      return;
    const environment = new Environment();
    return environment;
  }
};
function compileWasmModule(response) {
  if (WebAssembly.compileStreaming !== void 0) {
    return WebAssembly.compileStreaming(response);
  } else {
    return WebAssembly.compile(response.arrayBuffer());
  }
}
function unpackTarFilesystem(buffer) {
  return { buffer };
}
var modules = async (fetch3) => ({
  "llvm.core.wasm": await fetch3(new URL("./llvm.core.wasm", import.meta.url)).then(compileWasmModule),
  "llvm.core2.wasm": await fetch3(new URL("./llvm.core2.wasm", import.meta.url)).then(compileWasmModule),
  "llvm.core3.wasm": await fetch3(new URL("./llvm.core3.wasm", import.meta.url)).then(compileWasmModule),
  "llvm.core4.wasm": await fetch3(new URL("./llvm.core4.wasm", import.meta.url)).then(compileWasmModule)
});
var filesystem = async (fetch3) => ({
  "usr": await fetch3(new URL("./llvm-resources.tar", import.meta.url)).then((resp) => resp.arrayBuffer()).then(unpackTarFilesystem)
});
var commands = {};
function runClang() {
}
export {
  Exit,
  commands,
  runClang,
  Descriptor,
  Directory,
  File
};
