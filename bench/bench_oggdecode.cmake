# The Ogg file is written by the Vorbis encoder; the peer decodes with
# libvorbisfile.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QLR_BENCH_VORBIS REQUIRED IMPORTED_TARGET vorbisenc vorbisfile vorbis ogg)
target_link_libraries(bench_oggdecode PRIVATE PkgConfig::QLR_BENCH_VORBIS)
