# The benchmark builds its archive with the test-side writer and compares
# against zlib's own uncompress.
find_package(ZLIB REQUIRED)
target_link_libraries(bench_pak PRIVATE ZLIB::ZLIB)
