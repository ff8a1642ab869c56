# The island AI entities, their entity-file keys and their records; the
# island AI and its tactics run in a plain world of the tests.
target_link_libraries(fuzz_islandai PRIVATE tideshell)
target_include_directories(fuzz_islandai PRIVATE ${PROJECT_SOURCE_DIR}/tests)
