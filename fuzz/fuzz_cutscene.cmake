# The game's cutscenes.
target_link_libraries(fuzz_cutscene PRIVATE tideshell)
target_include_directories(fuzz_cutscene PRIVATE ${PROJECT_SOURCE_DIR}/tests)
