# The island memory of the game's entities.
target_link_libraries(fuzz_island_memory PRIVATE tideshell)
