# The carrier's save block and its network update.
target_link_libraries(fuzz_carrier PRIVATE tideshell)
