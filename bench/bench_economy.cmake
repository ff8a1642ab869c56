# The storages and the production over an item table; the peer's sorted
# map is header-only (libboost-dev).
find_package(Boost REQUIRED)
target_link_libraries(bench_economy PRIVATE tideshell Boost::headers)
target_include_directories(bench_economy PRIVATE ${PROJECT_SOURCE_DIR}/tests)
