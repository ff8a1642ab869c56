# Path-mesh navigation graphs of the AI library, with the tests' model
# writer for the seeds.
target_link_libraries(fuzz_pathmesh PRIVATE tideai)
target_include_directories(fuzz_pathmesh PRIVATE ${PROJECT_SOURCE_DIR}/tests)
