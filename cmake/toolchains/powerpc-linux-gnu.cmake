# 32-bit big-endian PowerPC Linux: long is 32 bits and the bytes of an int
# are stored the other way round from x86-64.
# Compiler: powerpc-linux-gnu-g++ (Debian package g++-powerpc-linux-gnu).
# Emulator: qemu-ppc-static (Debian package qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR powerpc)
set(DEMOS_CROSS_TRIPLE powerpc-linux-gnu)
set(DEMOS_CROSS_QEMU qemu-ppc-static)
set(DEMOS_TOOLCHAIN_MACHINE linux-powerpc)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
