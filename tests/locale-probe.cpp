// Sets the locale that the environment names, as a program that asked
// for it would, and prints its decimal point: "," where the German
// locale could be set, "." in the C locale. Exits 2, printing nothing,
// where no locale can be set from the environment (not 1: a run that
// prints nothing and ends with 1 is how Wine fails to start a program,
// which check.sh tries again). check.sh runs it where the programs run,
// under their emulator, to learn whether a locale there is more than a
// name.
#include <clocale>
#include <cstdio>

int main()
{
    if (!std::setlocale(LC_ALL, ""))
        return 2;
    std::fputs(std::localeconv()->decimal_point, stdout);
}
