// The editor's cases, as tables: the edits of each program and what they
// must write, programs that do not end well, undefined behaviour, imports
// that the page refuses, and the stack's limits. The sources are the
// lesson's, changed.

import { sourceOf } from './expect.mjs';

// Changes `from` to `to` in a source, which must hold `from`.
export function edit(source, from, to) {
    if (!source.includes(from)) {
        throw new Error(`the source has no ${JSON.stringify(from)} to change`);
    }
    return source.replace(from, to);
}

// A source that takes clang some seconds to compile, each constant's loop
// within clang's limit of steps for one constant expression.
export const slowSource = `constexpr unsigned spin(unsigned n) {
    unsigned sum = 0;
    for (unsigned i = 0; i < n; ++i) {
        sum += i * i % 7;
    }
    return sum;
}
${Array.from({ length: 16 }, (unused, n) => `constexpr unsigned a${n} = spin(100000 + ${n});`).join('\n')}
int main() { return static_cast<int>(a0 + a15) & 1; }
`;
export const beforeReturn = (source, code) => edit(source, '    return 0;\n}', `${code}\n    return 0;\n}`);

// The ways of writing that a learner's program may use, each paired with
// the statement that wrote: a function's statement, not its call; a
// macro's use, not its #define; two statements on one line both.
const writing = `#include <cstdio>
#include <iostream>
#define SHOW(x) std::cout << #x " = " << (x) << "\\n"
using namespace std;
void twice(int n) {
    printf("%d\\n", 2 * n);
}
int main() {
    cout << "cout" << endl;
    printf("printf %d\\n", 1);
    puts("puts");
    putchar('c'); putchar('\\n');
    cout.put('p').put('\\n');
    cout.write("write\\n", 6);
    SHOW(1 + 2);
    for (int i = 1; i <= 2; i++)
        twice(i);
    return 0;
}
`;

// Reads two numbers and a line from its input, and then finds its end.
const reading = `#include <iostream>
#include <string>
int main() {
    int a = 0, b = 0;
    std::string line;
    std::cin >> a >> b;
    std::getline(std::cin >> std::ws, line);
    std::cout << a + b << " [" << line << "]\\n";
    std::cout << (std::cin >> a ? "more" : "end of input") << "\\n";
}
`;

// A change to each program and what it must write then: the first or the
// last line, or the whole output with each line's statements, as the
// program was seen writing them, and what the status line says (`told`).
// maskdemo's change keeps six statements and six lines but pairs them
// otherwise: one statement writes two lines, and two statements write one.
export const editCases = [
    { what: 'arithdemo with a value changed', program: 'arithdemo',
        source: edit(sourceOf('arithdemo'), 'int a = 15;', 'int a = 16;'),
        first: '16 + 55 = 71',
        whole: ['16 + 55 = 71', '16 - 55 = -39', '16 * 55 = 880', '16 / 55 = 0', '3', '3.91667', '3.91667',
            '9 % 4 = 1', '19', '22', '23', '22', '44', '15', '9', ''].join('\n') },
    { what: 'truthdemo with a value changed', program: 'truthdemo',
        source: edit(sourceOf('truthdemo'), 'bool b1 = false;', 'bool b1 = true;'),
        first: '!b1 = 0' },
    { what: 'maskdemo with statements joined and split', program: 'maskdemo',
        source: edit(edit(sourceOf('maskdemo'),
            '    std::cout << left << "\\n";\n    std::cout << right << "\\n";',
            '    std::cout << left << "\\n" << right << "\\n";'),
        '    std::cout << "5 & 3 = " << value << "\\n";',
        '    std::cout << "5 & 3 = ";\n    std::cout << value << "\\n";'),
        pairs: [
            ['10', ['std::cout << left << "\\n" << right << "\\n";']],
            ['2', ['std::cout << left << "\\n" << right << "\\n";']],
            ['5 & 3 = 1', ['std::cout << "5 & 3 = ";', 'std::cout << value << "\\n";']],
            ['5 | 3 = 7', ['std::cout << "5 | 3 = " << (5 | 3) << "\\n";']],
            ['5 ^ 3 = 6', ['std::cout << "5 ^ 3 = " << (5 ^ 3) << "\\n";']],
            ['~5 = -6', ['std::cout << "~5 = " << ~5 << "\\n";']],
        ] },
    // A program that asks the system for more than the lesson's programs
    // do, which the page's WASI layer must answer: input, a file, the
    // clocks, random numbers and a sleep; and an empty line before it.
    { what: 'a program that asks for input, a file, the clocks, random numbers and a sleep',
        program: 'maskdemo',
        source: beforeReturn(edit(sourceOf('maskdemo'), '#include <iostream>\n',
            '#include <iostream>\n#include <chrono>\n#include <ctime>\n#include <random>\n'
            + '#include <string>\n#include <thread>\n'),
        '    std::cout << "\\n";\n'
            + '    std::string text;\n'
            + '    std::this_thread::sleep_for(std::chrono::milliseconds(10));\n'
            + '    std::cout << "input " << bool(std::getline(std::cin, text))\n'
            + '              << ", file " << (std::fopen("notes.txt", "r") != nullptr)\n'
            + '              << ", clock " << (std::clock() >= 0 && std::time(nullptr) > 0)\n'
            + '              << ", random " << (std::random_device()() >= 0u) << "\\n";'),
        last: 'input 0, file 0, clock 1, random 1', told: 'It had nothing to read.' },
    // Control characters in the output are shown as marks, with a note.
    { what: 'a program that writes control characters', program: 'maskdemo',
        source: beforeReturn(sourceOf('maskdemo'), '    std::cout << "a\\rb\\x1b[1mc\\u202ed\\x7f\\n";'),
        last: 'a\u240db\u241b[1mc\u27e8U+202E\u27e9d\u2421', says: 'control characters' },
    { what: 'a program that writes in every way', program: 'maskdemo', source: writing,
        pairs: [
            ['cout', ['cout << "cout" << endl;']],
            ['printf 1', ['printf("printf %d\\n", 1);']],
            ['puts', ['puts("puts");']],
            ['c', ['putchar(\'c\');', 'putchar(\'\\n\');']],
            ['p', ['cout.put(\'p\').put(\'\\n\');']],
            ['write', ['cout.write("write\\n", 6);']],
            ['1 + 2 = 3', ['SHOW(1 + 2);']],
            ['2', ['printf("%d\\n", 2 * n);']],
            ['4', ['printf("%d\\n", 2 * n);']],
        ] },
    { what: 'a program that reads its input to its end', program: 'truthdemo', source: reading,
        input: '3 4\n  hello, there \n',
        pairs: [
            ['7 [hello, there ]', ['std::cout << a + b << " [" << line << "]\\n";']],
            ['end of input', ['std::cout << (std::cin >> a ? "more" : "end of input") << "\\n";']],
        ],
        told: 'What it reads: 2 lines, 20 bytes.' },
    // More lines than the page pairs: the rest comes as plain text, all of it.
    { what: 'a program that writes 1,500 lines', program: 'arithdemo',
        source: '#include <cstdio>\nint main() {\n    for (int i = 0; i < 1500; i++)\n'
            + '        printf("%d\\n", i);\n}\n',
        first: '0', whole: Array.from({ length: 1500 }, (unused, n) => `${n}\n`).join('') },
];

// Writes 40,000 bytes at a time, each in one write, in a call that
// catches whatever the write throws.
const catchingWriter = `#include <cstdio>
#include <cstring>

static char block[40000];

extern "C" void writeBlock()
{
    std::fwrite(block, 1, sizeof block, stdout);
}

__attribute__((target("exception-handling")))
void writeCatching()
{
    asm volatile("try\\ncall writeBlock\\ncatch_all\\nend_try\\n" ::: "memory");
}

int main()
{
    std::memset(block, 'x', sizeof block);
    for (;;) {
        writeCatching();
    }
}
`;

// Programs that do not end well, and what the page must say of each, in
// its status line: it must stop them and go on working.
export const stopCases = [
    // Each keeps the output that it wrote before it was stopped, which
    // the page shows as it comes: Stop is pressed once it is there.
    { what: 'an endless loop', source: beforeReturn(sourceOf('maskdemo'), '    for (;;) {\n    }'),
        says: 'ran for 5 s, the page\'s time limit', keeps: true },
    { what: 'an endless loop, stopped with Stop', source: beforeReturn(sourceOf('maskdemo'), '    for (;;) {\n    }'),
        stop: true, says: 'Stopped with the Stop button', keeps: true },
    // Sixteen bytes a write: the limit comes well within the time limit,
    // however slow the machine, and the output is cut inside a write.
    { what: 'an endless writer', source: beforeReturn(sourceOf('maskdemo'),
        '    for (;;) {\n        std::cout << "0123456789abcdef";\n    }'),
        says: 'the page\'s output limit', bytes: 64 * 1024 }, // the lesson's lines, then the rest
    // A program that catches the page's own exception, thrown from the
    // write past the limit, with WebAssembly's catch_all, and writes on
    // for ever: the output still ends at the limit, and the run there.
    { what: 'a writer that catches the exception of the limit', source: catchingWriter,
        says: 'the page\'s output limit', bytes: 64 * 1024 },
    { what: 'a write far past memory', source: beforeReturn(sourceOf('maskdemo'),
        '    *reinterpret_cast<volatile int *>(0x7ffffff0) = 1;'),
        says: 'Stopped: it used memory that is not its own' },
];

// Undefined behaviour, each case on the line before the lesson's return,
// with the header that it includes (`include`): the program stops at the
// case's last line (or the one `line` before it) and says what it did.
export const undefinedCases = [
    { what: 'a signed overflow', code: '    int big = 2147483647;\n    std::cout << big + 1 << "\\n";',
        says: '2147483647 + 1 does not fit in an int' },
    { what: 'a division of constants by zero', code: '    std::cout << 5 / 0 << "\\n";',
        says: 'division by zero: 5 divided by 0' },
    { what: 'a remainder by zero', code: '    int zero = 0;\n    std::cout << 7 % zero << "\\n";',
        says: 'division by zero: 7 divided by 0' },
    { what: 'the most negative int divided by -1',
        code: '    int low = -2147483647 - 1;\n    int minus = -1;\n    std::cout << low / minus << "\\n";',
        says: '-2147483648 divided by -1 does not fit in an int' },
    { what: 'a shift by the width', code: '    int count = 32;\n    std::cout << (1 << count) << "\\n";',
        says: 'a shift by 32, not less than the 32 bits of an int' },
    { what: 'a shift by a negative count', code: '    int count = -1;\n    std::cout << (256 >> count) << "\\n";',
        says: 'a shift by -1, a negative count' },
    { what: 'an index past an array',
        code: '    int a[3] = {1, 2, 3};\n    int i = 3;\n    std::cout << a[i] << "\\n";',
        says: 'index 3 is out of bounds for int[3]' },
    // clang takes a struct's last array for one of any size, but for
    // -fstrict-flex-arrays.
    { what: 'an index past a struct\'s last array',
        code: '    struct { int n; int a[3]; } s{};\n    int i = 3;\n    std::cout << s.a[i] << "\\n";',
        says: 'index 3 is out of bounds for int[3]' },
    // Found in the library's header, by the library's own check, and told
    // at the line that used it.
    { what: 'an index just past a std::array', include: 'array',
        code: '    std::array<int, 5> a{};\n    int i = 5;\n    std::cout << a[i] << "\\n";',
        says: 'the C++ library found a use of it that breaks its rules, "out-of-bounds access in std::array<T, N>"' },
    { what: 'a double too large for an int', code: '    std::cout << (int)1e10 << "\\n";',
        says: 'the double 1e+10 does not fit in an int' },
    { what: 'a write through nullptr', code: '    int *p = nullptr;\n    *p = 42;\n    std::cout << *p << "\\n";',
        line: -1, says: 'a write of an int through a null pointer' },
];

// Programs that reach for what the page does not give them, by importing
// it: each is refused before it runs. An ordinary object would give the
// first Object.is and the second Function, through Object.prototype.
export const escapeCases = [['constructor', 'is'], ['constructor', 'constructor'], ['wasi_snapshot_preview1', 'constructor']]
    .map(([module, name]) => ({ module, name, source: '#include <iostream>\n'
        + `__attribute__((import_module("${module}"), import_name("${name}"))) int reach(int, int);\n`
        + 'int main()\n{\n    std::cout << "ran\\n";\n    return reach(1, 2);\n}\n' }));

// A recursion `depth` deep beside a local array of 100,000 ints, or
// endless, or a local array larger than the stack.
const recursion = (depth) => '#include <iostream>\n'
    + 'int depth(int n)\n{\n    return n == 0 ? 0 : 1 + depth(n - 1);\n}\n'
    + 'int main()\n{\n    int a[100000] = {};\n'
    + `    a[99999] = depth(${depth});\n    std::cout << a[99999] << "\\n";\n    return 0;\n}\n`;
export const stackCases = [
    { what: 'a deep recursion', source: recursion(4000), first: '4000' },
    { what: 'an endless recursion', source: '#include <iostream>\n'
        + 'int endless(int n)\n{\n    if (n % 1000 == 0) {\n        std::cout << n << "\\n";\n    }\n'
        + '    return endless(n + 1) + 1;\n}\nint main()\n{\n    return endless(0);\n}\n',
        says: 'ran out of stack' },
    { what: 'a local array larger than the stack', source: '#include <iostream>\n'
        + 'int main()\n{\n    int big[4000000];\n    big[0] = 1;\n    std::cout << big[0] << "\\n";\n    return 0;\n}\n',
        says: 'ran out of stack' },
];

// A global array, which clang writes into its object byte by byte, zeros
// and all: one of 40 MB compiles well within the page's time, and one of
// 3.5 GB, more than the compiler's own memory can hold, is told so.
const globalArray = (bytes) => '#include <iostream>\n'
    + `static char big[${bytes}];\n`
    + 'int main()\n{\n    big[sizeof big - 1] = 1;\n'
    + '    std::cout << sizeof big << " " << int(big[sizeof big - 1]) << "\\n";\n    return 0;\n}\n';
export const arrayCases = [
    { what: 'a global array of 40 MB', source: globalArray('40000000'), first: '40000000 1' },
    { what: 'a global array of 3.5 GB', source: globalArray('3500000000u'),
        says: 'the compiler ran out of its memory' },
];

// The edit of arithdemo, which other checks run too.
export const editedArithdemo = editCases.find(({ program }) => program === 'arithdemo');
