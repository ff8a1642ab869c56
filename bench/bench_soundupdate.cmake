# The peer updates as many sources through OpenAL Soft's loopback device.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QLR_BENCH_OPENAL REQUIRED IMPORTED_TARGET openal)
target_link_libraries(bench_soundupdate PRIVATE PkgConfig::QLR_BENCH_OPENAL)
