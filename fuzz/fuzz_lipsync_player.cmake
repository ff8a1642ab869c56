# The character animation controller and lip-sync player.
target_link_libraries(fuzz_lipsync_player PRIVATE tideshell)
