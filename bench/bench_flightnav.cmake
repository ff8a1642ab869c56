# The navigation shape registry's segment casts over height grids against
# Bullet's height field (the engine links Bullet).
target_link_libraries(bench_flightnav PRIVATE tideai)
