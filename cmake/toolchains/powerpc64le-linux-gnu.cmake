# 64-bit little-endian POWER Linux.
# Compiler: powerpc64le-linux-gnu-g++ (Debian package g++-powerpc64le-linux-gnu).
# Emulator: qemu-ppc64le-static (Debian package qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(DEMOS_CROSS_TRIPLE powerpc64le-linux-gnu)
set(DEMOS_CROSS_QEMU qemu-ppc64le-static)
set(DEMOS_TOOLCHAIN_MACHINE linux-ppc64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
