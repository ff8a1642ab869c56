# The graph registry's navigation graph files, with the tests' file writer
# for the seeds.
target_link_libraries(fuzz_navspace PRIVATE tideai)
target_include_directories(fuzz_navspace PRIVATE ${PROJECT_SOURCE_DIR}/tests)
