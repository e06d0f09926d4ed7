# Runs make_module into WORK_DIR and compares the module byte for byte with the committed one.
# Arguments: GENERATOR, SONG, MODULE, WORK_DIR.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND "${GENERATOR}" "${SONG}" "${WORK_DIR}/off2.mod"
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_module failed (${status}): ${problem}")
endif()
message(STATUS "${report}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK_DIR}/off2.mod" "${MODULE}"
                RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "the regenerated module differs from ${MODULE}\n"
                      "(after a deliberate change: cmake --build --preset release "
                      "--target write_module, and commit)")
endif()
