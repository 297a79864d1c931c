# Read by CPack before it makes any package of this project.

# Without a SOURCE_DATE_EPOCH of the builder's, the files of a package get
# the date of the newest CHANGELOG entry.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_DEMOS_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_DEMOS_SOURCE_DATE_EPOCH})
endif()

# CPack's source package (cmake --build . --target package_source) would
# take every file of the source tree, whether git tracks it or not, so it
# is stopped here; the source archive is made by the target
# source-archive.
# Only the source package's configuration sets CPACK_INSTALLED_DIRECTORIES.
if(CPACK_INSTALLED_DIRECTORIES)
  message(FATAL_ERROR "This project's source archive is made by git archive: "
    "cmake --build <build folder> --target source-archive")
endif()
