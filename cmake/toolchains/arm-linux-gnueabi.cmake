# 32-bit ARM Linux without hardware floating point (Debian's armel, ARMv5TE
# and later: a Raspberry Pi Zero or Pi 1, which armhf does not run on).
# Compiler: arm-linux-gnueabi-g++ (Debian package g++-arm-linux-gnueabi).
# Emulator: qemu-arm-static (Debian package qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR armv5te)
set(DEMOS_CROSS_TRIPLE arm-linux-gnueabi)
# qemu emulates the ARM1176 of a Pi Zero and Pi 1 (ARMv6), so that code
# the oldest Pi cannot run fails the tests.
set(DEMOS_CROSS_QEMU qemu-arm-static -cpu arm1176)
set(DEMOS_TOOLCHAIN_MACHINE linux-armel)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
