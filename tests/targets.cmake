# Checks the presets and the documentation against cmake/targets.txt, the
# one list of the targets.
#
#   cmake -D TOP=<source folder> -P targets.cmake
#
# CMake reads the presets before any script of the project runs, so the
# targets' presets, cmake/presets/targets.json, are made from the list by
# cmake/presets/make-targets.cmake and committed: the file must be what
# that script makes. The maintainers' table of targets (DOCUMENT) must
# have a row for each target that names every Debian package of its line,
# and the release's install line (RELEASING) every package of every target.

cmake_minimum_required(VERSION 3.25)

include(${TOP}/cmake/presets/make-targets.cmake)
set(presets_file ${TOP}/cmake/presets/targets.json)
set(document ${TOP}/docs/building.md)
file(READ ${document} documentation)
set(releasing ${TOP}/docs/releasing.md)
file(READ ${releasing} releasing_text)
if(releasing_text MATCHES "\n```sh\n(sudo apt-get install [^`]*)```")
  string(REGEX REPLACE "[ \\\n]+" " " install_line " ${CMAKE_MATCH_1} ")
else()
  set(install_line "")
endif()

set(errors "")
macro(wrong)
  string(APPEND errors "  " ${ARGN} "\n")
endmacro()

# The committed presets against those that the script makes, which stops
# here, saying why, when it cannot make them.
targets_presets(${TOP} made)
file(READ ${presets_file} committed)
if(NOT committed STREQUAL made)
  wrong("${presets_file} is not what cmake/presets/make-targets.cmake makes "
    "from cmake/targets.txt. Remake it, from the top of the source tree, with\n"
    "    cmake -P cmake/presets/make-targets.cmake")
endif()

read_targets(${TOP} listed)
foreach(target IN LISTS listed)
  set(words ${targets_needs_${target}})
  foreach(need IN LISTS words)
    string(REGEX REPLACE ".*:" "" package "${need}")
    string(FIND "${install_line}" " ${package} " at)
    if(at EQUAL -1)
      wrong("${target}: the install line of ${releasing} does not name the package ${package}")
    endif()
  endforeach()

  # The documentation's row: the line of the table that names the preset.
  if(NOT documentation MATCHES "\n\\| *`${target}` *\\|([^\n]*)")
    wrong("${target}: no row in the table of targets in ${document}")
  else()
    set(row "${CMAKE_MATCH_1}")
    foreach(need IN LISTS words)
      string(REGEX REPLACE ".*:" "" package "${need}")
      set(found NO)
      foreach(form "`${package}`" "`${package} " " ${package}`" " ${package} ")
        string(FIND "${row}" "${form}" at)
        if(NOT at EQUAL -1)
          set(found YES)
        endif()
      endforeach()
      if(NOT found)
        wrong("${target}: its row in ${document} does not name the package ${package}")
      endif()
    endforeach()
  endif()
endforeach()

if(errors)
  message(FATAL_ERROR "The targets do not agree with cmake/targets.txt:\n${errors}")
endif()
list(LENGTH listed count)
message(STATUS "The presets and ${document} agree with the ${count} targets of cmake/targets.txt")
