# The comparison parser, used by this benchmark only.
find_package(pugixml REQUIRED)
target_link_libraries(bench_layout PRIVATE pugixml::pugixml)
