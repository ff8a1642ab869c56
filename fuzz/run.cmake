# Runs one fuzz program a bounded number of times, as a test:
#   cmake -DPROGRAM=... -DSEEDS=... -DWORK=... -DRUNS=... [-DOPTIONS=...] -P run.cmake
# OPTIONS: further libFuzzer flags of the program, separated by blanks; they
# come after the others, and libFuzzer takes the last of a repeated flag.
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

# Inputs grow to 4096 bytes, or to the size of the largest seed, which
# would otherwise be cut (a whole template cache needs some 30 KB).
set(dirs "${WORK}/corpus")
set(max_len 4096)
if(DEFINED SEEDS AND IS_DIRECTORY "${SEEDS}")
  list(APPEND dirs "${SEEDS}")
  file(GLOB seeds LIST_DIRECTORIES false "${SEEDS}/*")
  foreach(seed ${seeds})
    file(SIZE "${seed}" size)
    if(size GREATER max_len)
      set(max_len ${size})
    endif()
  endforeach()
endif()

separate_arguments(options UNIX_COMMAND "${OPTIONS}")

# An input gets 30 s before it counts as a hang: the slowest take well under
# a second, but a machine busy with builds can stall one for several.
# A run is repeatable: with the fixed seed and the same seeds it makes the
# same inputs and ends with the same corpus. Coverage and the fuzzer's
# comparison tables see addresses (the undefined-behaviour checks' cache of
# dynamic types is indexed by vtable addresses; the checks of pointer
# arithmetic compare addresses as numbers), so the program runs with the
# address space laid out the same each time (setarch -R), and nothing may
# hang on the clock: libFuzzer's timed rereading of the corpus folder
# (-reload) is off; it only looks for inputs of other processes, and reading
# on a timer moves later heap blocks. The engine's serials start at a fixed
# number (QLR_FIRST_SERIAL) rather than a drawn one.
# A machine that refuses the layout change (a container whose system-call
# filter forbids it) runs the program as it is.
find_program(SETARCH setarch)
set(fixed_layout)
if(SETARCH)
  execute_process(COMMAND "${SETARCH}" -R true RESULT_VARIABLE layout_rc OUTPUT_QUIET ERROR_QUIET)
  if(layout_rc EQUAL 0)
    set(fixed_layout "${SETARCH}" -R)
  endif()
endif()

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env QLR_FIRST_SERIAL=1000 ${fixed_layout} "${PROGRAM}" -seed=1 -reload=0 -runs=${RUNS} -max_len=${max_len} -timeout=30 -rss_limit_mb=2048
          -print_final_stats=1 "-artifact_prefix=${WORK}/artifacts/" ${options} ${dirs}
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${rc}); inputs kept in ${WORK}/artifacts")
endif()
