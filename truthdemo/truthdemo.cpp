// truthdemo: the logical and relational operators of C++.
//
// Every value here is a bool, and the stream prints a bool as 1 (true) or
// 0 (false). Each label is the expression whose value follows it.
//
// The expressions stand in parentheses because << binds tighter than &&,
// ||, == and the other comparisons: without them, std::cout << b1 && b2
// would mean (std::cout << b1) && b2.

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main()
{
    bool b1 = false;
    bool b2 = true;

    // && is true when both operands are true, || when either one is.
    std::cout << "!b1 = " << !b1 << "\n";
    std::cout << "b1 && b2 = " << (b1 && b2) << "\n";
    std::cout << "b1 || b2 = " << (b1 || b2) << "\n";
    std::cout << "true && b2 = " << (true && b2) << "\n";
    std::cout << "false && b1 = " << (false && b1) << "\n";
    std::cout << "(true && b2) || b1 = " << ((true && b2) || b1) << "\n";

    // && binds tighter than ||, so this line means the same as the one
    // above. Compilers warn about && inside || without parentheses because
    // the grouping is easy to misread; here showing that grouping is the point,
    // so the warning is turned off for this one statement. The #if keeps
    // the pragmas from compilers that do not know them (g++ and clang++
    // both define __GNUC__).
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#endif
    std::cout << "true && b2 || b1 = " << (true && b2 || b1) << "\n";
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

    std::cout << "b1 != b2 = " << (b1 != b2) << "\n";

    // A comparison gives a bool, which can be stored like any other.
    int x = 45;
    int y = 28;
    b1 = x > y;
    b2 = x < y;
    std::cout << "b1 = " << b1 << "\n";
    std::cout << "b2 = " << b2 << "\n";

    std::cout << "x >= 45 = " << (x >= 45) << "\n";
    std::cout << "x <= 45 = " << (x <= 45) << "\n";
    std::cout << "x == 45 = " << (x == 45) << "\n";
    std::cout << "x == 25 = " << (x == 25) << "\n";
    std::cout << "x != 45 = " << (x != 45) << "\n";
    std::cout << "x != 25 = " << (x != 25) << "\n";

    // + binds tighter than >, so this compares x with 43. The last value is
    // written bare, with no label and no line end.
    bool result = (x > y + 15) && true;
    std::cout << result;

    // The output may still wait in the stream's buffer: flush it, and if it
    // could not be written, say why on standard error instead of hiding it.
    std::cout.flush();
    if (!std::cout) {
        std::perror("truthdemo: write error");
        return EXIT_FAILURE;
    }
    return 0;
}
