# The carrier's save block and its network update.
target_link_libraries(fuzz_carrier PRIVATE tideshell)
target_include_directories(fuzz_carrier PRIVATE ${PROJECT_SOURCE_DIR}/tests)
