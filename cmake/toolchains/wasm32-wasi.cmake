# WebAssembly with the WASI system interface: the programs that the lesson
# page (web/) runs in a browser.
# Compiler: clang++ (Debian packages clang, lld, wasi-libc,
#   libc++-14-dev-wasm32, libc++abi-14-dev-wasm32, libclang-rt-14-dev-wasm32).
# Emulator: Node (Debian package nodejs) running wasi-run.mjs beside this file.

# Node builds the page and runs the programs' tests, so it is checked
# first, before the compiler is: the page's build needs Node 18.20.4
# (Debian 12's) or newer, and an older one stops the configure at once
# with what to do, in place of failing later in the build.
set(DEMOS_OLDEST_NODE 18.20.4)
find_program(DEMOS_NODE NAMES node nodejs REQUIRED)
execute_process(COMMAND ${DEMOS_NODE} --version
  OUTPUT_VARIABLE demos_node_version OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE demos_node_result ERROR_QUIET)
if(NOT demos_node_result EQUAL 0 OR NOT demos_node_version MATCHES "^v([0-9]+\\.[0-9]+\\.[0-9]+)$")
  message(FATAL_ERROR "Node (DEMOS_NODE=${DEMOS_NODE}) did not tell its version: "
    "\"${DEMOS_NODE} --version\" printed \"${demos_node_version}\" (${demos_node_result}). "
    "The lesson page needs Node ${DEMOS_OLDEST_NODE} or newer.")
endif()
if(CMAKE_MATCH_1 VERSION_LESS DEMOS_OLDEST_NODE)
  message(FATAL_ERROR "Node ${demos_node_version} (${DEMOS_NODE}) is too old: the lesson page "
    "needs Node ${DEMOS_OLDEST_NODE} or newer, the version of Debian 12. On Debian 12 or later, "
    "install Debian's Node, the package nodejs (sudo apt-get install nodejs), or name a newer "
    "Node with -DDEMOS_NODE=/path/to/node; then configure again with --fresh, so that the old "
    "one is forgotten.")
endif()
# The compiler checks build projects of their own, which read this file
# again: they take the Node found here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DEMOS_NODE)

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

set(CMAKE_CROSSCOMPILING_EMULATOR ${DEMOS_NODE} ${CMAKE_CURRENT_LIST_DIR}/wasi-run.mjs)
