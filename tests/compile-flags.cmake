# The editor compiles a learner's program as the build compiles the
# lesson's: fails unless the flags that web/compiler/prepare.mjs gives
# the page's compiler name the build's C++ standard, the build's warning
# flags and no others, and the flags of the web build's toolchain and of
# its page programs.
#
#   cmake -D TOP=<source folder> -P compile-flags.cmake
#
# The two are not made from one another, since the editor's flags are
# fixed when its compiler is laid out, and the build's may be changed at
# configure time (-DCMAKE_CXX_STANDARD=11); what is compared is the
# project's own choice, as each file writes it.

cmake_minimum_required(VERSION 3.25)

set(errors "")
# Sets `out` to the first group of `regex` in the file `file`, or says
# what was looked for there.
function(read_setting file regex what out)
  file(READ ${TOP}/${file} text)
  if(text MATCHES "${regex}")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(errors "${errors}  ${file} does not say ${what} as this test reads it\n" PARENT_SCOPE)
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

read_setting(CMakeLists.txt "set\\(CMAKE_CXX_STANDARD ([0-9]+)\\)"
  "the default C++ standard" standard)
read_setting(CMakeLists.txt "CXX_EXTENSIONS (ON|OFF)"
  "whether the programs use the compiler's extensions" extensions)
read_setting(CMakeLists.txt "\\$<\\$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:([^>]*)>"
  "the warning flags of GNU and Clang" warnings)
read_setting(cmake/toolchains/wasm32-wasi.cmake "set\\(CMAKE_CXX_FLAGS_INIT ([^)]*)\\)"
  "the web toolchain's flags" toolchain)
read_setting(web/CMakeLists.txt "target_compile_options\\(\\\${program}-page PRIVATE ([^)]*)\\)"
  "the flags of the page's programs" page)
read_setting(web/compiler/prepare.mjs "\nconst flags = \\[([^]]*)\\]"
  "the editor's flags, const flags = [...]" editor_text)

if(extensions STREQUAL "ON")
  set(dialect gnu++)
else()
  set(dialect c++)
endif()
separate_arguments(toolchain UNIX_COMMAND "${toolchain}")
separate_arguments(page UNIX_COMMAND "${page}")
set(build_flags -std=${dialect}${standard} ${warnings} ${toolchain} ${page})

# The editor's flags: the quoted strings of its array.
string(REGEX MATCHALL "'[^']*'" editor "${editor_text}")
list(TRANSFORM editor REPLACE "^'(.*)'$" "\\1")

foreach(flag IN LISTS build_flags)
  if(NOT flag IN_LIST editor)
    string(APPEND errors "  the build compiles with ${flag}, the editor does not\n")
  endif()
endforeach()
# Of the standard and the warnings, the editor has the build's alone; but
# for -Wno-error=NAME, which gives no warning more or less: it keeps one
# that the editor's clang makes an error by default the warning that g++
# gives.
foreach(flag IN LISTS editor)
  if(flag MATCHES "^-(std=|W[^l,])" AND NOT flag MATCHES "^-Wno-error=" AND NOT flag IN_LIST build_flags)
    string(APPEND errors "  the editor compiles with ${flag}, the build does not\n")
  endif()
endforeach()

if(errors)
  message(FATAL_ERROR "The editor's flags (web/compiler/prepare.mjs) and the build's differ:\n"
    "${errors}")
endif()
message(STATUS "The editor compiles with the build's flags: ${build_flags}")
