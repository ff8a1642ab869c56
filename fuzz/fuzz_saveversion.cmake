# The game's save versions.
target_link_libraries(fuzz_saveversion PRIVATE tideshell)
