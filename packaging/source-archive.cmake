# The source archive, operator-demos-VERSION.tar.gz: exactly the files
# that git tracks in the commit checked out, under one top folder
# operator-demos-VERSION/, made by git archive when the target is built
# (the release workflow's last step):
#
#   cmake --build --preset release-source
#
# Included by CMakeLists.txt, this file adds the target source-archive.
# The target runs this same file as a script, with SOURCE_DIR, PREFIX and
# OUTPUT set, to make the archive.

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(source_archive ${PROJECT_NAME}-${PROJECT_VERSION})
  find_package(Git QUIET)
  find_program(GZIP_EXECUTABLE gzip)
  add_custom_target(source-archive
    COMMAND ${CMAKE_COMMAND}
      -D GIT_EXECUTABLE=${GIT_EXECUTABLE}
      -D GZIP_EXECUTABLE=${GZIP_EXECUTABLE}
      -D SOURCE_DIR=${PROJECT_SOURCE_DIR}
      -D PREFIX=${source_archive}
      -D OUTPUT=${PROJECT_BINARY_DIR}/${source_archive}.tar.gz
      -P ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "Making ${source_archive}.tar.gz from the commit checked out"
    VERBATIM)

  # CPack's own source package would take every file of the source tree,
  # tracked or not; CPack reads this file before it packs and stops it.
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-project.cmake)
  return()
endif()

# Script mode: make the archive, or say plainly why it cannot be made.
# Its parts are joined as they are: a semicolon in one stays a semicolon.
function(refuse)
  set(why "")
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE ${last})
    string(APPEND why "${ARGV${i}}")
  endforeach()
  message(FATAL_ERROR "No source archive: ${why}")
endfunction()

# What goes into the archive is the commit alone, whoever makes it: none
# of the builder's git configuration (tar.umask, attribute files with
# export-ignore or export-subst) and no gzip options from the environment.
set(ENV{GIT_CONFIG_NOSYSTEM} 1)
set(ENV{GIT_CONFIG_GLOBAL} /dev/null)
unset(ENV{GZIP})

if(NOT GIT_EXECUTABLE OR NOT GZIP_EXECUTABLE)
  refuse("it is made with git and gzip, and this machine lacks one of them.")
endif()
# The top of a clone, not a folder inside another project's repository,
# whose files git archive would take.
if(NOT EXISTS ${SOURCE_DIR}/.git)
  refuse("${SOURCE_DIR} is not the top of a git clone. The source "
    "archive is made with git archive from a clone of the project; an "
    "unpacked source archive builds and tests, but cannot make another.")
endif()
execute_process(
  COMMAND ${GIT_EXECUTABLE} rev-parse --verify HEAD
  WORKING_DIRECTORY ${SOURCE_DIR}
  OUTPUT_QUIET
  ERROR_VARIABLE complaint
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  refuse("git cannot read a commit in ${SOURCE_DIR}:\n${complaint}")
endif()

execute_process(
  COMMAND ${GIT_EXECUTABLE} status --porcelain --untracked-files=no
  WORKING_DIRECTORY ${SOURCE_DIR}
  OUTPUT_VARIABLE changed
  COMMAND_ERROR_IS_FATAL ANY)
if(changed)
  message(WARNING "The working tree has changes that are not committed; "
    "the source archive holds the commit checked out, without them:\n${changed}")
endif()

# git archive gives every file the commit's time, and gzip -n leaves out
# a name and a time of its own, so one commit always gives the same bytes.
# git reads attributes from the clone's own .git/info/attributes too,
# which no commit holds, so the archive is made from a bare clone that
# shares the objects and has no such file; tar.umask and an empty
# attribute file keep the clone's configuration out as well.
execute_process(
  COMMAND ${GIT_EXECUTABLE} rev-parse --verify HEAD
  WORKING_DIRECTORY ${SOURCE_DIR}
  OUTPUT_VARIABLE commit
  OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
set(clone ${OUTPUT}.clone)
file(REMOVE_RECURSE ${clone})
execute_process(
  COMMAND ${GIT_EXECUTABLE} clone --quiet --bare --shared --template= ${SOURCE_DIR} ${clone}
  ERROR_VARIABLE complaint
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE_RECURSE ${clone})
  refuse("git cannot clone ${SOURCE_DIR}:\n${complaint}")
endif()
execute_process(
  COMMAND ${GIT_EXECUTABLE} -c tar.umask=0022 -c core.attributesFile=/dev/null
          archive --format=tar --prefix=${PREFIX}/ ${commit}
  COMMAND ${GZIP_EXECUTABLE} -9n
  WORKING_DIRECTORY ${clone}
  OUTPUT_FILE ${OUTPUT}.part
  ERROR_VARIABLE complaint
  RESULTS_VARIABLE statuses)
file(REMOVE_RECURSE ${clone})
if(NOT statuses MATCHES "^0;0$")
  file(REMOVE ${OUTPUT}.part)
  refuse("git archive or gzip failed:\n${complaint}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
message(STATUS "Made ${OUTPUT}")
