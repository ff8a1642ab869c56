# Ogg fixtures are written by the Vorbis encoder library, over Debian's
# shared libvorbis and libogg (the engine keeps its own copy inside).
find_package(PkgConfig REQUIRED)
pkg_check_modules(QLR_VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
target_link_libraries(${QLR_TEST_TARGET} PRIVATE PkgConfig::QLR_VORBISENC)
