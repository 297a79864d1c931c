# Run by cpack after it has made the Debian package (CPACK_POST_BUILD_SCRIPTS,
# set by debian.cmake): gives the package's Installed-Size field the value
# that dpkg-gencontrol, Debian's own tool, computes.
#
# CPack adds up the sizes of the files and of the folders of the package,
# and a folder's size is whatever the file system says it is (4096 bytes
# on ext4, another figure on tmpfs), so the same build packed on another
# file system gave another field. dpkg-gencontrol counts each regular
# file and symbolic link as its size in KiB, rounded up, and every other
# entry, a folder say, as 1 KiB; the package's top folder is one of them.
# The sizes here are the files' own, taken from the package itself.
#
# The package is an ar archive of debian-binary, control.tar.gz and
# data.tar.gz. control.tar.gz is made again with the new control file, as
# GNU tar and gzip -9n, and the archive is written again in the form that
# CPack writes it: names padded with spaces, every member owned by root,
# with mode 644 and the time SOURCE_DATE_EPOCH gives (cpack-project.cmake
# sets it where the builder does not), a member of odd size followed by
# a line end.

if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

# The builder's settings of the tools stay out. (The locale stays as it
# is: in the C locale CMake cannot unpack an archive in a folder whose
# name goes beyond ASCII, and unpacks nothing, which is caught below.)
foreach(variable TAR_OPTIONS GZIP)
  unset(ENV{${variable}})
endforeach()
find_program(TAR_EXECUTABLE NAMES gtar tar REQUIRED)
find_program(GZIP_EXECUTABLE gzip REQUIRED)

# demos_ar_header(VARIABLE NAME SIZE): the header of an ar member.
function(demos_ar_header variable member size)
  set(header "")
  foreach(field_width IN ITEMS "${member}:16" "$ENV{SOURCE_DATE_EPOCH}:12" "0:6" "0:6" "100644:8" "${size}:10")
    string(REGEX MATCH "^(.*):([0-9]+)$" field_width "${field_width}")
    set(field "${CMAKE_MATCH_1}")
    string(LENGTH "${field}" length)
    math(EXPR padding "${CMAKE_MATCH_2} - ${length}")
    if(padding LESS 0)
      message(FATAL_ERROR "An ar header cannot hold '${field}'")
    endif()
    string(REPEAT " " ${padding} spaces)
    string(APPEND header "${field}${spaces}")
  endforeach()
  set(${variable} "${header}`\n" PARENT_SCOPE)
endfunction()

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(work ${CPACK_TOPLEVEL_DIRECTORY}/installed-size)
  file(REMOVE_RECURSE ${work})
  file(ARCHIVE_EXTRACT INPUT ${deb} DESTINATION ${work}/members)
  set(members debian-binary control.tar.gz data.tar.gz)
  foreach(member IN LISTS members)
    if(NOT EXISTS ${work}/members/${member})
      message(FATAL_ERROR "${deb} holds no ${member}")
    endif()
  endforeach()

  # Installed-Size, in KiB.
  file(ARCHIVE_EXTRACT INPUT ${work}/members/data.tar.gz DESTINATION ${work}/data)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true ${work}/data/*)
  set(size 1)
  foreach(entry IN LISTS entries)
    if(IS_SYMLINK ${entry})
      file(READ_SYMLINK ${entry} target)
      string(LENGTH "${target}" bytes)
    elseif(IS_DIRECTORY ${entry})
      set(bytes 1024)
    else()
      file(SIZE ${entry} bytes)
    endif()
    math(EXPR size "${size} + (${bytes} + 1023) / 1024")
  endforeach()

  file(ARCHIVE_EXTRACT INPUT ${work}/members/control.tar.gz DESTINATION ${work}/control)
  file(READ ${work}/control/control control)
  string(REGEX REPLACE "(^|\n)Installed-Size: [0-9]+\n" "\\1Installed-Size: ${size}\n" new_control "${control}")
  if(new_control STREQUAL control AND NOT control MATCHES "(^|\n)Installed-Size: ${size}\n")
    message(FATAL_ERROR "The control file of ${deb} has no Installed-Size field")
  endif()
  file(WRITE ${work}/control/control "${new_control}")

  # The control archive's entries in CPack's order, each as CPack has it.
  set(entries "")
  execute_process(
    COMMAND ${TAR_EXECUTABLE} -tzf ${work}/members/control.tar.gz
    OUTPUT_VARIABLE entries
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" entries "${entries}")
  execute_process(
    COMMAND ${TAR_EXECUTABLE} --format=gnu --mtime=@$ENV{SOURCE_DATE_EPOCH}
            --owner=root:0 --group=root:0 --mode=u=rwX,go=rX --no-recursion -cf - ${entries}
    COMMAND ${GZIP_EXECUTABLE} -9n
    WORKING_DIRECTORY ${work}/control
    OUTPUT_FILE ${work}/control.tar.gz
    RESULTS_VARIABLE statuses)
  if(NOT statuses MATCHES "^0;0$")
    message(FATAL_ERROR "Packing the control archive of ${deb} failed (exit statuses ${statuses})")
  endif()
  file(COPY_FILE ${work}/control.tar.gz ${work}/members/control.tar.gz)

  # The ar archive, from its parts.
  file(WRITE ${work}/ar-0 "!<arch>\n")
  file(WRITE ${work}/line-end "\n")
  set(parts ${work}/ar-0)
  foreach(member IN LISTS members)
    file(SIZE ${work}/members/${member} bytes)
    demos_ar_header(header ${member} ${bytes})
    file(WRITE ${work}/ar-${member} "${header}")
    list(APPEND parts ${work}/ar-${member} ${work}/members/${member})
    math(EXPR odd "${bytes} % 2")
    if(odd)
      list(APPEND parts ${work}/line-end)
    endif()
  endforeach()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E cat ${parts}
    OUTPUT_FILE ${work}/package.deb
    COMMAND_ERROR_IS_FATAL ANY)
  file(RENAME ${work}/package.deb ${deb})
  file(REMOVE_RECURSE ${work})
  message(STATUS "Installed-Size of ${deb}: ${size}")
endforeach()
