# The common part of the Linux cross toolchains in this folder: Debian's
# cross compiler for the target triple, and qemu's user-mode emulator to
# run what it builds. The file that includes this one sets
# CMAKE_SYSTEM_PROCESSOR, DEMOS_CROSS_TRIPLE, DEMOS_CROSS_QEMU and
# DEMOS_TOOLCHAIN_MACHINE, the machine as Debian names it, which names the
# binary archive (see DEMOS_MACHINE in the top CMakeLists.txt).
#
# Debian installs the target's own libraries, its dynamic loader among
# them, under /usr/<triple>. The programs are linked dynamically against
# them, so qemu is told to look there (-L) when it loads a program.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${DEMOS_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${DEMOS_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# DEMOS_CROSS_QEMU is the emulator's name, and the options it takes
# before -L, if any. A missing emulator stops the configure here, not the
# tests later.
list(POP_FRONT DEMOS_CROSS_QEMU qemu)
find_program(DEMOS_QEMU_${DEMOS_CROSS_TRIPLE} ${qemu} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR
  ${DEMOS_QEMU_${DEMOS_CROSS_TRIPLE}} ${DEMOS_CROSS_QEMU} -L /usr/${DEMOS_CROSS_TRIPLE})
