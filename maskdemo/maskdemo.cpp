// maskdemo: the shift and bitwise operators of C++.
//
// The operands are small ints; their low bits are shown in the comments.
// Each label is the expression whose value follows it. The expressions
// stand in parentheses because << binds tighter than &, | and ^.

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main()
{
    // Shifting moves every bit one place: 101 becomes 1010 (10) to the
    // left and 10 (2) to the right.
    int value = 5;
    int left = value << 1;
    int right = value >> 1;
    std::cout << left << "\n";
    std::cout << right << "\n";

    // 101 & 011 = 001: a bit is set where it is set in both operands.
    value = 5 & 3;
    std::cout << "5 & 3 = " << value << "\n";
    // 101 | 011 = 111: a bit is set where it is set in either operand.
    std::cout << "5 | 3 = " << (5 | 3) << "\n";
    // 101 ^ 011 = 110: a bit is set where the operands differ.
    std::cout << "5 ^ 3 = " << (5 ^ 3) << "\n";
    // ~ flips all 32 bits of the int: 5 becomes FFFFFFFA in hexadecimal,
    // which is -6 as a signed int.
    std::cout << "~5 = " << ~5 << "\n";

    // The output may still wait in the stream's buffer: flush it, and if it
    // could not be written, say why on standard error instead of hiding it.
    std::cout.flush();
    if (!std::cout) {
        std::perror("maskdemo: write error");
        return EXIT_FAILURE;
    }
    return 0;
}
