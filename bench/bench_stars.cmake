# liberfa (Debian's liberfa-dev) is the peer of the star field bench.
find_library(QLR_ERFA_LIBRARY NAMES erfa REQUIRED)
find_path(QLR_ERFA_INCLUDE_DIR erfa.h REQUIRED)
target_include_directories(bench_stars PRIVATE ${QLR_ERFA_INCLUDE_DIR})
target_link_libraries(bench_stars PRIVATE ${QLR_ERFA_LIBRARY})
