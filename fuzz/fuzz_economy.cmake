# The storages and the production: their records and the scripts' calls.
target_link_libraries(fuzz_economy PRIVATE tideshell)
target_include_directories(fuzz_economy PRIVATE ${PROJECT_SOURCE_DIR}/tests)
