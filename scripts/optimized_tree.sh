# Sourced by scripts/run.sh and scripts/test.sh: the optimised tree, which
# both build in the same folder with the same compiler and flags, so that a
# run after the tests (or tests after a run) reuses what the other built.
# clang, as the sanitizer trees: at Release optimisation it builds the engine,
# the game and the benchmarks in half the time g++ takes, which keeps the
# test command inside its budget on two cores. Release optimisation, unity
# batches, every test and benchmark program, warnings taken as errors.
optimized_tree=build/release
optimized_args=(-G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release
                -DCMAKE_UNITY_BUILD=ON -DQLR_BUILD_TESTS=ON -DQLR_BUILD_BENCH=ON -DQLR_WERROR=ON)
