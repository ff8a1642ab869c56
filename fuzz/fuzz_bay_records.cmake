# The bays and their owners' records; the store the bays are rebuilt from is
# written with the tests' template rows.
target_link_libraries(fuzz_bay_records PRIVATE tideshell)
target_include_directories(fuzz_bay_records PRIVATE ${PROJECT_SOURCE_DIR}/tests)
