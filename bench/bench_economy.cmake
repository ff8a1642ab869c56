# The storages and the production over an item table, and the island network
# analysis; the peers (a sorted map, a graph's breadth-first search) are
# header-only (libboost-dev, libboost-graph-dev).
find_package(Boost REQUIRED)
target_link_libraries(bench_economy PRIVATE tideshell Boost::headers)
target_include_directories(bench_economy PRIVATE ${PROJECT_SOURCE_DIR}/tests)
