#include "world/qlr_skyparamset.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"

namespace qlr {

namespace {

const char kSkyParamTruncating[] = "Sky preset param %s has incorrect number of parameters, truncating...";
const char kSkyParamNotUsing[] = "Sky preset param %s has incorrect parameters, not using";
constexpr float kSkyDegreesToRadians = 3.1415927f / 180.0f;

bool IsSkyParamSeparator(char c)
{
    return c == ' ' || c == '\t' || c == ',';
}

// The decimal exponent a number text that overflowed a double stands for,
// roughly: positive for a huge number, not above zero for a tiny one.
long RoughDecimalExponent(const char* first, const char* last)
{
    const char* p = first;
    if (p < last && (*p == '-' || *p == '+'))
        ++p;
    long digits = 0;
    bool leading = true;
    for (; p < last && *p >= '0' && *p <= '9'; ++p) {
        leading = leading && *p == '0';
        digits += !leading;
    }
    if (p < last && *p == '.') {
        ++p;
        for (; digits == 0 && p < last && *p == '0'; ++p)
            --digits;
        while (p < last && *p >= '0' && *p <= '9')
            ++p;
    }
    long exponent = 0;
    if (p < last && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p < last && *p == '-';
        if (p < last && (*p == '-' || *p == '+'))
            ++p;
        for (; p < last && *p >= '0' && *p <= '9'; ++p)
            exponent = exponent < 100000 ? exponent * 10 + (*p - '0') : exponent;
        if (negative)
            exponent = -exponent;
    }
    return digits + exponent;
}

// A plain decimal token ("-12.5", "0.25": a sign, at most 15 digits with at
// least one before an optional point and one after it) read exactly: its
// digits form an integer a double holds exactly, and one division by an
// exact power of ten rounds as a full conversion does. False for any other
// text, which takes the full conversion.
bool ScanPlainSkyNumber(const char* first, const char* last, double& value)
{
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = first;
    const bool negative = p < last && *p == '-';
    p += negative;
    uint64 mantissa = 0;
    uint digits = 0, fraction = 0;
    for (; p < last && *p >= '0' && *p <= '9'; ++p, ++digits)
        mantissa = mantissa * 10 + static_cast<uint64>(*p - '0');
    if (digits == 0)
        return false;
    if (p < last && *p == '.') {
        ++p;
        for (; p < last && *p >= '0' && *p <= '9'; ++p, ++digits, ++fraction)
            mantissa = mantissa * 10 + static_cast<uint64>(*p - '0');
        if (fraction == 0)
            return false;
    }
    if (p != last || digits > 15)
        return false;
    const double number = static_cast<double>(mantissa) / kPowersOfTen[fraction];
    value = negative ? -number : number;
    return true;
}

// Reads the number that the first characters of [first, last) form; false
// (value 0) when they form none. A number past the range of a double reads
// as +-infinity, one below its smallest as 0.
bool ScanSkyNumber(const char* first, const char* last, double& value)
{
    value = 0.0;
    if (first < last && *first == '+') {
        ++first;
        if (first < last && *first == '-')
            return false;
    }
    if (ScanPlainSkyNumber(first, last, value))
        return true;
    const std::from_chars_result r = std::from_chars(first, last, value, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) {
        value = 0.0;
        return false;
    }
    if (r.ec == std::errc::result_out_of_range)
        value = RoughDecimalExponent(first, r.ptr) <= 0 ? 0.0 : (*first == '-' ? -HUGE_VAL : HUGE_VAL);
    return true;
}

} // namespace

uint ParseSkyParamNumbers(const char* text, float* numbers, bool* notFinite)
{
    if (notFinite)
        *notFinite = false;
    if (!text)
        return 0;
    uint count = 0;
    const char* p = text;
    while (count < kMaxSkyParamNumbers) {
        while (IsSkyParamSeparator(*p))
            ++p;
        if (!*p)
            break;
        const char* start = p;
        while (*p && !IsSkyParamSeparator(*p))
            ++p;
        // A long token is read from its first characters only.
        const char* end = p - start > static_cast<long>(kMaxSkyParamToken) ? start + kMaxSkyParamToken : p;
        double number = 0.0;
        ScanSkyNumber(start, end, number);
        const float value = static_cast<float>(number);
        if (!std::isfinite(value) && notFinite)
            *notFinite = true;
        numbers[count++] = value;
    }
    return count;
}

bool ReadSkyNumber(const char* text, float& value)
{
    if (!text)
        return false;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v')
        ++text;
    double number = 0.0;
    if (!ScanSkyNumber(text, text + std::strlen(text), number))
        return false;
    const float read = static_cast<float>(number);
    if (!std::isfinite(read))
        return false;
    value = read;
    return true;
}

void ForEachSkyParamAttribute(const TiXmlElement* element, const SkyParamInfo* params, uint count,
                              SkyParamReader read, void* context)
{
    if (!element)
        return;
    uint64 seen = 0;
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        const char* name = a->Name();
        if (!name || !*name)
            continue;
        for (uint n = 0; n < count && n < 64; ++n) {
            if (params[n].key[0] != name[0] || std::strcmp(params[n].key, name) != 0)
                continue;
            if (!(seen & (uint64(1) << n))) {
                seen |= uint64(1) << n;
                read(context, n, a->Value());
            }
            break;
        }
    }
}

void ReadSkyParamCurve(const TiXmlElement* element, const char* key, SkyCurveFloat& curve, const StatVar& range,
                       bool degrees)
{
    const CStr text = element ? element->Attribute(key, static_cast<const char*>(nullptr)) : CStr();
    ReadSkyParamText(text.cstr(), key, curve, range, degrees);
}

void ReadSkyColorCurve(const TiXmlElement* element, const char* key, SkyCurveColor& curve)
{
    const CStr text = element ? element->Attribute(key, static_cast<const char*>(nullptr)) : CStr();
    ReadSkyColorText(text.cstr(), key, curve);
}

void ReadSkyParamText(const char* text, const char* key, SkyCurveFloat& curve, const StatVar& range, bool degrees)
{
    if (!text || !*text)
        return;
    float v[kMaxSkyParamNumbers];
    bool notFinite = false;
    uint n = ParseSkyParamNumbers(text, v, &notFinite);
    if (n == 0)
        return;
    if (notFinite) {
        LogSeamF(0, kSkyParamNotUsing, key);
        return;
    }
    if (n == 1) {
        float value = v[0];
        if (degrees)
            value *= kSkyDegreesToRadians;
        curve.Clear();
        curve.Insert(0.0f, (value - range.min) / range.range);
        return;
    }
    if (n % 2) {
        LogSeamF(0, kSkyParamTruncating, key);
        --n;
    }
    const uint pairs = n / 2;
    if (v[0] < 0.0f || v[2 * (pairs - 1)] > 1.0f) {
        LogSeamF(0, kSkyParamNotUsing, key);
        return;
    }
    curve.Clear();
    curve.Reserve(pairs + 2); // the keys and the two that may close the day
    for (uint i = 0; i < pairs; ++i) {
        // A time that does not follow the one written before it is skipped.
        if (i > 0 && !(v[2 * i] > v[2 * (i - 1)]))
            continue;
        curve.Insert(v[2 * i], v[2 * i + 1]);
    }
    if (curve.GetNumKeys() > 1)
        curve.CloseDay();
}

void ReadSkyColorText(const char* text, const char* key, SkyCurveColor& curve)
{
    if (!text || !*text)
        return;
    float v[kMaxSkyParamNumbers];
    bool notFinite = false;
    uint n = ParseSkyParamNumbers(text, v, &notFinite);
    if (n < 3)
        return;
    if (notFinite) {
        LogSeamF(0, kSkyParamNotUsing, key);
        return;
    }
    if (n == 3) {
        curve.Clear();
        curve.Insert(0.0f, FColor{v[0], v[1], v[2], 0.0f});
        return;
    }
    if (v[0] < 0.0f) {
        LogSeamF(0, kSkyParamNotUsing, key);
        return;
    }
    if (n % 4) {
        LogSeamF(0, kSkyParamTruncating, key);
        n -= n % 4;
    }
    const uint groups = n / 4;
    if (v[4 * (groups - 1)] > 1.0f) {
        LogSeamF(0, kSkyParamNotUsing, key);
        return;
    }
    curve.Clear();
    curve.Reserve(groups + 2);
    for (uint i = 0; i < groups; ++i)
        curve.Insert(v[4 * i], FColor{v[4 * i + 1], v[4 * i + 2], v[4 * i + 3], 0.0f});
    curve.CloseDay();
}

} // namespace qlr
