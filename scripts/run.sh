#!/usr/bin/env bash
# Builds everything with optimisation and runs the main job. The game program
# does not exist yet, so the main job is the allocator benchmark, then a
# headless engine run through CreateWinEngine that mounts data/, loads
# data/scripts/main.c and runs its start and per-frame functions.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQLR_BUILD_TESTS=ON -DQLR_BUILD_BENCH=ON >/dev/null
cmake --build build/release -j "$jobs"

./build/release/bin/bench_allocator --benchmark_min_time=0.2
./build/release/bin/qlr_headless "$PWD/data"
