# The path search over the octile fixture maps against boost's A*; the
# graph over a map is the game's stand-in.
target_link_libraries(bench_astar PRIVATE tideshell)
target_compile_definitions(bench_astar PRIVATE QLR_NAV_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data/nav")
