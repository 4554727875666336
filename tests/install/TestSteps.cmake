# run(COMMAND command... [OUTPUT variable] [WORKING_DIRECTORY dir]): runs one step of an install
# test and stops the test, with the step's output, when it fails. OUTPUT receives the standard
# output.
function(run)
  cmake_parse_arguments(STEP "" "OUTPUT;WORKING_DIRECTORY" "COMMAND" ${ARGN})
  if(NOT STEP_WORKING_DIRECTORY)
    set(STEP_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  execute_process(COMMAND ${STEP_COMMAND} WORKING_DIRECTORY ${STEP_WORKING_DIRECTORY}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    list(JOIN STEP_COMMAND " " command)
    message(FATAL_ERROR "failed (${result}): ${command}\n${output}\n${errors}")
  endif()
  if(STEP_OUTPUT)
    set(${STEP_OUTPUT} "${output}" PARENT_SCOPE)
  endif()
endfunction()

# expect_in(text what needle): stops the test, naming what the text is, when it lacks the needle.
function(expect_in text what needle)
  string(FIND "${text}" "${needle}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what} lacks '${needle}':\n${text}")
  endif()
endfunction()
