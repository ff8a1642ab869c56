# FFTW (Debian's libfftw3-dev), single precision, is the peer of the ocean's
# one-dimensional transform.
find_library(QLR_FFTWF_LIBRARY NAMES fftw3f REQUIRED)
find_path(QLR_FFTW_INCLUDE_DIR fftw3.h REQUIRED)
target_include_directories(bench_oceanfft PRIVATE ${QLR_FFTW_INCLUDE_DIR})
target_link_libraries(bench_oceanfft PRIVATE ${QLR_FFTWF_LIBRARY})
