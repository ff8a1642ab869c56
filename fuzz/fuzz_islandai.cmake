# The island AI's entities and their entity-file keys, in a plain world of
# the tests with the AI scripts' tactic classes.
target_link_libraries(fuzz_islandai PRIVATE tideshell)
target_include_directories(fuzz_islandai PRIVATE ${PROJECT_SOURCE_DIR}/tests)
