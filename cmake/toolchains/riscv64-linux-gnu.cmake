# 64-bit RISC-V Linux.
# Compiler: riscv64-linux-gnu-g++ (Debian package g++-riscv64-linux-gnu).
# Emulator: qemu-riscv64-static (Debian package qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(DEMOS_CROSS_TRIPLE riscv64-linux-gnu)
set(DEMOS_CROSS_QEMU qemu-riscv64-static)
set(DEMOS_TOOLCHAIN_MACHINE linux-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
