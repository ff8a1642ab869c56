# The script bridge over the game's bound classes, against Lua 5.4 calling
# the same C++ operations through its C API.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QLR_LUA REQUIRED IMPORTED_TARGET lua5.4)
target_link_libraries(bench_bridge PRIVATE tideshell PkgConfig::QLR_LUA)
target_compile_definitions(bench_bridge PRIVATE QLR_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
