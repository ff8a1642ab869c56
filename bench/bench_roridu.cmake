# The Roridu over the game's classes.
target_link_libraries(bench_roridu PRIVATE tideshell)
