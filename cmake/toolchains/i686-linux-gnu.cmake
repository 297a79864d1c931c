# 32-bit x86 Linux (Debian's i386): an i686, that is a Pentium Pro,
# Pentium II or later (not a Pentium, Pentium MMX, 486 or AMD K6).
# Compiler: i686-linux-gnu-g++ (Debian package g++-i686-linux-gnu).
# Emulator: qemu-i386-static (Debian package qemu-user-static).
#
# The compiler builds for the i686 by default, and Debian's C library and
# C++ runtime for the target, which a static link puts into the programs,
# are built for it too: they use cmov and the i686's other instructions
# throughout, so compiling the programs for an older processor would not
# make them run there.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(DEMOS_CROSS_TRIPLE i686-linux-gnu)
# qemu emulates the oldest processor that the programs are for, so that
# code it cannot run fails the tests. It has no Pentium Pro, so it takes
# the Pentium II less the two features that processor added, MMX and
# fxsave/fxrstor.
set(DEMOS_CROSS_QEMU qemu-i386-static -cpu pentium2,-mmx,-fxsr)
set(DEMOS_TOOLCHAIN_MACHINE linux-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
