# The islands' strategic data file reader.
target_link_libraries(fuzz_islanddata PRIVATE tideshell)
