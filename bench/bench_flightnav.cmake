# The flight navigation's queries against plain Bullet: the AI library with
# the stand-ins the game's set-up chooses.
target_link_libraries(bench_flightnav PRIVATE tideshell)
