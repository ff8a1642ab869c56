# The cameras' save records.
target_link_libraries(fuzz_camerasave PRIVATE tideshell)
