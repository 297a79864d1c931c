# Installs the editor's compiler with npm ci and lays it out in the site:
#
#   cmake -DNPM=... -DNODE=... -DSOURCE=web/ -DWORK=... -DSITE=... -DBROTLI=... -DSTAMP=... -P install.cmake
#
# When npm ci fails, most often for want of the network, the site is laid
# out without the compiler, which its editor says, and this warns; the
# stamp is not made, so the next build tries again.

file(REMOVE ${STAMP})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${SOURCE}/compiler/package.json ${SOURCE}/compiler/package-lock.json DESTINATION ${WORK})
execute_process(
  COMMAND ${NPM} ci --ignore-scripts --no-audit --no-fund
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE npm_result)
if(NOT npm_result EQUAL 0)
  file(REMOVE_RECURSE ${SITE}/compiler)
  message(WARNING "npm ci could not install the editor's compiler (${npm_result}): the lesson "
    "page is laid out without it, and its editor says that editing is not available.")
  return()
endif()
execute_process(
  COMMAND ${NODE} ${SOURCE}/compiler/prepare.mjs ${WORK}/node_modules/@yowasp/clang
          ${SOURCE}/unbuffered.cpp ${SOURCE}/compiler/LICENSES ${SITE}/compiler ${BROTLI} ${WORK}/brotli-cache
  RESULT_VARIABLE prepare_result)
if(NOT prepare_result EQUAL 0)
  file(REMOVE_RECURSE ${SITE}/compiler)
  message(FATAL_ERROR "Laying out the editor's compiler failed (${prepare_result})")
endif()
file(TOUCH ${STAMP})
