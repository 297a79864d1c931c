# 32-bit little-endian MIPS Linux.
# Compiler: mipsel-linux-gnu-g++ (Debian package g++-mipsel-linux-gnu).
# Emulator: qemu-mipsel-static (Debian package qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(DEMOS_CROSS_TRIPLE mipsel-linux-gnu)
set(DEMOS_CROSS_QEMU qemu-mipsel-static)
set(DEMOS_TOOLCHAIN_MACHINE linux-mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
