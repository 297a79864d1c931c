# The source archive, operator-demos-VERSION.tar.gz, made by CPack's
# source generator (the release workflow's last step). It holds the files
# that git tracks under one top folder, operator-demos-VERSION/.
#
# The generator takes the whole source tree but what the patterns below
# leave out: git's own folder, the build folders and, in a git checkout,
# everything that git does not track (build output, editor files, stray
# notes), as git lists it when the build is configured.

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})

# A path as a regular expression that matches it literally.
function(demos_literal_regex path out)
  string(REGEX REPLACE "([][+.*?()^$|\\\\{}])" "\\\\\\1" escaped "${path}")
  set(${out} "${escaped}" PARENT_SCOPE)
endfunction()

demos_literal_regex("${PROJECT_SOURCE_DIR}" source_regex)
demos_literal_regex("${PROJECT_BINARY_DIR}" binary_regex)
set(CPACK_SOURCE_IGNORE_FILES
  "^${source_regex}/\\.git(/|$)"
  "^${source_regex}/build/"
  "^${binary_regex}/")

find_package(Git QUIET)
if(Git_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  # One name a line, folders with a trailing slash, no name quoted.
  execute_process(
    COMMAND ${GIT_EXECUTABLE} -c core.quotePath=false ls-files --others --directory
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE untracked
    RESULT_VARIABLE status)
  if(status EQUAL 0)
    string(REPLACE ";" "\\;" untracked "${untracked}")
    string(REPLACE "\n" ";" untracked "${untracked}")
    foreach(path IN LISTS untracked)
      if(NOT path)
        continue()
      endif()
      demos_literal_regex("${path}" path_regex)
      if(NOT path MATCHES "/$")
        # A file: that name, not every name that begins with it.
        string(APPEND path_regex "$")
      endif()
      list(APPEND CPACK_SOURCE_IGNORE_FILES "^${source_regex}/${path_regex}")
    endforeach()
  endif()
endif()
