// The in-place one-dimensional Fourier transform of n complex values (n a
// power of two): radix 2, decimation in time over bit-reversed input, on
// single-precision values with double-precision products. With `inverse`
// 0 it transforms with e^(-i...) and divides by n; otherwise with
// e^(+i...) and no scaling.
#pragma once
#include <complex>

#include "qlr_api.h"

namespace qlr {

QLR_API void ComplexFFT(std::complex<float>* values, int n, int inverse);

} // namespace qlr
