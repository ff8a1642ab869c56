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

// The end of a plain decimal at p (an optional sign, digits with an optional
// fraction, or a fraction alone) that white space or the end follows, or
// null when there is none: its conversion is then the same for strtof as
// for "%f". When its digits, read as a whole number, are at most 2^24 and
// it has at most ten of them after the point, *value receives the number
// and *exact is set: both that whole number and the power of ten are
// floats without rounding, so their quotient is rounded once, to the float
// nearest the decimal, which is what strtof answers.
const char* PlainEnd(const char* p, float* value, bool* exact)
{
    static constexpr float kScanPowersOfTen[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                   1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    constexpr uint kMostExactMantissa = 1u << 24;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    bool digits = false;
    uint mantissa = 0;
    uint scale = 0;
    bool fits = true;
    auto take = [&](char c) {
        digits = true;
        if (fits) {
            mantissa = mantissa * 10u + static_cast<uint>(c - '0');
            fits = mantissa <= kMostExactMantissa;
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
    if (!digits || !(*p == 0 || IsBlank(*p)))
        return nullptr;
    *exact = fits && scale <= 10;
    if (*exact) {
        const float v = static_cast<float>(mantissa) / kScanPowersOfTen[scale];
        *value = negative ? -v : v;
    }
    return p;
}

} // namespace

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
        const char* end = PlainEnd(p, &value, &exact);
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
