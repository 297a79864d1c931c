// The growing write: our own layer over the in-memory file system of
// @yowasp/clang, which prepare.mjs puts in place of the package's
// WriteStream.write in the bundle.js that the site serves (see
// package-pins.mjs).
//
// The package's fault: each write to a file allocates a new array the
// size of the whole file and copies the file into it, so that writing a
// file in n pieces copies it n times over. clang and wasm-ld write their
// objects and the module in pieces of a few kilobytes (maskdemo: 3,082
// writes, 89.7 MB copied; a source of 1,000 lines: 152,233 writes, 56 GB),
// and a compile took most of its time in that copying.
//
// Here a file's bytes stay a view of exactly its length, as the package
// reads them (file.data), but into a buffer of the file's own that grows
// to twice its size when a write does not fit, so that the bytes copied
// grow with the bytes written. A file whose buffer is not its own (a file
// of the package's tar, one that the page handed in, one that the package
// truncated or grew itself) is first copied into one of its own: those
// buffers are never written to.
//
// writeGrowing is put into bundle.js by its source text, and so refers to
// nothing but its arguments and the language's own objects.

export function writeGrowing(file, offset, contents) {
    const end = offset + contents.length;
    let data = file.data;
    const own = file.ownBuffer === data.buffer && data.byteOffset === 0;
    if (!own || end > data.buffer.byteLength) {
        let buffer;
        try {
            buffer = new Uint8Array(Math.max(end, 2 * data.length));
        } catch {
            // No room for twice the file: only for what it needs.
            buffer = new Uint8Array(Math.max(end, data.length));
        }
        buffer.set(data);
        file.ownBuffer = buffer.buffer;
        data = buffer.subarray(0, data.length);
    }
    if (end > data.length) {
        // Longer: what lies between the old end and the write is zeros, as
        // in a new array, whatever the buffer held there before a truncate.
        const longer = new Uint8Array(data.buffer, 0, end);
        longer.fill(0, data.length, offset);
        data = longer;
    }
    data.set(contents, offset);
    file.data = data;
}
