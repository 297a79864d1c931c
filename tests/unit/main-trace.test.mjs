// web/main-trace.js: the linker's trace of a main function, read off the
// compiler's messages as wasm-ld writes it, for a program with main in
// either form and for one without.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { mainTraced } from '../../web/main-trace.js';

describe('mainTraced', () => {
    const warning = 'a.cpp:1:27: warning: unused parameter \'argv\' [-Wunused-parameter]\n1 warning generated.\n';
    // The traces as wasm-ld writes them, for [what, the trace, a main of the source's own].
    const cases = [
        ['int main()', ['/usr/lib/wasm32-wasip1/crt1-command.o: reference to __main_void',
            '/tmp/a-517874.o: definition of __main_void'], true],
        ['int main(int argc, char **argv)', ['/usr/lib/wasm32-wasip1/crt1-command.o: reference to __main_void',
            '/tmp/a-517874.o: definition of __main_argc_argv',
            '/usr/lib/wasm32-wasip1/libc.a(__main_void.o): definition of __main_void',
            '/usr/lib/wasm32-wasip1/libc.a(__main_void.o): reference to __main_argc_argv'], true],
        ['no main', ['/usr/lib/wasm32-wasip1/crt1-command.o: reference to __main_void',
            '/usr/lib/wasm32-wasip1/libc.a(__main_void.o): definition of __main_void',
            '/usr/lib/wasm32-wasip1/libc.a(__main_void.o): reference to __main_argc_argv',
            '<internal>: definition of undefined_weak:main'], false],
        ['a main in a library object alone', ['/usr/lib/x/libfoo.a(main.o): definition of __main_void'], false],
    ];
    for (const [what, trace, hasMain] of cases) {
        it(`tells ${what} ${hasMain ? 'a main of its own' : 'no main of its own'}, the trace left out`, () => {
            const told = mainTraced(`${warning}${trace.map((line) => `${line}\n`).join('')}`);
            assert.deepEqual(told, { messages: warning, hasMain });
        });
    }

    it('keeps a message that only names main', () => {
        const text = 'a.cpp:3:5: error: use of undeclared identifier \'mainx\'\nnote: definition of main here\n';
        assert.deepEqual(mainTraced(text), { messages: text, hasMain: false });
    });
});
