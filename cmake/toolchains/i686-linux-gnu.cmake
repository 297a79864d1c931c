# 32-bit x86 Linux (an old PC).
# Compiler: i686-linux-gnu-g++ (Debian package g++-i686-linux-gnu).
# Emulator: qemu-i386-static (Debian package qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(DEMOS_CROSS_TRIPLE i686-linux-gnu)
set(DEMOS_CROSS_QEMU qemu-i386-static)
set(DEMOS_TOOLCHAIN_MACHINE linux-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
