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

include(${CMAKE_CURRENT_LIST_DIR}/lib/refused.cmake)
expect_refused(NAME "the web preset with Node v16.20.2"
  COMMAND ${CMAKE_COMMAND} --preset web -B ${WORK}/build -DDEMOS_NODE=${WORK}/bin/node
  WORKING_DIRECTORY ${TOP}
  WORDS "Node v16.20.2" "needs Node 18.20.4 or newer" "the package nodejs" "sudo apt-get install nodejs")
if(refused_errors)
  message(FATAL_ERROR "Configuring with a Node too old for the page:\n${refused_errors}")
endif()
file(REMOVE_RECURSE ${WORK})
