# Bullet's dynamic-tree broadphase (Debian's libbullet-dev) is the
# comparator of the partitioned world's linking.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
target_link_libraries(bench_bspworld PRIVATE PkgConfig::BULLET)
