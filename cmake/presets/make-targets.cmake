# Writes targets.json, the presets of the targets of cmake/targets.txt:
# for each target a configure preset with its toolchain file, a build and
# a test preset of it, and a workflow of the three. CMake reads the presets
# before it configures anything, so they cannot be made by the build; this
# script makes them, and the test "targets" fails when the committed file
# is not what it makes. After changing cmake/targets.txt or the table
# below, remake the file from the top of the source tree with
#
#   cmake -P cmake/presets/make-targets.cmake
#
# Included from another script, it only defines read_targets() and
# targets_presets(), and writes nothing.

cmake_minimum_required(VERSION 3.25)

# What each target's presets say that cmake/targets.txt does not, in the
# order that the presets are listed: the preset's name, its toolchain file
# in cmake/toolchains/ (less ".cmake"), and what it builds for, which is
# the configure preset's display name and, after "Cross-build and test: ",
# the workflow's. After those, where a target needs them:
#   WORKFLOW text     the workflow's display name in place of that one;
#   CACHE NAME=VALUE  cache variables of its own, besides those of ci-base;
#   EXCLUDE_LABEL re  the tests that its test preset leaves out.
set(target_facts [[
web            wasm32-wasi "WebAssembly under Node, and the lesson page in Chromium, Firefox and WebKit"
               WORKFLOW "Build and test the WebAssembly programs and the lesson page"
               CACHE BUILD_TESTING=ON
cross-arm64    aarch64-linux-gnu "64-bit ARM Linux, under qemu"
cross-armel    arm-linux-gnueabi "32-bit ARM Linux without hardware floating point, under qemu"
cross-armhf    arm-linux-gnueabihf "32-bit ARM Linux, under qemu"
cross-i386     i686-linux-gnu "32-bit x86 Linux, under qemu"
cross-mips64el mips64el-linux-gnuabi64 "64-bit little-endian MIPS Linux, under qemu"
cross-mipsel   mipsel-linux-gnu "32-bit little-endian MIPS Linux, under qemu"
cross-powerpc  powerpc-linux-gnu "32-bit big-endian PowerPC Linux, under qemu"
cross-ppc64el  powerpc64le-linux-gnu "64-bit little-endian POWER Linux, under qemu"
cross-riscv64  riscv64-linux-gnu "64-bit RISC-V Linux, under qemu"
cross-s390x    s390x-linux-gnu "big-endian IBM Z Linux, under qemu"
cross-windows  x86_64-w64-mingw32 "64-bit Windows with MinGW-w64, under Wine"
               CACHE DEMOS_STATIC_LINK=ON
               EXCLUDE_LABEL "^archive$"
]])

# Sets `names` to the targets of cmake/targets.txt (in the source tree
# `top`), in its order, and for each target T the variable targets_needs_T
# to its needs, a list of WHAT:PACKAGE.
function(read_targets top names)
  file(STRINGS ${top}/cmake/targets.txt lines)
  set(listed "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" words "${line}")
    list(POP_FRONT words target)
    list(APPEND listed ${target})
    set(targets_needs_${target} ${words} PARENT_SCOPE)
  endforeach()
  set(${names} ${listed} PARENT_SCOPE)
endfunction()

# A JSON string of `text`.
function(json_string text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# Sets `out` to the text of targets.json for the targets of the source
# tree `top`, or stops, saying why, when the table above and
# cmake/targets.txt do not name the same targets or a toolchain file is
# missing.
function(targets_presets top out)
  read_targets(${top} listed)
  # The table as one list, a target beginning at each line that does not
  # begin with a space.
  string(REGEX REPLACE "\n[ ]+" " " facts "${target_facts}")
  string(REGEX REPLACE "\n$" "" facts "${facts}")
  string(REPLACE ";" "\\;" facts "${facts}")
  string(REPLACE "\n" ";" facts "${facts}")

  set(errors "")
  set(configure "")
  set(build "")
  set(test "")
  set(workflow "")
  set(described "")
  foreach(line IN LISTS facts)
    separate_arguments(words UNIX_COMMAND "${line}")
    list(POP_FRONT words name toolchain display)
    cmake_parse_arguments(fact "" "WORKFLOW;EXCLUDE_LABEL" "CACHE" ${words})
    list(APPEND described ${name})
    if(NOT name IN_LIST listed)
      string(APPEND errors "  ${name} has presets but no line in cmake/targets.txt\n")
    endif()
    if(NOT EXISTS ${top}/cmake/toolchains/${toolchain}.cmake)
      string(APPEND errors "  ${name}: there is no toolchain file cmake/toolchains/${toolchain}.cmake\n")
    endif()
    if(NOT DEFINED fact_WORKFLOW)
      set(fact_WORKFLOW "Cross-build and test: ${display}")
    endif()
    json_string("${display}" display)
    json_string("${fact_WORKFLOW}" fact_WORKFLOW)

    string(APPEND configure ",
    {
      \"name\": \"${name}\",
      \"inherits\": \"ci-base\",
      \"displayName\": ${display},
      \"toolchainFile\": \"\${sourceDir}/cmake/toolchains/${toolchain}.cmake\"")
    if(fact_CACHE)
      set(cache "")
      foreach(setting IN LISTS fact_CACHE)
        string(REGEX MATCH "^([^=]+)=(.*)$" setting "${setting}")
        json_string("${CMAKE_MATCH_2}" value)
        list(APPEND cache "\"${CMAKE_MATCH_1}\": ${value}")
      endforeach()
      list(JOIN cache ", " cache)
      string(APPEND configure ",\n      \"cacheVariables\": { ${cache} }")
    endif()
    string(APPEND configure "\n    }")

    string(APPEND build ",\n    { \"name\": \"${name}\", \"configurePreset\": \"${name}\" }")

    if(DEFINED fact_EXCLUDE_LABEL)
      json_string("${fact_EXCLUDE_LABEL}" label)
      string(APPEND test ",
    {
      \"name\": \"${name}\",
      \"inherits\": \"base\",
      \"configurePreset\": \"${name}\",
      \"filter\": { \"exclude\": { \"label\": ${label} } }
    }")
    else()
      string(APPEND test ",\n    { \"name\": \"${name}\", \"inherits\": \"base\", \"configurePreset\": \"${name}\" }")
    endif()

    string(APPEND workflow ",
    {
      \"name\": \"${name}\",
      \"displayName\": ${fact_WORKFLOW},
      \"steps\": [
        { \"type\": \"configure\", \"name\": \"${name}\" },
        { \"type\": \"build\", \"name\": \"${name}\" },
        { \"type\": \"test\", \"name\": \"${name}\" }
      ]
    }")
  endforeach()
  foreach(name IN LISTS listed)
    if(NOT name IN_LIST described)
      string(APPEND errors "  ${name}, of cmake/targets.txt, has no line in the table of ${CMAKE_CURRENT_FUNCTION_LIST_FILE}\n")
    endif()
  endforeach()
  if(errors)
    message(FATAL_ERROR "The presets of the targets cannot be made:\n${errors}")
  endif()

  # Each list without its first comma.
  foreach(kind configure build test workflow)
    string(SUBSTRING "${${kind}}" 1 -1 ${kind})
  endforeach()
  set(${out} "{
  \"version\": 6,
  \"cmakeMinimumRequired\": { \"major\": 3, \"minor\": 25, \"patch\": 0 },
  \"vendor\": {
    \"operator-demos\": \"Made from cmake/targets.txt by cmake -P cmake/presets/make-targets.cmake: change those, not this file.\"
  },
  \"include\": [\"base.json\"],
  \"configurePresets\": [${configure}
  ],
  \"buildPresets\": [${build}
  ],
  \"testPresets\": [${test}
  ],
  \"workflowPresets\": [${workflow}
  ]
}
" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  get_filename_component(top ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
  targets_presets(${top} text)
  file(WRITE ${CMAKE_CURRENT_LIST_DIR}/targets.json "${text}")
  message(STATUS "Wrote ${CMAKE_CURRENT_LIST_DIR}/targets.json")
endif()
