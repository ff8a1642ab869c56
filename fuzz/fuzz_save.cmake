# The save container and the game object's part of a save's body.
target_link_libraries(fuzz_save PRIVATE tideshell)
target_include_directories(fuzz_save PRIVATE ${PROJECT_SOURCE_DIR}/tests)
