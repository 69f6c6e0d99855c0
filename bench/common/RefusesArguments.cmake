# Runs PROGRAM in an empty folder with arguments it does not know: a bare path
# (as another program's option would be taken), an unknown option, and its own
# OPTION beside an unknown one. Each must end with a usage line and a non-zero
# status, and leave the folder empty.
foreach(_args "out" "--bogus" "--${OPTION}=out;--bogus")
  file(REMOVE_RECURSE ${DIR})
  file(MAKE_DIRECTORY ${DIR})
  execute_process(COMMAND ${PROGRAM} ${_args} WORKING_DIRECTORY ${DIR} TIMEOUT 120
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  file(GLOB _left RELATIVE ${DIR} ${DIR}/*)
  if(NOT _rc MATCHES "^[1-9][0-9]*$" OR NOT _err MATCHES "(^|\n)usage: [^\n]*--${OPTION}=" OR _left)
    message(FATAL_ERROR "${_args}: status ${_rc}, left ${_left}\n${_err}")
  endif()
endforeach()
file(REMOVE_RECURSE ${DIR})
