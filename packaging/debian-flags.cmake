# Debian's build flags for the Debian package's build (DEMOS_DEBIAN_PACKAGE),
# read before project() in the top CMakeLists.txt.
#
# They are Debian's usual flags, as dpkg-buildflags gives them with all
# of Debian's hardening on (fortify, stack protector, relro, bindnow)
# unless the builder chose otherwise in DEB_BUILD_MAINT_OPTIONS, and they
# become the first part of CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS. The
# builder's own flags come after them, so that a packager's flags win: the
# environment's CPPFLAGS, CXXFLAGS and LDFLAGS, as debhelper and
# dpkg-buildflags --export give them, or a CMAKE_CXX_FLAGS or
# CMAKE_EXE_LINKER_FLAGS of the command line. CMake reads no CPPFLAGS, so
# the preprocessor's flags go with the compiler's.
#
# This is done once for a build folder: after that the cache holds the
# flags, and a changed environment changes them only in a new folder.
# Position-independent executables come from CMake's own property (see
# debian.cmake), and the maps of the build's folders from the programs'
# shared settings, so dpkg-buildflags leaves out its own maps, which name
# only the folder it is run in and none at all in a folder with a space.

if(NOT DEMOS_DEBIAN_PACKAGE OR DEFINED CACHE{DEMOS_DEBIAN_BUILD_FLAGS})
  return()
endif()

find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
  set(maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
else()
  set(maint_options hardening=+all)
endif()
string(APPEND maint_options " reproducible=-fixfilepath,-fixdebugpath")
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=${maint_options}
            ${DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE debian_${kind}
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# demos_join(VARIABLE PART...): the parts that are not empty, one space
# between them.
function(demos_join variable)
  set(parts "")
  foreach(part IN LISTS ARGN)
    string(STRIP "${part}" part)
    if(NOT part STREQUAL "")
      list(APPEND parts "${part}")
    endif()
  endforeach()
  list(JOIN parts " " joined)
  set(${variable} "${joined}" PARENT_SCOPE)
endfunction()

if(DEFINED CACHE{CMAKE_CXX_FLAGS})
  demos_join(flags "${debian_CPPFLAGS}" "${debian_CXXFLAGS}" "$CACHE{CMAKE_CXX_FLAGS}")
else()
  demos_join(flags "${debian_CPPFLAGS}" "${debian_CXXFLAGS}" "$ENV{CPPFLAGS}" "$ENV{CXXFLAGS}")
endif()
set(CMAKE_CXX_FLAGS "${flags}" CACHE STRING
  "Flags used by the CXX compiler during all build types." FORCE)

if(DEFINED CACHE{CMAKE_EXE_LINKER_FLAGS})
  demos_join(flags "${debian_LDFLAGS}" "$CACHE{CMAKE_EXE_LINKER_FLAGS}")
else()
  demos_join(flags "${debian_LDFLAGS}" "$ENV{LDFLAGS}")
endif()
set(CMAKE_EXE_LINKER_FLAGS "${flags}" CACHE STRING
  "Flags used by the linker during all build types." FORCE)

demos_join(flags "${debian_CPPFLAGS}" "${debian_CXXFLAGS}" "${debian_LDFLAGS}")
set(DEMOS_DEBIAN_BUILD_FLAGS "${flags}"
  CACHE INTERNAL "Debian's build flags, put before the builder's")
