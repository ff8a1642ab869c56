#include "world/qlr_skycurves.h"

#include <cstring>

namespace qlr {

void SkyUniformCurve::AddKey(float value)
{
    m_Values.Insert(value);
    const uint n = m_Values.Count();
    m_fRate = static_cast<float>(n - 1) / (m_fEnd - m_fStart);
    m_fStep = 1.0f / m_fRate;
    const float segments = m_fEnd * m_fRate;
    // Out-of-range products (an empty span) leave no segments rather than
    // an undefined conversion.
    m_iSegmentCount = (segments > -2147483648.0f && segments < 2147483648.0f) ? static_cast<int>(segments) : 0;
    m_iCachedSegment = -1;
}

int SkyUniformCurve::FindSegment(float t, float& fraction) const
{
    const uint n = m_Values.Count();
    if (n < 2) {
        fraction = 0.0f;
        return 0;
    }
    const float d = t - m_fStart;
    const float x = d * m_fRate;
    // From the last key on (and for a time that is no number) the result
    // is the end of the last segment; it never names a segment past the
    // last pair of keys, whatever the start time.
    if (!(x < static_cast<float>(n - 1))) {
        fraction = 1.0f;
        int last = m_iSegmentCount - 1;
        if (last > static_cast<int>(n) - 2)
            last = static_cast<int>(n) - 2;
        return last < 0 ? 0 : last;
    }
    if (x <= -1.0f) {
        fraction = 0.0f;
        return 0;
    }
    const int i = static_cast<int>(x);
    float f = (d - m_fStep * static_cast<float>(i)) * m_fRate;
    if (f < 0.0f)
        f = 0.0f;
    else if (f > 1.0f)
        f = 1.0f;
    fraction = f;
    return i;
}

void SkyUniformCurve::FetchNeighbours(uint segment)
{
    if (static_cast<int>(segment) == m_iCachedSegment)
        return;
    const uint n = m_Values.Count();
    // Only segments between two keys have neighbours to load.
    if (n < 2 || segment > n - 2)
        return;
    const float* v = m_Values.GetData();
    m_Y[1] = v[segment];
    m_Y[2] = v[segment + 1];
    m_Y[0] = segment > 0 ? v[segment - 1] : (m_bLooping ? v[n - 1] : m_Y[1]);
    m_Y[3] = segment + 2 < n ? v[segment + 2] : (m_bLooping ? v[0] : m_Y[2]);
    m_iCachedSegment = static_cast<int>(segment);
    ++m_iFetches;
}

float SkyUniformCurve::Evaluate(float t)
{
    const uint n = m_Values.Count();
    // Too few keys for a segment: the only key, or 0.
    if (n == 0)
        return 0.0f;
    if (n == 1)
        return m_Values[0];
    float s = 0.0f;
    const int i = FindSegment(t, s);
    FetchNeighbours(static_cast<uint>(i));
    const float y0 = m_Y[0], y1 = m_Y[1], y2 = m_Y[2], y3 = m_Y[3];
    const float a0 = y3 - y2 - y0 + y1;
    const float a1 = y0 - y1 - a0;
    const float a2 = y2 - y0;
    const float a3 = y1;
    const float s2 = s * s;
    const double r = static_cast<double>(a0) * static_cast<double>(s2) * static_cast<double>(s) +
                     static_cast<double>(a1) * static_cast<double>(s2) +
                     static_cast<double>(a2) * static_cast<double>(s) + static_cast<double>(a3);
    return static_cast<float>(r);
}

namespace {

const float kSkyDomeDefaults[SkyDomeParameters::kCount] = {
    0.15f, 0.5f, 0.1046f, 0.5f,                          // turbidity .. height translation
    0.0f, 0.95f, 0.231f, 0.2f, 0.5f,                     // fog start .. fog offset
    0.2325f, 0.8f, 0.3046f, 0.0f, 0.25f, 0.05f, 0.1f,    // gamma .. global direct intensity
    1.0f, 1.0f, 1.0f, 1.0f,                              // sky colour modulation
    0.5019608f, 0.5019608f, 0.5019608f, 1.0f,            // fog colour
    0.43921572f, 0.43921572f, 0.43921572f, 1.0f,         // fog colour at the back
    0.25f, 0.0f, 1.0f, 0.25f, 1.0f, 0.2f, 0.0f, 0.0f,    // static cloud opacity .. rainbow
    1.0f, 1.0f, 1.0f, 1.0f,                              // global ambient colour
    1.0f, 1.0f, 1.0f, 1.0f,                              // global direct colour
    0.37647063f, 0.37647063f, 0.37647063f, 1.0f,         // global bottom colour
    1.0f, 1.0f, 1.0f, 1.0f,                              // static cloud colour
    1.0f, 1.0f, 1.0f, 1.0f,                              // planet colour
    1.0f, 1.0f, 1.0f, 1.0f,                              // sun colour
    0.25f, 0.25f,                                        // ocean intensity, specular
    1.0f, 1.0f, 1.0f, 1.0f,                              // ocean colour
    0.18367347f, 0.08163265f, 0.18367347f, 0.18367347f, 0.18367347f, // distribution A .. E
};

const float kLayerDefaults[SkyDomeLayerDynParams::kCount] = {
    0.5f, 0.29f, 0.618f, 0.9f, 0.9f, 0.99f, 0.0f, 0.59f, 0.1f, 0.5f, 0.5f,
    0.22f, 0.078f, 0.02f, 0.028f, 0.08f, 0.02f, 0.0f, 0.22f, 0.95f, 0.07f, 0.525f,
};

} // namespace

SkyDomeParameters::SkyDomeParameters()
{
    std::memcpy(values, kSkyDomeDefaults, sizeof(values));
}

SkyDomeLayerDynParams::SkyDomeLayerDynParams()
{
    std::memcpy(values, kLayerDefaults, sizeof(values));
}

namespace {

const float kOtherDefaults[SkyDomeOtherParams::kCount] = {
    1.0f,                                           // ambient occlusion
    1.0f,       1.0f,       1.0f,       1.0f,       // colourise
    0.5019608f, 0.5019608f, 0.5019608f, 0.5019608f, // highlights
    0.5019608f, 0.5019608f, 0.5019608f, 0.5019608f, // mid-tones
    0.5019608f, 0.5019608f, 0.5019608f, 0.5019608f, // shadows
    0.0f,                                           // bleach
};

void LerpFloats(const float* from, const float* to, float* out, uint count, float t)
{
    for (uint i = 0; i < count; ++i)
        out[i] = from[i] + (to[i] - from[i]) * t;
}

void BlendFloats(const float* p1, const float* p2, const float* p3, float* out, uint count, float w1, float w2,
                 float w3)
{
    for (uint i = 0; i < count; ++i)
        out[i] = p1[i] * w1 + p2[i] * w2 + p3[i] * w3;
}

} // namespace

SkyDomeOtherParams::SkyDomeOtherParams()
{
    std::memcpy(values, kOtherDefaults, sizeof(values));
}

void SkyDomeOtherParams::InterpolateLinear(const SkyDomeOtherParams& a, const SkyDomeOtherParams& b, float t)
{
    LerpFloats(a.values, b.values, values, kCount, t);
}

void SkyDomeOtherParams::InterpolateLinear(const SkyDomeOtherParams& a, const SkyDomeOtherParams& b,
                                           const SkyDomeOtherParams& c, float wa, float wb, float wc)
{
    BlendFloats(a.values, b.values, c.values, values, kCount, wa, wb, wc);
}

void LerpSkyDomeParameters(const SkyDomeParameters& from, const SkyDomeParameters& to, SkyDomeParameters& out,
                           float t)
{
    LerpFloats(from.values, to.values, out.values, SkyDomeParameters::kCount, t);
}

void BlendSkyDomeParameters(const SkyDomeParameters& p1, const SkyDomeParameters& p2, const SkyDomeParameters& p3,
                            SkyDomeParameters& out, float w1, float w2, float w3)
{
    BlendFloats(p1.values, p2.values, p3.values, out.values, SkyDomeParameters::kCount, w1, w2, w3);
}

void LerpSkyDomeLayerDynParams(const SkyDomeLayerDynParams& from, const SkyDomeLayerDynParams& to,
                               SkyDomeLayerDynParams& out, float t)
{
    LerpFloats(from.values, to.values, out.values, SkyDomeLayerDynParams::kCount, t);
}

void BlendSkyDomeLayerDynParams(const SkyDomeLayerDynParams& p1, const SkyDomeLayerDynParams& p2,
                                const SkyDomeLayerDynParams& p3, SkyDomeLayerDynParams& out, float w1, float w2,
                                float w3)
{
    BlendFloats(p1.values, p2.values, p3.values, out.values, SkyDomeLayerDynParams::kCount, w1, w2, w3);
}

} // namespace qlr
