# The controls module's settings read.
target_link_libraries(fuzz_controls PRIVATE tideshell)
