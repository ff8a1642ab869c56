# The game's settings reads.
target_link_libraries(fuzz_gamesettings PRIVATE tideshell)
