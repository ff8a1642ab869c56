#!/usr/bin/env bash
# The test command. Three trees, all unity builds:
#  - build/clang-sanitize: the libraries with AddressSanitizer,
#    UndefinedBehaviorSanitizer and the fuzzer's coverage instrumentation,
#    every test program and every libFuzzer program linked against them;
#    ctest runs all tests and replays each fuzz program for a bounded number
#    of inputs, under the leak check and with stack-use-after-return found.
#  - build/release: the optimised clang tree that scripts/run.sh builds
#    (scripts/optimized_tree.sh), with every test program; ctest runs them.
#  - build/clang-tsan: the libraries and the threaded tests with
#    ThreadSanitizer; ctest runs them (death tests left out). On fewer than
#    four jobs only when QLR_TEST_THREADS=1 asks for it.
# Every tree takes compiler warnings as errors.
# Any failing test fails the command: nothing runs a second time. Each
# phase's wall-clock and CPU time (user + system of every process it ran) is
# printed when it ends, and the whole table with the total at the end.
# QLR_TEST_JOBS sets the number of parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${QLR_TEST_JOBS:-$(nproc)}
ticks=$(getconf CLK_TCK)

names=() walls=() cpus=() results=()

# CPU seconds (in clock ticks) of the finished children of this shell.
children_cpu() {
  local fields
  # After the command name: the state is the first field, cutime the 14th
  # and cstime the 15th.
  read -ra fields < <(sed 's/.*) //' /proc/$$/stat)
  echo $(( fields[13] + fields[14] ))
}

phase() { # phase <name> <command> [args...]
  local name=$1 start cpu status=0
  shift
  echo "== $name"
  start=$EPOCHREALTIME
  cpu=$(children_cpu)
  "$@" || status=$?
  names+=("$name")
  walls+=("$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')")
  cpus+=("$(awk -v c="$(( $(children_cpu) - cpu ))" -v t="$ticks" 'BEGIN { printf "%.1f", c / t }')")
  results+=("$([[ $status == 0 ]] && echo ok || echo "FAILED ($status)")")
  echo "== $name: ${walls[-1]} s wall, ${cpus[-1]} s CPU, ${results[-1]}"
  return "$status"
}

summary() {
  local status=$? i wall=0 cpu=0
  (( ${#names[@]} )) || return 0
  echo
  printf '%-32s %10s %10s  %s\n' phase "wall (s)" "CPU (s)" result
  for i in "${!names[@]}"; do
    printf '%-32s %10s %10s  %s\n' "${names[$i]}" "${walls[$i]}" "${cpus[$i]}" "${results[$i]}"
    wall=$(awk -v a="$wall" -v b="${walls[$i]}" 'BEGIN { print a + b }')
    cpu=$(awk -v a="$cpu" -v b="${cpus[$i]}" 'BEGIN { print a + b }')
  done
  printf '%-32s %10.1f %10.1f  %s\n' total "$wall" "$cpu" "$([[ $status == 0 ]] && echo passed || echo FAILED)"
  printf '(%s jobs; %.1f wall minutes, %.1f CPU minutes)\n' "$jobs" "$(awk -v w="$wall" 'BEGIN { print w / 60 }')" \
         "$(awk -v c="$cpu" 'BEGIN { print c / 60 }')"
}
trap summary EXIT

quiet() { "$@" >/dev/null; }

# Runs ctest over a tree; a failed test's output is printed again at the end,
# where a short log still shows it.
run_tests() { # run_tests <tree> [ctest args...]
  local tree=$1 log status=0
  shift
  log=$tree/ctest-output.log
  ctest --test-dir "$tree" --output-on-failure --no-tests=error -j "$jobs" "$@" 2>&1 | tee "$log" || status=$?
  if (( status )); then
    echo "== output of the tests that failed:"
    awk '/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /{show = ($0 !~ / Passed /) && ($0 !~ / Not Run /); n = 0}
         /^ +Start +[0-9]+: /{show = 0}
         show && n++ < 200' "$log"
  fi
  return "$status"
}

clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug
       -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_UNITY_BUILD=ON -DQLR_BUILD_TESTS=ON -DQLR_BUILD_BENCH=OFF
       -DQLR_WERROR=ON)
source scripts/optimized_tree.sh

phase "dependencies" bash scripts/deps.sh

# The two build trees take about 4 GB; a disk that cannot hold them fails
# the build with the compiler's "No space left on device" far from here, so
# the free space is printed first, with a warning when it is short.
free_kb=$(df -Pk . | awk 'NR == 2 { print $4 }')
printf '== free disk space for the build trees: %.1f GB\n' "$(awk -v k="$free_kb" 'BEGIN { print k / 1048576 }')"
if (( free_kb < 5 * 1048576 )); then
  echo "== warning: less than 5 GB free; the build may run out of disk space" >&2
fi

phase "layer check" bash scripts/check_layers.sh

phase "configure (sanitizers, fuzzers)" \
  quiet cmake -S . -B build/clang-sanitize -G Ninja "${clang[@]}" -DQLR_SANITIZE=ON -DQLR_FUZZ=ON
phase "build (sanitizers, fuzzers)" cmake --build build/clang-sanitize -j "$jobs"

# intercept_tls_get_addr=0: the thread-local blocks of libraries loaded at
# run time (only the Firebird client's) are not followed by the leak check;
# the bookkeeping behind that misreads the client's blocks and crashes the
# check. The thread-local data of the programs and their libraries is still
# scanned.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# What outside libraries leave at their exit, named by their own frames.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
phase "tests and fuzz replays" run_tests build/clang-sanitize --timeout 300

# The optimised tree that scripts/run.sh builds and runs, with every test
# program: a freed block comes back at once here (no quarantine), and the
# optimiser acts on undefined behaviour that the sanitizer tree's -O1 leaves
# alone. The sanitizers' options mean nothing to its programs.
phase "configure (optimized)" quiet cmake -S . -B "$optimized_tree" "${optimized_args[@]}"
phase "build (optimized)" cmake --build "$optimized_tree" -j "$jobs"
phase "tests (optimized)" run_tests "$optimized_tree" --timeout 300 -LE bench_smoke
# Every benchmark program once, briefly: one that crashes, refuses or no
# longer builds fails the command; no timing is checked.
phase "benchmark smoke runs" run_tests "$optimized_tree" --timeout 300 -L bench_smoke

# The threads tree is a third build of the engine: on fewer than four jobs
# it would take the command past its time on two cores, so there it is left
# out unless QLR_TEST_THREADS=1 asks for it (QLR_TEST_THREADS=0 leaves it
# out anywhere).
threads=${QLR_TEST_THREADS:-$(( jobs >= 4 ))}
if [[ $threads == 1 ]]; then
  phase "configure (threads)" quiet cmake -S . -B build/clang-tsan -G Ninja "${clang[@]}" -DQLR_TSAN=ON
  phase "build (threads)" cmake --build build/clang-tsan -j "$jobs" --target qlr_tsan_tests
  # Known races that another change mends are listed in scripts/tsan.supp;
  # any other report fails the run (exit code 66).
  export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp:second_deadlock_stack=1"
  phase "threaded tests" run_tests build/clang-tsan --timeout 600
else
  echo "== threads tree left out on $jobs jobs (QLR_TEST_THREADS=1 builds and runs it)"
fi
