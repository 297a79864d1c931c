# 64-bit ARM Linux (a Raspberry Pi on a 64-bit OS).
# Compiler: aarch64-linux-gnu-g++ (Debian package g++-aarch64-linux-gnu).
# Emulator: qemu-aarch64-static (Debian package qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(DEMOS_CROSS_TRIPLE aarch64-linux-gnu)
set(DEMOS_CROSS_QEMU qemu-aarch64-static)
set(DEMOS_TOOLCHAIN_MACHINE linux-arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
