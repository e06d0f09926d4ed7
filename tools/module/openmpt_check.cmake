# Asks openmpt123 what it reads in the committed module: a four-channel ProTracker-style
# module with 31 instruments whose duration is the one our own timeline gives (make_module
# prints "comes round to order 0 at S s").
# Arguments: GENERATOR, OPENMPT123, SONG, MODULE, WORK_DIR.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND "${GENERATOR}" "${SONG}" "${WORK_DIR}/off2.mod"
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_module failed (${status}): ${problem}")
endif()
if(NOT report MATCHES "comes round to order 0 at ([0-9]+\\.[0-9]+) s")
  message(FATAL_ERROR "make_module printed no duration:\n${report}")
endif()
set(intended "${CMAKE_MATCH_1}")

execute_process(COMMAND "${OPENMPT123}" --info "${MODULE}"
                RESULT_VARIABLE status OUTPUT_VARIABLE info ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "openmpt123 cannot read the module (${status}): ${problem}")
endif()
message(STATUS "${info}")

foreach(check
    "Type[.]*: mod "
    "Channels[.]*: 4\n"
    "Samples[.]*: 31\n")
  if(NOT info MATCHES "${check}")
    message(FATAL_ERROR "openmpt123 does not report \"${check}\"")
  endif()
endforeach()
if(NOT info MATCHES "Duration[.]*: ([0-9]+):([0-9]+)\\.([0-9]+)")
  message(FATAL_ERROR "openmpt123 reports no duration")
endif()
math(EXPR millis "(${CMAKE_MATCH_1} * 60 + ${CMAKE_MATCH_2}) * 1000 + ${CMAKE_MATCH_3}")
string(REPLACE "." "" intended_millis "${intended}0")
math(EXPR difference "${millis} - ${intended_millis}")
if(difference GREATER 50 OR difference LESS -50)
  message(FATAL_ERROR "openmpt123 plays ${millis} ms, our timeline ${intended_millis} ms")
endif()
