# The carrier courses and the island hop graph; the peer's search is
# header-only.
find_package(Boost REQUIRED)
target_link_libraries(bench_courses PRIVATE tideshell Boost::headers)
