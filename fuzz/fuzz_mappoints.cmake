# The map points, their entity-file keys and their records.
target_link_libraries(fuzz_mappoints PRIVATE tideshell)
