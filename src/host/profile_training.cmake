# The training for the profile-guided build: headless runs of what users and the tests run
# most (each card's play, the filtered SB, both whole shows); a few seconds instrumented.
# Usage: cmake -DVURMAT=program -DPROFILE_DIR=folder -DDATA_DIR=folder -DWAV=file
#              -P profile_training.cmake
# Writes a fresh profile into PROFILE_DIR, and PROFILE_DIR/trained once every run succeeded.
set(play "--play ${DATA_DIR}/off2.mod --seconds")
set(runs
  "${play} 60 --device sb"
  "${play} 20 --device sb --sb-filter"
  "${play} 30 --device gus"
  "${play} 30 --device dac --dac-port 378"
  "--keys s2<Enter>"
  "--keys g4<Enter>"
)
file(REMOVE_RECURSE ${PROFILE_DIR})
foreach(run IN LISTS runs)
  separate_arguments(run_args UNIX_COMMAND "${run}")
  execute_process(COMMAND ${VURMAT} --headless --data-dir ${DATA_DIR} --wav ${WAV} ${run_args}
                  OUTPUT_QUIET RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "profile training: vurmat ${run} failed (${result})")
  endif()
endforeach()
file(REMOVE ${WAV})
file(TOUCH ${PROFILE_DIR}/trained)
