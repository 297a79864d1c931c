# The WASI platform, which CMake 3.25 does not know: programs are
# WebAssembly modules named PROGRAM.wasm. wasm32-wasi.cmake, beside the
# folder of this file, puts the folder on CMAKE_MODULE_PATH.
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
