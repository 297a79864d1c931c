# 32-bit ARM Linux with hardware floating point (a Raspberry Pi on a 32-bit OS).
# Compiler: arm-linux-gnueabihf-g++ (Debian package g++-arm-linux-gnueabihf).
# Emulator: qemu-arm-static (Debian package qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR armv7)
set(DEMOS_CROSS_TRIPLE arm-linux-gnueabihf)
set(DEMOS_CROSS_QEMU qemu-arm-static)
set(DEMOS_TOOLCHAIN_MACHINE linux-armhf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
