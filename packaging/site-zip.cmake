# Packs the lesson page's site, as the web build lays it out, into the
# site zip, for a web host:
#
#   cmake -DSITE=... -DNAME=... -DWORK=... -DARCHIVE=... [-DEPOCH=...] -P site-zip.cmake
#
# SITE is the built site, NAME the one folder that the zip holds
# (operator-demos-VERSION-site), WORK a folder of the build's own where the
# site is copied to as NAME/, and ARCHIVE the zip to make. The files get
# the time that SOURCE_DATE_EPOCH gives or, where the builder sets none,
# EPOCH (the date of the newest CHANGELOG entry). The site in the zip is
# the editor's too: without its compiler there is no site zip.

include(${CMAKE_CURRENT_LIST_DIR}/pack-folder.cmake)

if(NOT EXISTS ${SITE}/index.html)
  message(FATAL_ERROR "There is no lesson page in ${SITE} to pack: build the site first.")
endif()
if(NOT EXISTS ${SITE}/compiler/manifest.json)
  message(FATAL_ERROR "The site in ${SITE} has no compiler for its editor (DEMOS_EDITOR "
    "is off, or npm ci could not install it), and the site zip is the site with its editor.")
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(EPOCH "$ENV{SOURCE_DATE_EPOCH}")
endif()

# A copy, so that the site's own files keep their times and modes.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_directory ${SITE} ${WORK}/${NAME}
  COMMAND_ERROR_IS_FATAL ANY)
demos_pack_folder(${WORK} ${NAME} ${ARCHIVE} zip "${EPOCH}")
file(REMOVE_RECURSE ${WORK})
