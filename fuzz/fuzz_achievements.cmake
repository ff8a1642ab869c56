# The achievements' files.
target_link_libraries(fuzz_achievements PRIVATE tideshell)
