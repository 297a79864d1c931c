// A stand-in for a lesson's program, which check.sh's own tests
// (check-tests.sh) run in check.sh's settings: it writes the bytes of the
// file that STAND_IN_OUTPUT names as the programs write their output, in
// one write at its end, and reports a failed write as they do. With
// STAND_IN_FAULT it has one fault that a check must catch:
//
//   wrong-byte          the first byte of its output is one more
//   no-last-line-end    its output loses its last line end
//   stderr              a line on standard error besides
//   status              it ends with status 3
//   arguments           it takes its arguments for options, and refuses them
//   stdin               it reads standard input, and shows what it read
//   locale              its decimal points are those of the locale
//   line-writes         each line leaves in a write of its own
//   silent-write-error  a failed write is neither told nor ends it with 1
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

std::string setting(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The program's name as check.sh names it: the file's, less a suffix.
std::string own_name(const char* path)
{
    std::string name = path;
    name = name.substr(name.find_last_of('/') + 1);
    return name.substr(0, name.find('.'));
}

// The output with the fault that bears on its bytes, where there is one.
std::string output(const std::string& fault)
{
    std::ifstream file(setting("STAND_IN_OUTPUT"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (fault == "wrong-byte" && !text.empty())
        ++text[0];
    if (fault == "no-last-line-end" && !text.empty() && text.back() == '\n')
        text.pop_back();
    if (fault == "locale") {
        std::setlocale(LC_ALL, "");
        for (char& c : text)
            if (c == '.')
                c = *std::localeconv()->decimal_point;
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string fault = setting("STAND_IN_FAULT");
    const std::string name = own_name(argv[0]);
    if (fault == "arguments" && argc > 1) {
        std::cerr << name << ": unknown option " << argv[1] << "\n";
        return 2;
    }
    if (fault == "stderr")
        std::cerr << name << ": a word on standard error\n";
    // Read before any file is opened, which would take a closed
    // standard input's descriptor.
    const int read = fault == "stdin" ? std::getchar() : EOF;
    if (std::ferror(stdin)) {
        std::perror((name + ": cannot read standard input").c_str());
        return EXIT_FAILURE;
    }
    std::string text = output(fault);
    if (read != EOF)
        text += "read " + std::to_string(read) + "\n";
    if (fault == "line-writes") {
        for (char c : text) {
            std::cout << c;
            if (c == '\n')
                std::cout.flush();
        }
    } else {
        std::cout << text;
    }
    std::cout.flush();
    if (!std::cout && fault != "silent-write-error") {
        std::perror((name + ": write error").c_str());
        return EXIT_FAILURE;
    }
    return fault == "status" ? 3 : 0;
}
