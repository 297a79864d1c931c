# Packs the binary archive: run by cpack (CPack's External generator, see
# CMakeLists.txt beside this file) once it has installed the build,
# stripped, into its staging area, the folder ARCHIVE/ named like the
# archive. The archive holds that folder:
#
#   ARCHIVE.tar.gz  GNU tar, the files sorted by name, owned by root,
#                   compressed with gzip -9n (no name or time of its own)
#   ARCHIVE.zip     for Windows: zip -X (no owners or extra times) of the
#                   files sorted by name
#
# Every file gets the time that SOURCE_DATE_EPOCH gives (cpack-project.cmake
# sets it from CHANGELOG where the builder sets none), so one build packs
# the same bytes whoever packs it, wherever and whenever. Without any
# time the files keep their own.

set(name ${CPACK_PACKAGE_FILE_NAME})
set(stage ${CPACK_TOPLEVEL_DIRECTORY})
set(archive ${stage}/${name}.${CPACK_DEMOS_ARCHIVE_EXTENSION})
if(NOT IS_DIRECTORY ${stage}/${name})
  message(FATAL_ERROR "CPack staged nothing in ${stage}/${name}")
endif()
file(REMOVE ${archive})

# The builder's settings of the tools stay out: tar takes options from
# TAR_OPTIONS, gzip from GZIP and zip from ZIPOPT (zip -l there would turn
# the line ends of run-all.cmd into CR CR LF). zip stores each file's time
# as a local time, so the time zone is fixed, and the files are sorted in
# the order of their bytes.
foreach(variable TAR_OPTIONS GZIP ZIPOPT)
  unset(ENV{${variable}})
endforeach()
set(ENV{TZ} UTC)
set(ENV{LC_ALL} C)

# The folders get their modes from the umask of whoever packs; every
# entry is made readable by all and writable by its owner alone, and
# keeps its execute bits.
execute_process(COMMAND chmod -R u=rwX,go=rX ${name}
  WORKING_DIRECTORY ${stage}
  COMMAND_ERROR_IS_FATAL ANY)

set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT epoch MATCHES "^[0-9]*$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a whole number of seconds since 1970, not '${epoch}'")
endif()
if(CPACK_DEMOS_ARCHIVE_EXTENSION STREQUAL "zip")
  find_program(ZIP_EXECUTABLE zip REQUIRED)
  # zip takes each file's own time.
  if(NOT epoch STREQUAL "")
    execute_process(COMMAND find ${name} -exec touch -h -d @${epoch} {} +
      WORKING_DIRECTORY ${stage}
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
  execute_process(
    COMMAND find ${name} -type f
    COMMAND sort
    COMMAND ${ZIP_EXECUTABLE} -X -q -9 ${archive} -@
    WORKING_DIRECTORY ${stage}
    RESULTS_VARIABLE statuses)
else()
  find_program(TAR_EXECUTABLE NAMES gtar tar REQUIRED)
  find_program(GZIP_EXECUTABLE gzip REQUIRED)
  set(mtime "")
  if(NOT epoch STREQUAL "")
    set(mtime --mtime=@${epoch})
  endif()
  execute_process(
    COMMAND ${TAR_EXECUTABLE} --sort=name --format=gnu ${mtime}
            --owner=0 --group=0 --numeric-owner -cf - ${name}
    COMMAND ${GZIP_EXECUTABLE} -9n
    WORKING_DIRECTORY ${stage}
    OUTPUT_FILE ${archive}
    RESULTS_VARIABLE statuses)
endif()
if(NOT statuses MATCHES "^0(;0)*$")
  file(REMOVE ${archive})
  message(FATAL_ERROR "Packing ${name}.${CPACK_DEMOS_ARCHIVE_EXTENSION} failed (exit statuses ${statuses})")
endif()

# CPack copies the archive to the build folder.
set(CPACK_EXTERNAL_BUILT_PACKAGES ${archive})
