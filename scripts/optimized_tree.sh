# Sourced by scripts/run.sh and scripts/test.sh: the optimised tree, which
# both build in the same folder with the same compiler and flags, so that a
# run after the tests (or tests after a run) reuses what the other built.
# The default compiler (g++ on Debian), Release optimisation at -O2 (the
# level a distribution builds its packages at; -O3 took a tenth longer to
# compile), unity batches,
# every test and benchmark program, warnings taken as errors.
optimized_tree=build/release
optimized_args=(-G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
                "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" -DCMAKE_UNITY_BUILD=ON
                -DQLR_BUILD_TESTS=ON -DQLR_BUILD_BENCH=ON -DQLR_WERROR=ON)
