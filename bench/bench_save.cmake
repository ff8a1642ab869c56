# The save manager and the save container of the game; cereal (header-only)
# is the peer.
target_link_libraries(bench_save PRIVATE tideshell)
