# 32-bit big-endian PowerPC Linux (Debian's powerpc): long is 32 bits and
# the bytes of an int are stored the other way round from x86-64. It runs
# on a PowerPC with the classic floating-point unit, the 603 and later:
# the 604, the G3 (750), the G4 (74xx) and, running 32-bit programs, the
# G5; not on the e500 (whose SPE takes the place of that unit) nor on a
# 4xx without one.
# Compiler: powerpc-linux-gnu-g++ (Debian package g++-powerpc-linux-gnu).
# Emulator: qemu-ppc-static (Debian package qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR powerpc)
set(DEMOS_CROSS_TRIPLE powerpc-linux-gnu)
# The compiler's default builds for the PowerPC instructions that every
# such processor has (none of the optional ones, such as fsqrt or fsel),
# and qemu emulates the oldest of them, the 603, so that code it cannot
# run fails the tests.
set(DEMOS_CROSS_QEMU qemu-ppc-static -cpu 603)
set(DEMOS_TOOLCHAIN_MACHINE linux-powerpc)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
