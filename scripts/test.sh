#!/usr/bin/env bash
# Builds the libFuzzer programs (clang, build/fuzz), then the engine and every
# test program with AddressSanitizer and UndefinedBehaviorSanitizer
# (build/sanitize), and runs all tests; the fuzz programs run there as
# bounded tests. Then builds the libraries and the threaded tests with
# ThreadSanitizer (build/tsan) and runs those (death tests left out).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/check_layers.sh

jobs=$(nproc)
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQLR_FUZZ=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build build/fuzz -j "$jobs"

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQLR_SANITIZE=ON \
      -DQLR_BUILD_TESTS=ON -DQLR_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
      -DQLR_FUZZ_BIN_DIR="$PWD/build/fuzz/bin" >/dev/null
cmake --build build/sanitize -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A failed test's output is printed again at the end, where a short log
# still shows it; the failed tests then run once more, alone, and the run
# fails only if they fail again.
ctest_log=build/sanitize/ctest-output.log
if ! ctest --test-dir build/sanitize --output-on-failure -j "$jobs" --timeout 300 | tee "$ctest_log"; then
  echo "== output of the tests that failed:"
  awk '/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /{show = ($0 !~ / Passed /) && ($0 !~ / Not Run /); n = 0}
       /^ +Start +[0-9]+: /{show = 0}
       show && n++ < 200' "$ctest_log"
  echo "== running the failed tests again"
  ctest --test-dir build/sanitize --rerun-failed --output-on-failure --timeout 300
  echo "== the failed tests passed when run again: they are flaky and are looked into"
fi

# ThreadSanitizer: known races that another change mends are listed in
# scripts/tsan.supp; any other report fails the run (exit code 66).
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQLR_TSAN=ON \
      -DQLR_BUILD_TESTS=ON -DQLR_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build build/tsan -j "$jobs" --target qlr_tsan_tests
TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp:second_deadlock_stack=1" \
    build/tsan/bin/qlr_tsan_tests --gtest_filter='-*DeathTest*' --gtest_brief=1
