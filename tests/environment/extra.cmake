# liberfa: the oracle the astrometry tests compare against.
find_library(QLR_ERFA_LIBRARY NAMES erfa REQUIRED)
find_path(QLR_ERFA_INCLUDE_DIR erfa.h REQUIRED)
target_include_directories(${QLR_TEST_TARGET} PRIVATE ${QLR_ERFA_INCLUDE_DIR})
target_link_libraries(${QLR_TEST_TARGET} PRIVATE ${QLR_ERFA_LIBRARY})
