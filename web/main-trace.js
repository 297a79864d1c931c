// Whether a program that the editor compiles has a main function of its
// own. clang names a C++ main __main_void or __main_argc_argv, after its
// parameters, and the linker, asked to trace those symbols (MAIN_TRACE),
// says which file defines them. The source's own object is the one file
// that is neither in an archive (libc.a(__main_void.o)) nor the linker's
// (<internal>): without a main, wasm-ld links wasi-libc's weak
// __main_void, which calls main, an undefined weak symbol that traps,
// where natively it is a link error.

export const MAIN_TRACE = ['-Wl,--trace-symbol=__main_void', '-Wl,--trace-symbol=__main_argc_argv'];

const TRACE_LINE = /^[^\n]*: (?:lazy )?(?:definition of|reference to) (?:undefined_weak:)?(?:__main_void|__main_argc_argv|main)\n/gm;
const SOURCE_MAIN = /^[^\n(<]*\.o: definition of __main_(?:void|argc_argv)$/m;

// The compiler's messages `text` without the linker's trace, and whether
// the trace shows a main of the source's own.
export function mainTraced(text) {
    return { messages: text.replace(TRACE_LINE, ''), hasMain: SOURCE_MAIN.test(text) };
}
