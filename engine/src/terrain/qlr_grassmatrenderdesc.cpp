#include "terrain/qlr_grassmatrenderdesc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "terrain/qlr_grassmaterialclass.h"

namespace qlr {

namespace {

const char* const CANT_PARSE = "GrassMatRenderDesc::ParseGrassMaterial -> can't parse distribution values";
const char* const INVALID = "GrassMatRenderDesc::ParseGrassMaterial -> invalid distribution values, using default";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Walks the text's tokens: runs of characters that `inToken` accepts,
// anything else separating them. A separator with nothing before it is
// skipped; the end of the text closes a token, an empty one too. Each
// token reaches `take` with its first MAX_TOKEN characters and whether it
// was longer.
template <class InToken, class Take> void Tokens(const char* text, InToken inToken, Take take)
{
    char token[GrassMatRenderDesc::MAX_TOKEN + 1];
    uint length = 0;
    bool cut = false;
    for (const char* p = text;; ++p) {
        const char c = *p;
        if (c != '\0' && inToken(c)) {
            if (length < GrassMatRenderDesc::MAX_TOKEN)
                token[length++] = c;
            else
                cut = true;
            continue;
        }
        if (length > 0 || c == '\0') {
            token[length] = '\0';
            take(token, length, cut);
            length = 0;
            cut = false;
        }
        if (c == '\0')
            return;
    }
}

// The value of a run of decimal digits; false past 999999 (or for none).
bool ReadAmount(const char* digits, uint length, uint& value)
{
    if (length == 0)
        return false;
    uint64_t v = 0;
    for (uint i = 0; i < length; ++i) {
        v = v * 10 + static_cast<uint>(digits[i] - '0');
        if (v > 999999)
            return false;
    }
    if (v < 1)
        return false;
    value = static_cast<uint>(v);
    return true;
}

bool Differs(float a, float b, float tolerance)
{
    return std::fabs(a - b) > tolerance;
}

} // namespace

void GrassMatRenderDesc::ParseDistribution(const char* text, Array<uint>& out)
{
    out.Clear();
    if (text) {
        uint64_t sum = 0;
        Tokens(text, IsDigit, [&](const char* token, uint length, bool cut) {
            uint value = 0;
            if (!cut && length == 1 && token[0] == '0') {
                out.Insert(0u);
            } else if (!cut && ReadAmount(token, length, value)) {
                out.Insert(value);
                sum += value;
            } else {
                LogSeamF(0, "%s", CANT_PARSE);
            }
        });
        if (out.Count() == 0 || sum == 0) {
            LogSeamF(0, "%s", INVALID);
            out.Clear();
        }
    }
    if (out.Count() == 0)
        out.Insert(DEFAULT_AMOUNT);
}

void GrassMatRenderDesc::ParseScaleDistribution(const char* text, Array<float>& out)
{
    out.Clear();
    if (!text)
        return;
    Tokens(
        text, [](char c) { return IsDigit(c) || c == '.'; },
        [&](const char* token, uint length, bool cut) {
            if (!cut && length == 1 && token[0] == '0') {
                out.Insert(0.0f);
                return;
            }
            // A token cut short is read by its prefix, and said once.
            char* end = nullptr;
            const float value = length ? std::strtof(token, &end) : 0.0f;
            const bool read = length && end != token;
            if (read && value > 0.0f && value < 1000000.0f)
                out.Insert(value);
            if (!read || cut || !(value > 0.0f && value < 1000000.0f))
                LogSeamF(0, "%s", CANT_PARSE);
        });
}

void GrassMatRenderDesc::ParseGrassMaterial(GrassMatRenderDesc& desc, const Material* material)
{
    using C = GrassMaterialClass;
    const auto integer = [&](uint index) { return material->GetInteger(index); };
    const auto scalar = [&](uint index) { return material->GetScalar(index); };
    desc.plants = integer(C::MV_PLANTS_PM);
    desc.blades = integer(C::MV_BLADES_COUNT);
    // An unchecked blade count may not overflow (finalising holds it to
    // 1 ... 10).
    desc.verticesPerPlant =
        static_cast<int>(std::clamp<int64_t>(int64_t(desc.blades) * 4, INT32_MIN, INT32_MAX));
    const float height = static_cast<float>(integer(C::MV_HEIGHT_CENTER));
    const float heightOffset = static_cast<float>(integer(C::MV_HEIGHT_OFFSET));
    const float edge = static_cast<float>(integer(C::MV_EDGE_CENTER));
    const float edgeOffset = static_cast<float>(integer(C::MV_EDGE_OFFSET));
    const float zenith = static_cast<float>(integer(C::MV_ZENITH_CENTER));
    const float zenithOffset = static_cast<float>(integer(C::MV_ZENITH_OFFSET));
    desc.heightRange = 2.0f * heightOffset;
    desc.minHeight = height - heightOffset;
    desc.widthRange = 2.0f * edgeOffset;
    desc.minWidth = edge - edgeOffset;
    desc.maxTilt = std::min(zenith + zenithOffset, 90.0f);
    desc.tiltRange = 2.0f * zenithOffset;
    desc.overlap = scalar(C::MV_OVERLAP);
    ParseDistribution(material->IsVariableSet(C::MV_DISTRIBUTION) ? material->GetString(C::MV_DISTRIBUTION) : nullptr,
                      desc.distribution);
    ParseScaleDistribution(material->IsVariableSet(C::MV_SCALE_DISTRIBUTION)
                               ? material->GetString(C::MV_SCALE_DISTRIBUTION)
                               : nullptr,
                           desc.scaleDistribution);
}

bool GrassMatRenderDesc::GeometryDiffers(const GrassMatRenderDesc& other) const
{
    if (plants != other.plants || blades != other.blades)
        return true;
    if (Differs(minHeight, other.minHeight, 0.01f) || Differs(heightRange, other.heightRange, 0.01f) ||
        Differs(minWidth, other.minWidth, 0.01f) || Differs(widthRange, other.widthRange, 0.01f) ||
        Differs(maxTilt, other.maxTilt, 0.01f) || Differs(tiltRange, other.tiltRange, 0.01f))
        return true;
    if (distribution.Count() != other.distribution.Count() ||
        scaleDistribution.Count() != other.scaleDistribution.Count())
        return true;
    for (uint i = 0; i < distribution.Count(); ++i)
        if (distribution[i] != other.distribution[i])
            return true;
    for (uint i = 0; i < scaleDistribution.Count(); ++i)
        if (scaleDistribution[i] != other.scaleDistribution[i])
            return true;
    return false;
}

} // namespace qlr
