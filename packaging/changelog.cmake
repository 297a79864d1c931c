# Reading the newest entry of CHANGELOG, which is in Debian's changelog
# format, with Debian's own parser. The file is read when the build is
# configured, so a changed CHANGELOG makes CMake configure again.

find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog REQUIRED)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY
  CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG)

# demos_changelog_field(FIELD OUT) sets OUT to the field FIELD (Source,
# Version, Maintainer, Timestamp, ...) of the newest entry. The parser
# only warns about a malformed entry and then gives what it could make of
# it, so any word from it on standard error, or an empty field, stops the
# configure.
function(demos_changelog_field field out)
  execute_process(
    COMMAND ${DPKG_PARSECHANGELOG} -l ${PROJECT_SOURCE_DIR}/CHANGELOG -S ${field}
    OUTPUT_VARIABLE value
    ERROR_VARIABLE complaint
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  if(complaint OR value STREQUAL "")
    message(FATAL_ERROR "CHANGELOG: the newest entry has no proper ${field}:\n${complaint}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
