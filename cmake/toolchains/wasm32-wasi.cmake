# WebAssembly with the WASI system interface: the programs that the lesson
# page (web/) runs in a browser.
# Compiler: clang++ (Debian packages clang, lld, wasi-libc,
#   libc++-14-dev-wasm32, libc++abi-14-dev-wasm32, libclang-rt-14-dev-wasm32).
# Emulator: Node (Debian package nodejs) running wasi-run.mjs beside this file.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# The name of the binary archive's machine (see DEMOS_MACHINE in the top
# CMakeLists.txt).
set(DEMOS_TOOLCHAIN_MACHINE wasi-wasm32)
# CMake 3.25 has no platform file for WASI: Platform/WASI.cmake here is it.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

# This libc++ is built without exceptions.
set(CMAKE_CXX_FLAGS_INIT -fno-exceptions)

# When binaryen's wasm-opt is on PATH, clang runs it after the link if the
# link command has an optimisation level other than -O0: the -O0 here comes
# after the build type's level and keeps the build the same with binaryen
# installed or not. (The programs are stripped by web/CMakeLists.txt.)
set(CMAKE_EXE_LINKER_FLAGS_INIT -O0)

find_program(DEMOS_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${DEMOS_NODE} ${CMAKE_CURRENT_LIST_DIR}/wasi-run.mjs)
