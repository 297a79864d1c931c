# The Debian package, operator-demos_VERSION-REVISION_ARCH.deb, made by
# CPack's DEB generator: cmake --workflow --preset deb. Included when
# DEMOS_DEBIAN_PACKAGE is on, after the programs' targets exist and
# CHANGELOG has been read (see CMakeLists.txt beside this file).

# The newest entry of CHANGELOG gives the package's version, its Debian
# revision and its maintainer. LICENSE, read below for the copyright file,
# makes CMake configure again when it changes, as CHANGELOG does.
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY
  CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${changelog_maintainer})
if(NOT changelog_source STREQUAL PROJECT_NAME
   OR NOT changelog_version MATCHES "^(.+)-([^-]+)$"
   OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The newest entry of CHANGELOG must be version "
    "${PROJECT_VERSION}-REVISION of ${PROJECT_NAME}, not ${changelog_version} "
    "of ${changelog_source}")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "The newest entry of CHANGELOG must name its maintainer "
    "as 'Name <address>', not: ${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
endif()

# Debian's build flags are in CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS
# already (debian-flags.cmake); the programs are position-independent
# executables, as Debian's hardening has them, through CMake's own
# property.
include(CheckPIESupported)
check_pie_supported()
set_target_properties(${programs} PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The documentation folder of a Debian package holds the licence as the
# machine-readable copyright file and the changes as changelog.Debian.gz.
# Both are made from the one LICENSE and the one CHANGELOG.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "[Cc]opyright \\([Cc]\\) ([^\n]+)")
  message(FATAL_ERROR "LICENSE has no line 'Copyright (c) YEAR HOLDER' for the package's copyright file")
endif()
set(copyright_holder ${CMAKE_MATCH_1})
string(FIND "${license}" "Permission is hereby granted" license_start)
if(license_start EQUAL -1)
  message(FATAL_ERROR "LICENSE does not hold the MIT License's text "
    "('Permission is hereby granted ...'), which the package's copyright file names")
endif()
string(SUBSTRING "${license}" ${license_start} -1 license_text)
string(STRIP "${license_text}" license_text)
# Continuation lines begin with a space; an empty line is written " .".
string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " license_text "${license_text}")
file(WRITE ${PROJECT_BINARY_DIR}/debian/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: ${copyright_holder}
License: Expat
 ${license_text}
")

# Debian keeps the documentation files compressed, the copyright file
# aside: the changes as changelog.Debian.gz and the guide to running the
# programs as README.md.gz.
if(NOT GZIP_EXECUTABLE)
  message(FATAL_ERROR "The Debian package needs gzip for its documentation and manual pages")
endif()
demos_gzip(${PROJECT_SOURCE_DIR}/CHANGELOG ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)
demos_gzip(${PROJECT_BINARY_DIR}/guide/README.md ${PROJECT_BINARY_DIR}/debian/README.md.gz)
add_custom_target(debian-docs ALL DEPENDS
  ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
  ${PROJECT_BINARY_DIR}/debian/README.md.gz)

install(FILES
  ${PROJECT_BINARY_DIR}/debian/copyright
  ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
  ${PROJECT_BINARY_DIR}/debian/README.md.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
  RENAME ${PROJECT_NAME})

# The package's fields. Depends is worked out from the programs' shared
# libraries by dpkg-shlibdeps, which CPack finds the programs for with
# file; without either it would leave Depends out and say little, so both
# are required here.
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps REQUIRED)
find_program(FILE_EXECUTABLE file REQUIRED)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The modes of the package's files whatever the packer's umask, and the
# Installed-Size field as dpkg-gencontrol counts it, whatever the file
# system that the package is made on.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb-modes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb-installed-size.cmake)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"arithdemo, truthdemo and maskdemo each work out a fixed list of C++
expressions and print their values, one a line. Most lines carry a label
that reproduces the expression, so that the output reads like the lesson
it comes from; the sources, shipped as examples, explain the rest.

 * arithdemo: + - * / %, one quotient in int, float and double, += ++ --
   *=, and precedence;
 * truthdemo: ! && ||, grouping, and the comparisons != >= <= == > <;
 * maskdemo: << >> and & | ^ ~.

Each program has a manual page that shows and explains its whole output.")
