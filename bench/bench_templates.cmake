# The game's data templates, and SQLite as the comparison database.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QLR_SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
target_link_libraries(bench_templates PRIVATE tidedata PkgConfig::QLR_SQLITE3)
