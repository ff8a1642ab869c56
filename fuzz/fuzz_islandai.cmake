# The island AI entities, their entity-file keys and their records.
target_link_libraries(fuzz_islandai PRIVATE tideshell)
