# The strategic map's Voronoi generator over point sets.
target_link_libraries(fuzz_voronoi PRIVATE tideshell)
