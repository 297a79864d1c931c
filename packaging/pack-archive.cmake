# Packs the binary archive: run by cpack (CPack's External generator, see
# CMakeLists.txt beside this file) once it has installed the build,
# stripped, into its staging area, the folder ARCHIVE/ named like the
# archive. The archive, ARCHIVE.tar.gz or ARCHIVE.zip for Windows, holds
# that folder, packed by pack-folder.cmake.
#
# Every file gets the time that SOURCE_DATE_EPOCH gives (cpack-project.cmake
# sets it from CHANGELOG where the builder sets none), so one build packs
# the same bytes whoever packs it, wherever and whenever. Without any
# time the files keep their own.

include(${CMAKE_CURRENT_LIST_DIR}/pack-folder.cmake)

set(name ${CPACK_PACKAGE_FILE_NAME})
set(stage ${CPACK_TOPLEVEL_DIRECTORY})
set(archive ${stage}/${name}.${CPACK_DEMOS_ARCHIVE_EXTENSION})
if(NOT IS_DIRECTORY ${stage}/${name})
  message(FATAL_ERROR "CPack staged nothing in ${stage}/${name}")
endif()
demos_pack_folder(${stage} ${name} ${archive} ${CPACK_DEMOS_ARCHIVE_EXTENSION} "$ENV{SOURCE_DATE_EPOCH}")

# CPack copies the archive to the build folder.
set(CPACK_EXTERNAL_BUILT_PACKAGES ${archive})
