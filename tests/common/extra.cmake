# zlib's crc32 cross-checks the engine's CRC-32.
find_package(ZLIB REQUIRED)
target_link_libraries(${QLR_TEST_TARGET} PRIVATE ZLIB::ZLIB)
