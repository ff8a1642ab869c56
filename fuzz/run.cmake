# Runs one fuzz program a bounded number of times, as a test:
#   cmake -DPROGRAM=... -DSEEDS=... -DWORK=... -DRUNS=... [-DOPTIONS=...] -P run.cmake
# OPTIONS: further libFuzzer flags of the program, separated by blanks; they
# come after the others, and libFuzzer takes the last of a repeated flag
# (but -runs, which RUNS bounds).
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
# RUNS bounds the inputs of every program: a program's own -runs, set lower
# where its inputs are slow, holds below it; a higher one is cut to it.
set(runs ${RUNS})
foreach(option ${options})
  if(option MATCHES "^-runs=([0-9]+)$" AND CMAKE_MATCH_1 LESS runs)
    set(runs ${CMAKE_MATCH_1})
  endif()
endforeach()
list(FILTER options EXCLUDE REGEX "^-runs=")

# An input gets 30 s before it counts as a hang: the slowest take well under
# a second, but a machine busy with builds can stall one for several.
# A run is repeatable: with the fixed seed and the same seeds it makes the
# same inputs and ends with the same corpus. Coverage and the fuzzer's
# comparison tables see addresses (the undefined-behaviour checks' cache of
# dynamic types is indexed by vtable addresses; the checks of pointer
# arithmetic compare addresses as numbers, and inlined library code compares
# pointers into the stack), so the program runs with the address space laid
# out the same each time (setarch -R), and nothing may hang on the clock:
# libFuzzer's timed rereading of the corpus folder (-reload) is off; it only
# looks for inputs of other processes, and reading on a timer moves later
# heap blocks. The engine's serials start at a fixed number
# (QLR_FIRST_SERIAL) rather than a drawn one.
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

# Nor may the run depend on where the tree lies. The stack starts below the
# program's arguments and environment, so these are the same texts in every
# tree: the program, the seeds and the sanitizers' suppression files are
# reached through links and copies in the work folder, named relative to
# it, and the environment holds only what the programs and the sanitizers
# read. The paths the programs build from their working folder (their
# scratch folders, which the file system mounts by absolute path) are the
# same once the work folder is seen at one fixed place: the program runs in
# a mount namespace of its own with the work folder bound at /media, where
# no other process sees it. A machine that refuses the namespace runs the
# program in the work folder itself.
file(CREATE_LINK "${PROGRAM}" "${WORK}/program" SYMBOLIC)
set(inputs corpus)
if(DEFINED SEEDS AND IS_DIRECTORY "${SEEDS}")
  file(CREATE_LINK "${SEEDS}" "${WORK}/seeds" SYMBOLIC)
  list(APPEND inputs seeds)
endif()
set(environment QLR_FIRST_SERIAL=1000)
foreach(var PATH HOME USER LANG LC_ALL TMPDIR DISPLAY WAYLAND_DISPLAY XDG_CONFIG_HOME QLR_DEBUG_OUTPUT TIDEGAME_ROOT
            TIDEGAME_DB_USER TIDEGAME_DB_PASSWORD TIDEGAME_DB_LOCATION ASAN_SYMBOLIZER_PATH ASAN_OPTIONS UBSAN_OPTIONS
            LSAN_OPTIONS)
  if(NOT DEFINED ENV{${var}})
    continue()
  endif()
  set(value "$ENV{${var}}")
  if(var MATCHES "_OPTIONS$" AND value MATCHES "suppressions=([^:]+)")
    string(TOLOWER "${var}" copy)
    set(copy "${copy}.supp")
    configure_file("${CMAKE_MATCH_1}" "${WORK}/${copy}" COPYONLY)
    string(REPLACE "suppressions=${CMAKE_MATCH_1}" "suppressions=${copy}" value "${value}")
  endif()
  list(APPEND environment "${var}=${value}")
endforeach()

find_program(ENV_TOOL env REQUIRED)
set(private)
find_program(UNSHARE unshare)
if(UNSHARE AND IS_DIRECTORY /media)
  set(private "${UNSHARE}" --user --map-root-user --mount --propagation private
              sh -c [[mount --bind "$1" "$2" && cd "$2" && shift 2 && exec "$@"]] sh)
  execute_process(COMMAND ${private} "${WORK}" /media true RESULT_VARIABLE private_rc OUTPUT_QUIET ERROR_QUIET)
  if(private_rc EQUAL 0)
    list(APPEND private "${WORK}" /media)
  else()
    set(private)
  endif()
endif()

execute_process(
  COMMAND ${private} "${ENV_TOOL}" -i ${environment} ${fixed_layout} ./program -seed=1 -reload=0 -runs=${runs} -max_len=${max_len} -timeout=30 -rss_limit_mb=2048
          -print_final_stats=1 -artifact_prefix=artifacts/ ${options} ${inputs}
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${rc}); inputs kept in ${WORK}/artifacts")
endif()
