# The item's and the weapon's save records; the store the items take their
# rows from is written with the tests' template rows, and the impact
# manager's records are built from it.
target_link_libraries(fuzz_item_save PRIVATE tideshell)
target_include_directories(fuzz_item_save PRIVATE ${PROJECT_SOURCE_DIR}/tests)
