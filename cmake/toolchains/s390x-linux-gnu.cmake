# IBM Z Linux: 64-bit and big-endian.
# Compiler: s390x-linux-gnu-g++ (Debian package g++-s390x-linux-gnu).
# Emulator: qemu-s390x-static (Debian package qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(DEMOS_CROSS_TRIPLE s390x-linux-gnu)
set(DEMOS_CROSS_QEMU qemu-s390x-static)
set(DEMOS_TOOLCHAIN_MACHINE linux-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
