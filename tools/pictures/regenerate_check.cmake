# Runs make_pictures into WORK_DIR and compares every picture byte for byte with DATA_DIR.
# Arguments: GENERATOR, DATA_DIR, WORK_DIR.
set(pictures fontsih2 tausta tyhja 1brxlogo 1vurma uusiakka)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND "${GENERATOR}" "${WORK_DIR}"
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_pictures failed (${status}): ${problem}")
endif()
message(STATUS "${report}")

set(differing "")
foreach(name IN LISTS pictures)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
                          "${WORK_DIR}/${name}.pcx" "${DATA_DIR}/${name}.pcx"
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    list(APPEND differing "${name}.pcx")
  endif()
endforeach()
if(differing)
  message(FATAL_ERROR "regenerated pictures differ from data/: ${differing}\n"
                      "(after a deliberate change: make_pictures data/ and commit)")
endif()
