# libxml2 (Debian's libxml2-dev) is the peer of the sky preset loading; the
# repository's data folder holds the file both sides read.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QLR_SKY_LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
target_link_libraries(bench_skyxml PRIVATE PkgConfig::QLR_SKY_LIBXML2)
target_compile_definitions(bench_skyxml PRIVATE QLR_GAME_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
