# Configures a fresh build folder of the web preset with a "node" that says
# it is v16.20.2, older than the oldest Node that builds the lesson page:
# the configure must stop at once, before it looks at the compiler, and
# say which version it found, which it needs and which Debian package
# brings one.
#
#   cmake -D TOP=<source folder> -D WORK=<empty folder to use> -P old-node.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/bin)
file(WRITE ${WORK}/node.in "#!/bin/sh\necho v16.20.2\n")
file(COPY_FILE ${WORK}/node.in ${WORK}/bin/node)
file(CHMOD ${WORK}/bin/node PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

execute_process(
  COMMAND ${CMAKE_COMMAND} --preset web -B ${WORK}/build -DDEMOS_NODE=${WORK}/bin/node
  WORKING_DIRECTORY ${TOP}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
# CMake folds the message's lines: the words are compared with the line
# ends taken out.
string(REGEX REPLACE "[ \n]+" " " said "${output}")

set(errors "")
if(result EQUAL 0)
  string(APPEND errors "the configure did not stop\n")
endif()
foreach(words IN ITEMS "Node v16.20.2" "needs Node 18.20.4 or newer" "the package nodejs"
                       "sudo apt-get install nodejs")
  string(FIND "${said}" "${words}" at)
  if(at EQUAL -1)
    string(APPEND errors "it did not say \"${words}\"\n")
  endif()
endforeach()
if(output MATCHES "CXX compiler identification")
  string(APPEND errors "it went on to look at the compiler\n")
endif()
if(errors)
  message(FATAL_ERROR "Configuring the web preset with Node v16.20.2:\n${errors}"
    "What it printed:\n${output}")
endif()
file(REMOVE_RECURSE ${WORK})
