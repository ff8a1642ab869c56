# Sourced by scripts/run.sh and scripts/test.sh: the optimised tree, which
# both build in the same folder with the same compiler and flags, so that a
# run after the tests (or tests after a run) reuses what the other built.
# The default compiler (g++ on Debian), Release optimisation, unity batches,
# every test and benchmark program, warnings taken as errors.
optimized_tree=build/release
optimized_args=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON
                -DQLR_BUILD_TESTS=ON -DQLR_BUILD_BENCH=ON -DQLR_WERROR=ON)
