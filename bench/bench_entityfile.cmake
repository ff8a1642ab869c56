# The comparison loader, used by this benchmark only: Lua 5.4 through its C
# API.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QLR_LUA REQUIRED IMPORTED_TARGET lua5.4)
target_link_libraries(bench_entityfile PRIVATE PkgConfig::QLR_LUA)
