# Bullet's dynamic AABB tree (btDbvt, Debian's libbullet-dev) is the
# comparator of the world's visible set: frustum and occluder culling of the
# same boxes.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
target_link_libraries(bench_worldculling PRIVATE PkgConfig::BULLET)
