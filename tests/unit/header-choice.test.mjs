// web/compile-flags.js: which sources a compile gives the precompiled
// header, which must change nothing of how a source compiles, and the
// flags of a compile in each standard. (How the sources compile, with
// the header and without, is compared by unit.compile-same, in the web
// build.)

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { compileFlags, leadingIncludes, usesHeader } from '../../web/compile-flags.js';

// A manifest's header as prepare.mjs writes it, and a manifest with it.
const HEADER = { includes: ['iostream'], standard: '17', flags: ['-include', 'lesson.h'] };
const MANIFEST = { flags: ['-std=c++17', '-Wall'], header: HEADER };
const MAIN = 'int main() { std::cout << 5; }\n';

describe('usesHeader', () => {
    // Each source, and whether including the header before it changes
    // nothing, in C++17.
    const sources = [
        ['a source that includes it', `#include <iostream>\n${MAIN}`, true],
        ['it among other includes', `#include <cstdio>\n#include <cmath>\n#include <iostream>\n${MAIN}`, true],
        ['it after comments and blank lines', `// Sums.\n\n/* one\n   two */\n  #  include<iostream> // io\n${MAIN}`,
            true],
        ['Windows line ends', `// Sums.\r\n#include <iostream>\r\n${MAIN}`, true],
        ['a comment within the directive', `#include /* io */ <iostream>\n${MAIN}`, true],
        ['no include at all', MAIN, false],
        ['only <cstdio>', `#include <cstdio>\n${MAIN}`, false],
        ['only <bits/stdc++.h>', `#include <bits/stdc++.h>\n${MAIN}`, false],
        ['a #define before it', `#define cout cerr\n#include <iostream>\n${MAIN}`, false],
        ['an #undef, an #if or a #pragma before it', `#undef NDEBUG\n#include <iostream>\n${MAIN}`, false],
        ['code before it', `int x;\n#include <iostream>\n${MAIN}`, false],
        ['it after main', `${MAIN}#include <iostream>\n`, false],
        ['it within an #if', `#if 0\n#include <iostream>\n#endif\n${MAIN}`, false],
        ['it in a comment that a backslash goes on with', `// note \\\n#include <iostream>\n${MAIN}`, false],
        ['it in a comment that a backslash and blanks go on with', `// note \\  \n#include <iostream>\n${MAIN}`,
            false],
        ['it in an unclosed comment', `/* note\n#include <iostream>\n${MAIN}`, false],
        ['it in quotes', `#include "iostream"\n${MAIN}`, false],
        ['it named by a macro', `#define IO <iostream>\n#include IO\n${MAIN}`, false],
        ['it with code after it on its line', `#include <iostream> int x;\n${MAIN}`, false],
        ['it with code after a comment that ends its line', `#include <iostream> /*\n*/ int x;\n${MAIN}`, false],
    ];
    for (const [what, source, uses] of sources) {
        it(`${uses ? 'takes' : 'leaves out'} ${what}`, () => {
            assert.equal(usesHeader(HEADER, source, '17'), uses);
        });
    }

    it('leaves out a standard that the header was not made for, and a compiler without one', () => {
        const source = `#include <iostream>\n${MAIN}`;
        assert.equal(usesHeader(HEADER, source, '20'), false);
        assert.equal(usesHeader(undefined, source, '17'), false);
    });

    it('reads every include of the header set, in their order', () => {
        assert.deepEqual(leadingIncludes('#include <cstdio>\n\n#include<bits/stdc++.h>\nint x;\n#include <map>\n'),
            ['cstdio', 'bits/stdc++.h']);
    });
});

describe('compileFlags', () => {
    it('gives the standard chosen in the place of the manifest\'s, and the header where it is used', () => {
        const source = `#include <iostream>\n${MAIN}`;
        assert.deepEqual(compileFlags(MANIFEST, { source, standard: '17' }),
            ['-std=c++17', '-Wall', '-include', 'lesson.h']);
        assert.deepEqual(compileFlags(MANIFEST, { source, standard: '17', header: false }), ['-std=c++17', '-Wall']);
        assert.deepEqual(compileFlags(MANIFEST, { source, standard: '23' }), ['-std=c++23', '-Wall']);
        assert.deepEqual(compileFlags(MANIFEST, { source: MAIN, standard: '17' }), ['-std=c++17', '-Wall']);
    });
});
