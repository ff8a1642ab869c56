# liberfa: the oracle the astrometry tests compare against.
find_library(QLR_ERFA_LIBRARY NAMES erfa REQUIRED)
find_path(QLR_ERFA_INCLUDE_DIR erfa.h REQUIRED)
target_include_directories(${QLR_TEST_TARGET} PRIVATE ${QLR_ERFA_INCLUDE_DIR})
target_link_libraries(${QLR_TEST_TARGET} PRIVATE ${QLR_ERFA_LIBRARY})
# FFTW: the oracle of the ocean's Fourier transforms.
find_library(QLR_FFTW_LIBRARY NAMES fftw3 REQUIRED)
find_library(QLR_FFTWF_LIBRARY NAMES fftw3f REQUIRED)
find_path(QLR_FFTW_INCLUDE_DIR fftw3.h REQUIRED)
target_include_directories(${QLR_TEST_TARGET} PRIVATE ${QLR_FFTW_INCLUDE_DIR})
target_link_libraries(${QLR_TEST_TARGET} PRIVATE ${QLR_FFTWF_LIBRARY} ${QLR_FFTW_LIBRARY})
