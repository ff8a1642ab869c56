# Runs one fuzz program a bounded number of times, as a test:
#   cmake -DPROGRAM=... -DSEEDS=... -DWORK=... -DRUNS=... -P run.cmake
# New inputs go to a scratch corpus under WORK, emptied first; the seed
# directory is only read. Crash inputs land in WORK/artifacts.
foreach(var PROGRAM WORK RUNS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "fuzz program ${PROGRAM} was not built")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus" "${WORK}/artifacts")

set(dirs "${WORK}/corpus")
if(DEFINED SEEDS AND IS_DIRECTORY "${SEEDS}")
  list(APPEND dirs "${SEEDS}")
endif()

execute_process(
  COMMAND "${PROGRAM}" -seed=1 -runs=${RUNS} -max_len=4096 -timeout=10 -rss_limit_mb=2048
          -print_final_stats=1 "-artifact_prefix=${WORK}/artifacts/" ${dirs}
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${rc}); inputs kept in ${WORK}/artifacts")
endif()
