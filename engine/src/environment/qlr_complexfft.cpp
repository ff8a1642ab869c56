#include "environment/qlr_complexfft.h"

#include <cmath>
#include <utility>

namespace qlr {

void ComplexFFT(std::complex<float>* values, int n, int inverse)
{
    if (!values || n < 2 || (n & (n - 1)))
        return;
    int stages = 0;
    for (int k = n; k > 1; k >>= 1)
        ++stages;

    int j = 0;
    for (int i = 0; i < n - 1; ++i) {
        if (i < j)
            std::swap(values[i], values[j]);
        int k = n / 2;
        while (k <= j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }

    double c1 = -1.0, c2 = 0.0;
    int l2 = 1;
    for (int stage = 0; stage < stages; ++stage) {
        const int l1 = l2;
        l2 <<= 1;
        double u1 = 1.0, u2 = 0.0;
        for (int k = 0; k < l1; ++k) {
            for (int i = k; i < n; i += l2) {
                std::complex<float>& upper = values[i];
                std::complex<float>& lower = values[i + l1];
                const double t1 = u1 * lower.real() - u2 * lower.imag();
                const double t2 = u1 * lower.imag() + u2 * lower.real();
                lower = {float(upper.real() - t1), float(upper.imag() - t2)};
                upper = {float(upper.real() + t1), float(upper.imag() + t2)};
            }
            const double z = u1 * c1 - u2 * c2;
            u2 = u1 * c2 + u2 * c1;
            u1 = z;
        }
        c2 = std::sqrt((1.0 - c1) / 2.0);
        if (inverse == 0)
            c2 = -c2;
        c1 = std::sqrt((1.0 + c1) / 2.0);
    }

    if (inverse == 0)
        for (int i = 0; i < n; ++i)
            values[i] = {float(values[i].real() / double(n)), float(values[i].imag() / double(n))};
}

} // namespace qlr
