# The input script reader of the game's headless runs.
target_link_libraries(fuzz_inputscript PRIVATE tideshell)
