# Runs the include-order check on a tree with known faults: it must fail and name exactly those.
# cmake -DCHECK=<program> -DTREE=<source tree> -DEXPECTED=<file of the faults> -P ExpectFaults.cmake
execute_process(COMMAND ${CHECK} ${TREE} RESULT_VARIABLE status OUTPUT_VARIABLE output)
file(READ ${EXPECTED} expected)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "the check ended with status ${status} instead of 1:\n${output}")
endif()
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "the check named:\n${output}\ninstead of:\n${expected}")
endif()
