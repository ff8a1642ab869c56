# The lip-sync player on a face of the game's root entity class.
target_link_libraries(bench_phonememap PRIVATE tideshell)
