# The comparison parsers, used by this benchmark only.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QLR_LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
find_package(pugixml REQUIRED)
target_link_libraries(bench_xml PRIVATE PkgConfig::QLR_LIBXML2 pugixml::pugixml)
