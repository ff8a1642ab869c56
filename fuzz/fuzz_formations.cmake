# The formations' reader and assignment, of the AI library.
target_link_libraries(fuzz_formations PRIVATE tideai)
