# Packs one folder into an archive, the same bytes whoever packs it,
# wherever and whenever: the binary archives (pack-archive.cmake, run by
# cpack) and the site zip (site-zip.cmake) are both packed here.
#
#   demos_pack_folder(STAGE NAME ARCHIVE EXTENSION EPOCH)
#
# packs the folder STAGE/NAME, as NAME/ inside the archive, into the file
# ARCHIVE, which EXTENSION says the form of:
#
#   tar.gz  GNU tar, the files sorted by name, owned by root, compressed
#           with gzip -9n (no name or time of its own)
#   zip     for Windows: zip -X (no owners or extra times) of the files
#           sorted by name
#
# Every file gets the time EPOCH, in seconds since 1970 (from
# SOURCE_DATE_EPOCH); with an empty EPOCH the files keep their own.

function(demos_pack_folder stage name archive extension epoch)
  if(NOT IS_DIRECTORY ${stage}/${name})
    message(FATAL_ERROR "There is no folder ${stage}/${name} to pack")
  endif()
  if(NOT epoch MATCHES "^[0-9]*$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a whole number of seconds since 1970, not '${epoch}'")
  endif()
  file(REMOVE ${archive})

  # The builder's settings of the tools stay out: tar takes options from
  # TAR_OPTIONS, gzip from GZIP and zip from ZIPOPT (zip -l there would
  # turn the line ends of run-all.cmd into CR CR LF). zip stores each
  # file's time as a local time, so the time zone is fixed, and the files
  # are sorted in the order of their bytes.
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

  if(extension STREQUAL "zip")
    find_program(ZIP_EXECUTABLE zip REQUIRED)
    # zip takes each file's own time.
    if(NOT epoch STREQUAL "")
      execute_process(COMMAND find ${name} -exec touch -h -d @${epoch} {} +
        WORKING_DIRECTORY ${stage}
        COMMAND_ERROR_IS_FATAL ANY)
    endif()
    # Files compressed already (the site's .gz copies) are stored as they
    # are: compressing them again gains nothing and takes time.
    execute_process(
      COMMAND find ${name} -type f
      COMMAND sort
      COMMAND ${ZIP_EXECUTABLE} -X -q -9 -n .gz:.zip ${archive} -@
      WORKING_DIRECTORY ${stage}
      RESULTS_VARIABLE statuses)
  elseif(extension STREQUAL "tar.gz")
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
  else()
    message(FATAL_ERROR "An archive is a tar.gz or a zip, not a '${extension}'")
  endif()
  if(NOT statuses MATCHES "^0(;0)*$")
    file(REMOVE ${archive})
    message(FATAL_ERROR "Packing ${archive} failed (exit statuses ${statuses})")
  endif()
endfunction()
