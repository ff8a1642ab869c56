#include "common/qlr_scanfloats.h"

#include <cstdio>
#include <cstdlib>

namespace qlr {

namespace {

// The white space a "%f" conversion skips (isspace in the C locale).
bool IsBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The plain decimal of ReadPlainDecimal in the width of T, whose whole
// numbers are exact up to `most` and whose powers of ten are exact up to
// tens[places].
template <class T, uint64 Most, uint Places>
const char* ReadPlainIn(const char* p, T* value, bool* exact, const T (&tens)[Places + 1])
{
    *exact = false;
    if (!p)
        return nullptr;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    bool digits = false;
    uint64 mantissa = 0;
    uint scale = 0;
    bool fits = true;
    auto take = [&](char c) {
        digits = true;
        if (fits) {
            mantissa = mantissa * 10u + static_cast<uint64>(c - '0');
            fits = mantissa <= Most;
        }
    };
    while (IsDigit(*p))
        take(*p++);
    if (*p == '.') {
        ++p;
        for (; IsDigit(*p); ++p) {
            take(*p);
            ++scale;
        }
    }
    if (!digits)
        return nullptr;
    if (fits && scale <= Places) {
        const T v = static_cast<T>(mantissa) / tens[scale];
        *value = negative ? -v : v;
        *exact = true;
    }
    return p;
}

constexpr float kFloatTens[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr double kDoubleTens[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

} // namespace

const char* ReadPlainDecimal(const char* text, float* value, bool* exact)
{
    return ReadPlainIn<float, (1ull << 24), 10>(text, value, exact, kFloatTens);
}

const char* ReadPlainDecimal(const char* text, double* value, bool* exact)
{
    return ReadPlainIn<double, (1ull << 53), 22>(text, value, exact, kDoubleTens);
}

uint ScanFloats(const char* text, float* out, uint count)
{
    constexpr uint kMost = 16;
    if (!text || count == 0)
        return 0;
    if (count > kMost)
        count = kMost;
    float values[kMost];
    uint read = 0;
    const char* p = text;
    bool plain = true;
    while (plain && read < count) {
        while (IsBlank(*p))
            ++p;
        if (!*p)
            break;
        float value = 0.0f;
        bool exact = false;
        // A plain decimal that white space or the end follows converts the
        // same for strtof as for "%f".
        const char* end = ReadPlainDecimal(p, &value, &exact);
        if (end && !(*end == 0 || IsBlank(*end)))
            end = nullptr;
        if (!end) {
            plain = false;
            break;
        }
        values[read++] = exact ? value : std::strtof(p, nullptr);
        p = end;
    }
    if (plain) {
        for (uint i = 0; i < read; ++i)
            out[i] = values[i];
        return read;
    }
    // sscanf itself with count conversions: the format's first count.
    static const char kFormat[] = "%f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f";
    char format[sizeof kFormat];
    const uint length = 3 * count - 1;
    for (uint i = 0; i < length; ++i)
        format[i] = kFormat[i];
    format[length] = 0;
    float* v = values;
    const int stored = std::sscanf(text, format, v, v + 1, v + 2, v + 3, v + 4, v + 5, v + 6, v + 7, v + 8, v + 9,
                                   v + 10, v + 11, v + 12, v + 13, v + 14, v + 15);
    read = stored > 0 ? static_cast<uint>(stored) : 0;
    for (uint i = 0; i < read; ++i)
        out[i] = values[i];
    return read;
}

} // namespace qlr
