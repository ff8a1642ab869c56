# The test-side pak writer packs entries with zlib.
find_package(ZLIB REQUIRED)
target_link_libraries(${QLR_TEST_TARGET} PRIVATE ZLIB::ZLIB)
# The page-cache tests hold and release pages: they see the cache page's
# definition inside the library.
target_include_directories(${QLR_TEST_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/engine/src/files)
