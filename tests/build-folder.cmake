# Configures the project in the two build folders that it refuses: the
# source tree itself, where the programs would be written over the folders
# of their sources, and a folder whose path has a "#", where CMake cannot
# make the manual pages and the lesson page. Each configure must stop at
# once, before it looks at the compiler, and say what to do instead. The
# source tree's case runs in a copy of the top CMakeLists.txt alone, which
# refuses before it reads anything else, so that the real tree is left as
# it is.
#
#   cmake -D TOP=<source folder> -D WORK=<empty folder to use> -P build-folder.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/tree)
file(COPY_FILE ${TOP}/CMakeLists.txt ${WORK}/tree/CMakeLists.txt)

# Configures the source folder `source` in the build folder `build`, which
# it must refuse, saying each of the words after them; what is wrong goes
# into `errors`, named by `name`.
set(errors "")
function(expect_refused name source build)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${source} -B ${build}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  # CMake folds the message's lines: the words are compared with the line
  # ends taken out.
  string(REGEX REPLACE "[ \n]+" " " said "${output}")
  set(wrong "")
  if(result EQUAL 0)
    string(APPEND wrong "the configure did not stop; ")
  endif()
  foreach(words IN LISTS ARGN)
    string(FIND "${said}" "${words}" at)
    if(at EQUAL -1)
      string(APPEND wrong "it did not say \"${words}\"; ")
    endif()
  endforeach()
  if(output MATCHES "CXX compiler identification")
    string(APPEND wrong "it went on to look at the compiler; ")
  endif()
  if(wrong)
    set(errors "${errors}${name}: ${wrong}what it printed:\n${output}\n" PARENT_SCOPE)
  endif()
endfunction()

expect_refused("in the source tree" ${WORK}/tree ${WORK}/tree
  "Build in a folder of its own" "First remove what this attempt left here")
expect_refused("in a folder with a # in its path" ${TOP} "${WORK}/lesson #1/build"
  "has a \"#\" in its path" "cmake -S . -B /path/without/hash")

if(errors)
  message(FATAL_ERROR "Configuring in the build folders that the project refuses:\n${errors}")
endif()
file(REMOVE_RECURSE ${WORK})
