# expect_refused(NAME name WORDS words... COMMAND command... [WORKING_DIRECTORY dir])
# runs a configure that the project must refuse: it must fail, say each of
# the WORDS and stop before it looks at the compiler. What is wrong, with
# all that the configure printed, goes into the variable `refused_errors`
# of the caller, under `name`.
#
# CMake folds a message's lines, so the words are compared with the line
# ends taken out.

function(expect_refused)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;WORKING_DIRECTORY" "WORDS;COMMAND")
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  execute_process(
    COMMAND ${arg_COMMAND}
    WORKING_DIRECTORY ${arg_WORKING_DIRECTORY}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \n]+" " " said "${output}")
  set(wrong "")
  if(result EQUAL 0)
    string(APPEND wrong "the configure did not stop; ")
  endif()
  foreach(words IN LISTS arg_WORDS)
    string(FIND "${said}" "${words}" at)
    if(at EQUAL -1)
      string(APPEND wrong "it did not say \"${words}\"; ")
    endif()
  endforeach()
  if(output MATCHES "CXX compiler identification")
    string(APPEND wrong "it went on to look at the compiler; ")
  endif()
  if(wrong)
    set(refused_errors "${refused_errors}${arg_NAME}: ${wrong}what it printed:\n${output}\n" PARENT_SCOPE)
  endif()
endfunction()
