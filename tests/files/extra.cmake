# The test-side pak writer packs entries with zlib.
find_package(ZLIB REQUIRED)
target_link_libraries(${QLR_TEST_TARGET} PRIVATE ZLIB::ZLIB)
