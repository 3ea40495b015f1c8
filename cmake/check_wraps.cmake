# Run before test_app links (cmake -P): every symbol tests/app/doubles.cpp wraps must be defined by
# one of the libraries it replaces a function of. A wrap of a function that was renamed or whose
# parameters changed would otherwise stop applying without a word, and the shell's tests would
# call the real module. Arguments: NM, DOUBLES (the source), LIBRARIES (;-separated archives).
file(STRINGS ${DOUBLES} lines REGEX "VX_WRAP\\(_Z")
set(defined "")
foreach(library ${LIBRARIES})
  execute_process(COMMAND ${NM} --defined-only --extern-only --format=posix ${library}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "check_wraps: ${NM} cannot read ${library}")
  endif()
  string(APPEND defined "\n${listing}")
endforeach()
set(missing "")
foreach(line ${lines})
  string(REGEX MATCH "VX_WRAP\\((_Z[A-Za-z0-9_]+)\\)" _ "${line}")
  set(symbol ${CMAKE_MATCH_1})
  string(FIND "${defined}" "\n${symbol} T " at)
  if(at EQUAL -1)
    list(APPEND missing ${symbol})
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "tests/app/doubles.cpp wraps symbols no library defines (a function renamed, or its "
                      "parameters changed, so the wrap would no longer apply):\n  ${text}")
endif()
