# The game's cutscenes, and the comparison parser.
find_package(pugixml REQUIRED)
target_link_libraries(bench_cutscene PRIVATE tideshell pugixml::pugixml)
