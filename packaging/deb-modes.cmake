# Run by cpack once it has installed the Debian package's files into its
# staging area and before it packs them (CPACK_PRE_BUILD_SCRIPTS, set by
# debian.cmake). The folders that the install makes take their modes from
# the packer's umask, which a setting of CMake's cannot undo, so every
# entry is made readable by all and writable by its owner alone here, and
# keeps its execute bits: rwxr-xr-x folders and programs, rw-r--r-- files.

if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
execute_process(COMMAND chmod -R u=rwX,go=rX ${CPACK_TEMPORARY_DIRECTORY}
  COMMAND_ERROR_IS_FATAL ANY)
