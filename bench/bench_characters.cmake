# Characters against plain Bullet capsules: the game's character class.
target_link_libraries(bench_characters PRIVATE tideshell)
