// arithdemo: the arithmetic operators of C++.
//
// Every line of output is one expression's value. The first four show the
// operands and the operator too, as in "15 + 55 = 70", and the remainder
// carries its expression, "9 % 4", as a label; the other lines are bare
// values. Read this file from top to bottom beside the output.

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main()
{
    int a = 15;
    int b = 55;
    int sum = a + b;

    // The four basic operations on two ints. Integer division truncates
    // toward zero, so 15 / 55 is 0.
    std::cout << a << " + " << b << " = " << sum << "\n";
    std::cout << a << " - " << b << " = " << a - b << "\n";
    std::cout << a << " * " << b << " = " << a * b << "\n";
    std::cout << a << " / " << b << " = " << a / b << "\n";

    // One quotient in three types. These are constant expressions, which
    // the compiler can work out before the program runs. In int it
    // truncates to 3; in float it is about 3.9166667 and in double about
    // 3.9166666666666665, and both print as 3.91667 because the stream
    // shows six significant digits by default.
    std::cout << 47 / 12 << "\n";
    std::cout << 47.0f / 12.0f << "\n";
    std::cout << 47.0 / 12.0 << "\n";

    // The remainder operator: 9 is 2 * 4 + 1.
    std::cout << "9 % 4" << " = " << 9 % 4 << "\n";

    // Five changes to one variable, each printed after it is made.
    a += 3;
    std::cout << a << "\n";
    a += 3;
    std::cout << a << "\n";
    ++a;
    std::cout << a << "\n";
    --a;
    std::cout << a << "\n";
    a *= 2;
    std::cout << a << "\n";

    // Precedence: * binds tighter than +, so without the parentheses
    // b * a is worked out first.
    a = 3;
    b = 2;
    int grouped = (a + b) * a;
    int ungrouped = a + b * a;
    std::cout << grouped << "\n";
    std::cout << ungrouped << "\n";

    // The output may still wait in the stream's buffer: flush it, and if it
    // could not be written, say why on standard error instead of hiding it.
    std::cout.flush();
    if (!std::cout) {
        std::perror("arithdemo: write error");
        return EXIT_FAILURE;
    }
    return 0;
}
