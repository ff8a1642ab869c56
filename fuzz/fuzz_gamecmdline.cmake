# The game's start-up parameters.
target_link_libraries(fuzz_gamecmdline PRIVATE tideshell)
