# Compressing documentation the way Debian and most other systems keep it.
# gzip -9n: the smallest file, with the file's name and time left out, so
# the same input always compresses to the same bytes. gzip also takes
# options from GZIP in the environment, which is cleared for it.
find_program(GZIP_EXECUTABLE gzip)

# demos_gzip(SOURCE OUTPUT) adds a build rule that makes OUTPUT, a path
# ending in .gz in an existing folder of the build tree, from SOURCE.
function(demos_gzip source output)
  get_filename_component(folder ${output} DIRECTORY)
  get_filename_component(copy ${output} NAME_WLE)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${CMAKE_COMMAND} -E env --unset=GZIP ${GZIP_EXECUTABLE} -9nf ${copy}
    DEPENDS ${source}
    WORKING_DIRECTORY ${folder}
    COMMENT "Compressing ${copy}"
    VERBATIM)
endfunction()
