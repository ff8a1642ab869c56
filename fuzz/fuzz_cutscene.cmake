# The game's cutscenes.
target_link_libraries(fuzz_cutscene PRIVATE tideshell)
