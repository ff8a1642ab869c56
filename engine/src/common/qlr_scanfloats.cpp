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
// for "%f".
const char* PlainEnd(const char* p)
{
    if (*p == '+' || *p == '-')
        ++p;
    bool digits = false;
    while (IsDigit(*p)) {
        ++p;
        digits = true;
    }
    if (*p == '.') {
        ++p;
        while (IsDigit(*p)) {
            ++p;
            digits = true;
        }
    }
    return digits && (*p == 0 || IsBlank(*p)) ? p : nullptr;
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
        const char* end = PlainEnd(p);
        if (!end) {
            plain = false;
            break;
        }
        values[read++] = std::strtof(p, nullptr);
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
