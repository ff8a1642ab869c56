# Ogg fixtures are written by the Vorbis encoder library.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QLR_VORBISENC REQUIRED IMPORTED_TARGET vorbisenc)
target_link_libraries(${QLR_TEST_TARGET} PRIVATE PkgConfig::QLR_VORBISENC)
