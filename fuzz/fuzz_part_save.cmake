# The part base's save record; the store the parts take their rows from is
# written with the tests' template rows, and the parts' bodies come from the
# tests' recording physics world.
target_link_libraries(fuzz_part_save PRIVATE tideshell)
target_include_directories(fuzz_part_save PRIVATE ${PROJECT_SOURCE_DIR}/tests)
