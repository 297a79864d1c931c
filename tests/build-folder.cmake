# Configures the project in the two build folders that it refuses: the
# source tree itself, where the programs would be written over the folders
# of their sources, and a folder whose path has a "#", where CMake cannot
# make the manual pages and the lesson page; and from a source folder whose
# path has a "#", which fails whatever the build folder. Each configure
# must stop at once, before it looks at the compiler, and say what to do
# instead. The source tree's cases run in a copy of the top CMakeLists.txt
# alone, which refuses before it reads anything else, so that the real
# tree is left as it is.
#
#   cmake -D TOP=<source folder> -D WORK=<empty folder to use> -P build-folder.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/tree)
file(COPY_FILE ${TOP}/CMakeLists.txt ${WORK}/tree/CMakeLists.txt)
file(MAKE_DIRECTORY "${WORK}/lesson #2")
file(COPY_FILE ${TOP}/CMakeLists.txt "${WORK}/lesson #2/CMakeLists.txt")

include(${CMAKE_CURRENT_LIST_DIR}/lib/refused.cmake)

expect_refused(NAME "in the source tree"
  COMMAND ${CMAKE_COMMAND} -S ${WORK}/tree -B ${WORK}/tree
  WORDS "Build in a folder of its own" "First remove what this attempt left here")
expect_refused(NAME "in a folder with a # in its path"
  COMMAND ${CMAKE_COMMAND} -S ${TOP} -B "${WORK}/lesson #1/build"
  WORDS "has a \"#\" in its path" "cmake -S . -B /path/without/hash")
expect_refused(NAME "from a source folder with a # in its path"
  COMMAND ${CMAKE_COMMAND} -S "${WORK}/lesson #2" -B ${WORK}/build
  WORDS "The source folder" "has a \"#\" in its path" "Move or rename the folder")

if(refused_errors)
  message(FATAL_ERROR "Configuring in the build folders that the project refuses:\n${refused_errors}")
endif()
file(REMOVE_RECURSE ${WORK})
