# Read by CPack before it makes any package of this project. CPack's
# source package (cmake --build . --target package_source) would take
# every file of the source tree, whether git tracks it or not, so it is
# stopped here; the source archive is made by the target source-archive.
# Only the source package's configuration sets CPACK_INSTALLED_DIRECTORIES.
if(CPACK_INSTALLED_DIRECTORIES)
  message(FATAL_ERROR "This project's source archive is made by git archive: "
    "cmake --build <build folder> --target source-archive")
endif()
