#include "environment/qlr_halffloat.h"

#include <cstring>

namespace qlr {

uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const int exponent = int((bits >> 23) & 0xFF) - 112;
    uint32_t mantissa = bits & 0x7FFFFFu;
    if (exponent <= 0) {
        if (exponent < -10)
            return 0;
        mantissa |= 0x800000u;
        return uint16_t(sign | ((mantissa >> (1 - exponent)) >> 13));
    }
    if (exponent == 143) {
        if (!mantissa)
            return uint16_t(sign | 0x7C00u);
        mantissa >>= 13;
        return uint16_t(sign | 0x7C00u | mantissa | (mantissa == 0 ? 1u : 0u));
    }
    if (exponent > 30)
        return uint16_t(sign | 0x7C00u);
    return uint16_t(sign | uint32_t(exponent) << 10 | (mantissa >> 13));
}

} // namespace qlr
