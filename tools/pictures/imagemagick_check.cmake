# Decodes every committed picture with ImageMagick and compares its pixels (8-bit RGB) with the
# pixels make_pictures drew, so that another PCX reader confirms what our writer stored.
# Arguments: GENERATOR, CONVERT, DATA_DIR, WORK_DIR.
set(pictures fontsih2 tausta tyhja 1brxlogo 1vurma uusiakka)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND "${GENERATOR}" "${WORK_DIR}" --rgb "${WORK_DIR}"
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_pictures failed (${status}): ${problem}")
endif()

set(differing "")
foreach(name IN LISTS pictures)
  execute_process(COMMAND "${CONVERT}" "${DATA_DIR}/${name}.pcx" -depth 8
                          "rgb:${WORK_DIR}/${name}.decoded.rgb"
                  RESULT_VARIABLE status ERROR_VARIABLE problem)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ImageMagick cannot decode ${name}.pcx: ${problem}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
                          "${WORK_DIR}/${name}.decoded.rgb" "${WORK_DIR}/${name}.rgb"
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    list(APPEND differing "${name}.pcx")
  endif()
endforeach()
if(differing)
  message(FATAL_ERROR "ImageMagick decodes other pixels than were drawn: ${differing}")
endif()
