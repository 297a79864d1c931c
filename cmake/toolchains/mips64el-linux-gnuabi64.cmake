# 64-bit little-endian MIPS Linux.
# Compiler: mips64el-linux-gnuabi64-g++ (Debian package g++-mips64el-linux-gnuabi64).
# Emulator: qemu-mips64el-static (Debian package qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR mips64el)
set(DEMOS_CROSS_TRIPLE mips64el-linux-gnuabi64)
set(DEMOS_CROSS_QEMU qemu-mips64el-static)
set(DEMOS_TOOLCHAIN_MACHINE linux-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
