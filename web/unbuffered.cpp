// Linked into the programs that the lesson page runs, never into the
// programs themselves: it makes standard output unbuffered, so that each
// insertion into std::cout leaves in a write of its own. The page's WASI
// layer looks at which statement of main each write comes from, and so
// pairs every piece of output with the statement that wrote it.
//
// std::cout is set up by the C++ library before any constructor of the
// program's own runs, so this one can change it.

#include <cstdio>
#include <iostream>

namespace {

struct Unbuffered {
    Unbuffered()
    {
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        std::cout.setf(std::ios::unitbuf);
    }
};

const Unbuffered unbuffered;

} // namespace
