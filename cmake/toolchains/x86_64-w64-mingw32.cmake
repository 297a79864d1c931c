# 64-bit Windows.
# Compiler: x86_64-w64-mingw32-g++-posix (Debian package g++-mingw-w64-x86-64).
# Emulator: wine (Debian packages wine and wine64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
# The name of the binary archive's machine (see DEMOS_MACHINE in the top
# CMakeLists.txt).
set(DEMOS_TOOLCHAIN_MACHINE windows-x86_64)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(DEMOS_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${DEMOS_WINE})
