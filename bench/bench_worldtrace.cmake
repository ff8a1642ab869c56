# Bullet's dynamic AABB tree (btDbvt, Debian's libbullet-dev) is the
# comparator of the world's line traces and box queries.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
target_link_libraries(bench_worldtrace PRIVATE PkgConfig::BULLET)
