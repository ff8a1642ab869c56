# The strategic map's route records.
target_link_libraries(fuzz_mapsave PRIVATE tideshell)
