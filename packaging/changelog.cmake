# Reading CHANGELOG, which is in Debian's changelog format, with Debian's
# own parser. The file is read when the build is configured, so a changed
# CHANGELOG makes CMake configure again.

find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY
  CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG)

# demos_read_changelog() sets changelog_source, changelog_version,
# changelog_maintainer and changelog_timestamp from the newest entry. The
# parser only warns about a malformed entry, wherever it is in the file,
# and then gives what it could make of it, so any word from it on
# standard error stops the configure, as does a missing field.
function(demos_read_changelog)
  if(NOT DPKG_PARSECHANGELOG)
    message(FATAL_ERROR "Reading CHANGELOG needs dpkg-parsechangelog (Debian package dpkg-dev)")
  endif()
  execute_process(
    COMMAND ${DPKG_PARSECHANGELOG} -l ${PROJECT_SOURCE_DIR}/CHANGELOG --all
    OUTPUT_VARIABLE fields
    ERROR_VARIABLE complaint
    COMMAND_ERROR_IS_FATAL ANY)
  if(complaint)
    message(FATAL_ERROR "dpkg-parsechangelog finds CHANGELOG malformed:\n${complaint}")
  endif()
  foreach(field Source Version Maintainer Timestamp)
    if(NOT fields MATCHES "(^|\n)${field}: ([^\n]+)")
      message(FATAL_ERROR "The newest entry of CHANGELOG gives no ${field}")
    endif()
    string(TOLOWER ${field} name)
    set(changelog_${name} "${CMAKE_MATCH_2}" PARENT_SCOPE)
  endforeach()
endfunction()
