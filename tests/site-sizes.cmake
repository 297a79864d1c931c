# The sizes that the host's guide, web/HOSTING.md, gives a teacher to plan
# with, against the site as built: the folder's size, and what a
# learner's first Edit downloads (bundle.js, manifest.json and each file
# that the manifest lists, its .br copy where it has one, as the editor
# fetches them), which the README's teacher section gives too. Each is
# written "about N MB" (a million bytes) and must be the built figure
# rounded to the nearest MB, so that a new compiler or a larger page
# cannot leave the guide behind.
#
#   cmake -D GUIDE=<web/HOSTING.md> -D README=<README.md> -D SITE=<build/web/site> -P site-sizes.cmake

cmake_minimum_required(VERSION 3.25)

set(errors "")

# Sets `out` to the figure N of the phrase "PHRASE about N MB" in the
# document `document`, or says that it has no such phrase.
function(stated document phrase out)
  file(READ ${document} text)
  string(REGEX REPLACE "[ \n]+" " " text "${text}")
  if(text MATCHES "${phrase} about ([0-9]+) MB")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(errors "${errors}  ${document} does not say \"${phrase} about N MB\"\n" PARENT_SCOPE)
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Compares the stated figure with `bytes`, rounded to the nearest MB.
function(compare document what figure bytes)
  math(EXPR built "(${bytes} + 500000) / 1000000")
  if(NOT figure STREQUAL "" AND NOT figure EQUAL built)
    string(APPEND errors "  ${document} says ${what} is about ${figure} MB; "
      "the site built here makes it ${bytes} bytes, about ${built} MB\n")
    set(errors "${errors}" PARENT_SCOPE)
  endif()
endfunction()


set(manifest ${SITE}/compiler/manifest.json)
if(NOT EXISTS ${manifest})
  message(FATAL_ERROR "${manifest} is missing: this site was laid out without "
    "the editor's compiler, whose sizes ${GUIDE} gives")
endif()

file(GLOB_RECURSE site_files ${SITE}/*)
set(site_bytes 0)
foreach(file IN LISTS site_files)
  file(SIZE ${file} size)
  math(EXPR site_bytes "${site_bytes} + ${size}")
endforeach()

file(SIZE ${SITE}/compiler/bundle.js fetched)
file(SIZE ${manifest} size)
math(EXPR fetched "${fetched} + ${size}")
file(READ ${manifest} json)
string(JSON count LENGTH "${json}" files)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON name MEMBER "${json}" files ${index})
  string(JSON size ERROR_VARIABLE none GET "${json}" files "${name}" brotli)
  if(none)
    string(JSON size GET "${json}" files "${name}" bytes)
  endif()
  math(EXPR fetched "${fetched} + ${size}")
endforeach()

stated(${GUIDE} "The folder is" folder_figure)
compare(${GUIDE} "the folder" "${folder_figure}" ${site_bytes})
stated(${GUIDE} "first Edit downloads" edit_figure)
compare(${GUIDE} "a first Edit's download" "${edit_figure}" ${fetched})
stated(${README} "first Edit downloads" readme_figure)
compare(${README} "a first Edit's download" "${readme_figure}" ${fetched})

if(errors)
  message(FATAL_ERROR "The sizes in the host's guide are not the site's:\n${errors}")
endif()
message(STATUS "${GUIDE}: the folder is ${site_bytes} bytes, a first Edit downloads ${fetched} bytes")
