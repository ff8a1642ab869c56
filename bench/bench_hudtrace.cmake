# The aim's traces over the game's session trace against plain Bullet.
target_link_libraries(bench_hudtrace PRIVATE tideshell)
