# The navigation graph files of the AI library, with the tests' sample
# writer for the seeds.
target_link_libraries(fuzz_navgraph PRIVATE tideai)
target_include_directories(fuzz_navgraph PRIVATE ${PROJECT_SOURCE_DIR}/tests)
