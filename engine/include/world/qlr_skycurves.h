// Key curves of the sky parameters: keyed curves over a day (a float or a
// four-float colour per key), the uniformly keyed cubic curve the sky
// dome's planets follow, and the parameter records the sky presets evaluate
// into (with their defaults and linear blends).
#pragma once
#include <cmath>

#include "common/qlr_constructorinit.h"
#include "common/qlr_containers.h"
#include "math/qlr_vector.h"

namespace qlr {

// A list of keys (time, value) with ascending times. The sky subsystem
// fills the two arrays (same count) through GetTimes and GetValues.
template <class T> class SkyCurveBase {
public:
    SkyCurveBase() = default;
    SkyCurveBase(const SkyCurveBase&) = default;
    SkyCurveBase& operator=(const SkyCurveBase&) = default;

    // Removes key i; the keys behind it move down by one. An index that
    // names no key changes nothing.
    virtual void RemoveKey(uint i)
    {
        if (i < m_Values.Count())
            m_Values.RemoveAt(i);
        if (i < m_Times.Count())
            m_Times.RemoveAt(i);
    }
    virtual ~SkyCurveBase() = default;
    // Removes every key; the storage stays.
    virtual void Clear()
    {
        m_Values.Clear();
        m_Times.Clear();
    }
    // Appends a copy of the first key's value at the last key's time plus
    // step. A curve without keys has nothing to copy and stays empty.
    virtual void AppendKey(float step)
    {
        if (m_Values.Count() == 0 || m_Times.Count() == 0)
            return;
        const T first = m_Values[0];
        m_Values.Insert(first);
        const float last = m_Times[m_Times.Count() - 1];
        m_Times.Insert(static_cast<float>(static_cast<double>(last) + static_cast<double>(step)));
    }

    // Makes room for at least keys keys, so that filling the curve does not
    // grow it key by key; a block that cannot grow stays as it was.
    void Reserve(uint keys)
    {
        if (m_Values.Capacity() < keys)
            m_Values.SetCapacity(keys);
        if (m_Times.Capacity() < keys)
            m_Times.SetCapacity(keys);
    }

    uint GetNumKeys() const { return m_Values.Count(); }
    Array<T>& GetValues() { return m_Values; }
    const Array<T>& GetValues() const { return m_Values; }
    Array<float>& GetTimes() { return m_Times; }
    const Array<float>& GetTimes() const { return m_Times; }

protected:
    Array<T> m_Values;
    Array<float> m_Times;
};

namespace detail {

// The uniform Catmull-Rom value between p1 (s = 0) and p2 (s = 1).
inline float SkyCatmullRom(float p0, float p1, float p2, float p3, float s)
{
    const float s2 = s * s;
    return 0.5f * (2.0f * p1 + (p2 - p0) * s + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * s2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * s2 * s);
}

inline FColor SkyCatmullRom(const FColor& p0, const FColor& p1, const FColor& p2, const FColor& p3, float s)
{
    return FColor{SkyCatmullRom(p0.r, p1.r, p2.r, p3.r, s), SkyCatmullRom(p0.g, p1.g, p2.g, p3.g, s),
                  SkyCatmullRom(p0.b, p1.b, p2.b, p3.b, s), SkyCatmullRom(p0.a, p1.a, p2.a, p3.a, s)};
}

} // namespace detail

// A day curve: key values at times of day joined by a cyclic Catmull-Rom
// spline. Keys stay in ascending time order (equal times in the order they
// were inserted).
template <class T> class SkyCurve : public SkyCurveBase<T> {
public:
    // The day repeats with this period (a hair under one day), so that a
    // query at 1 lands just past the first key rather than on the last.
    static constexpr float kPeriod = 0.999999f;

    // Inserts a key after the last key whose time is not greater than time
    // (at the front when time lies before every key). Nothing changes when
    // memory runs out.
    void Insert(float time, const T& value)
    {
        const T kept = value; // value may live in this curve's own storage
        Array<T>& values = this->m_Values;
        Array<float>& times = this->m_Times;
        const uint n = times.Count();
        const uint at = n && time >= times[0] ? KeysUpTo(time, n) : 0;
        if (values.Insert(kept) < 0)
            return;
        if (times.Insert(time) < 0) {
            values.RemoveAt(values.Count() - 1);
            return;
        }
        for (uint i = n; i > at; --i) {
            values[i] = values[i - 1];
            times[i] = times[i - 1];
        }
        values[at] = kept;
        times[at] = time;
    }

    // The curve at a time of day: the time is wrapped into the span of the
    // keys with the period above, then the four keys around it (clamped at
    // both ends) give the spline value. One key: its value; none: zero.
    T Evaluate(float x) const
    {
        const Array<T>& values = this->m_Values;
        const Array<float>& times = this->m_Times;
        const uint n = values.Count() < times.Count() ? values.Count() : times.Count();
        if (n == 0)
            return T{};
        if (n == 1)
            return values[0];
        const float first = times[0];
        const float last = times[n - 1];
        const float q = x / kPeriod;
        float u = q - std::trunc(q);
        if (q < 0.0f)
            u += 1.0f;
        float t = first + (last - first) * kPeriod * u;
        if (!(t == t)) // a time that is no number reads as the first key's
            t = first;
        const uint upTo = KeysUpTo(t, n);
        const int b = upTo ? static_cast<int>(upTo) - 1 : 0;
        const auto at = [n](int i) { return static_cast<uint>(i < 0 ? 0 : (i >= static_cast<int>(n) ? n - 1 : i)); };
        const uint i0 = at(b - 1), i1 = at(b), i2 = at(b + 1), i3 = at(b + 2);
        const float t1 = times[i1], t2 = times[i2];
        if (!(std::fabs(t2 - t1) >= 0.000001f))
            return values[i1];
        const float s = (t - t1) / (t2 - t1);
        return detail::SkyCatmullRom(values[i0], values[i1], values[i2], values[i3], s);
    }

    // Closes a curve read from keys over the day: without a key at the
    // start of the day the last value is put there, without one at its end
    // the first value.
    void CloseDay()
    {
        const uint n = this->m_Times.Count();
        if (n == 0)
            return;
        if (this->m_Times[0] > 0.001f)
            Insert(0.0f, this->m_Values[n - 1]);
        if (this->m_Times[this->m_Times.Count() - 1] < 0.999f)
            Insert(1.0f, this->m_Values[0]);
    }

private:
    // How many of the first n keys lie at or before time t, by halving.
    uint KeysUpTo(float t, uint n) const
    {
        const Array<float>& times = this->m_Times;
        uint lo = 0, hi = n;
        while (lo < hi) {
            const uint mid = (lo + hi) / 2;
            if (times[mid] <= t)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }
};

template <class T> using DayCurve = SkyCurve<T>;
using SkyCurveFloat = SkyCurve<float>;
using SkyCurveColor = SkyCurve<FColor>;

// Values at equal steps between a start and an end time, evaluated by a
// cubic through the four keys around the sought time. Evaluation caches
// the four neighbours of the last segment, so one curve is evaluated from
// one thread at a time.
class QLR_API SkyUniformCurve {
public:
    explicit SkyUniformCurve(float start = 0.0f, float end = 1.0f) : m_fStart(start), m_fEnd(end) {}

    // Appends a value and recomputes rate, step and segment count.
    void AddKey(float value);
    // The segment holding time t and how far through it t lies, in [0, 1].
    int FindSegment(float t, float& fraction) const;
    // Loads the four neighbours of segment i unless they are cached.
    void FetchNeighbours(uint segment);
    float Evaluate(float t);

    void SetLooping(bool looping)
    {
        m_bLooping = looping;
        m_iCachedSegment = -1;
    }
    bool IsLooping() const { return m_bLooping; }
    uint GetNumKeys() const { return m_Values.Count(); }
    float GetStart() const { return m_fStart; }
    float GetEnd() const { return m_fEnd; }
    float GetRate() const { return m_fRate; }
    float GetStep() const { return m_fStep; }
    int GetSegmentCount() const { return m_iSegmentCount; }
    int GetCachedSegment() const { return m_iCachedSegment; }
    // How many times the neighbours were loaded (not served from the cache).
    uint GetFetchCount() const { return m_iFetches; }

private:
    Array<float> m_Values;
    float m_fStart;
    float m_fEnd;
    float m_fRate = 0.0f;
    float m_fStep = 0.0f;
    int m_iSegmentCount = 0;
    int m_iCachedSegment = -1;
    bool m_bLooping = false;
    float m_Y[4] = {};
    uint m_iFetches = 0;
};

// Sky dome colours, fog, lighting, ocean and sky-distribution
// coefficients; a colour takes four consecutive floats.
struct QLR_API SkyDomeParameters {
    enum Index : uint {
        Turbidity = 0,
        ColorRedMult = 1,
        SkyLuminanceMul = 2,
        HeightTranslation = 3,
        FogStart = 4,
        FogEnd = 5,
        FogDensity = 6,
        FogHeightDensity = 7,
        FogOffset = 8,
        GammaMult = 9,
        HDRMul = 10,
        SkyFogMin = 11,
        SkyFogMax = 12,
        SkyFogDensity = 13,
        GlobAmbIntensity = 14,
        GlobDirIntensity = 15,
        SkyColorMod = 16,
        FogColor = 20,
        FogColorBack = 24,
        StaticCloudOpacity = 28,
        StarsOpacity = 29,
        GodRays = 30,
        GodRaysOverburn = 31,
        PlanetOpacity = 32,
        SpecularMul = 33,
        SunGlow = 34,
        Rainbow = 35,
        GlobAmbColor = 36,
        GlobDirColor = 40,
        GlobBottomColor = 44,
        StaticCloudColor = 48,
        GlobPlanetColor = 52,
        GlobSunColor = 56,
        OceanIntensity = 60,
        OceanSpecular = 61,
        OceanColor = 62,
        DistribCoeffA = 66,
        DistribCoeffB = 67,
        DistribCoeffC = 68,
        DistribCoeffD = 69,
        DistribCoeffE = 70,
    };
    static constexpr uint kCount = 71;
    SkyDomeParameters();
    float values[kCount];
};

// The dynamic cloud layer's parameters.
struct QLR_API SkyDomeLayerDynParams {
    enum Index : uint {
        Opacity = 0,
        Coverage = 1,
        Intensity = 2,
        Color = 3,
        Plasticity = 7,
        TraceDist = 8,
        BasicTurbulence = 9,
        ModifTurbulence = 10,
        CloudSize1 = 11,
        CloudSize2 = 12,
        CloudSpeed1 = 13,
        CloudSpeed2 = 14,
        NoiseSize = 15,
        NoiseSpeed = 16,
        ZAlphaMin = 17,
        ZAlphaMax = 18,
        SunAlphaSize = 19,
        SunAlphaAdd = 20,
        SunColorPower = 21,
    };
    static constexpr uint kCount = 22;
    SkyDomeLayerDynParams();
    float values[kCount];
};

// The post-processing values of a preset: ambient-occlusion intensity and
// the smart-gamma colour grading.
struct QLR_API SkyDomeOtherParams {
    enum Index : uint {
        SSAO = 0,
        SGColorize = 1,
        SGHighlights = 5,
        SGMidtones = 9,
        SGShadows = 13,
        SGBleach = 17,
    };
    static constexpr uint kCount = 18;
    SkyDomeOtherParams();
    // Leaves the values unset.
    explicit SkyDomeOtherParams(ConstructorInit) {}

    void SetParams(const SkyDomeOtherParams& other) { *this = other; }
    // Every value = a + (b - a) * t.
    void InterpolateLinear(const SkyDomeOtherParams& a, const SkyDomeOtherParams& b, float t);
    // Every value = a * wa + b * wb + c * wc; the weights are taken as given.
    void InterpolateLinear(const SkyDomeOtherParams& a, const SkyDomeOtherParams& b, const SkyDomeOtherParams& c,
                           float wa, float wb, float wc);

    float values[kCount];
};

// Linear blends, float by float (colours component by component, angles as
// plain numbers): out = from + (to - from) * t, and the weighted sum of three.
QLR_API void LerpSkyDomeParameters(const SkyDomeParameters& from, const SkyDomeParameters& to,
                                   SkyDomeParameters& out, float t);
QLR_API void BlendSkyDomeParameters(const SkyDomeParameters& p1, const SkyDomeParameters& p2,
                                    const SkyDomeParameters& p3, SkyDomeParameters& out, float w1, float w2,
                                    float w3);
QLR_API void LerpSkyDomeLayerDynParams(const SkyDomeLayerDynParams& from, const SkyDomeLayerDynParams& to,
                                       SkyDomeLayerDynParams& out, float t);
QLR_API void BlendSkyDomeLayerDynParams(const SkyDomeLayerDynParams& p1, const SkyDomeLayerDynParams& p2,
                                        const SkyDomeLayerDynParams& p3, SkyDomeLayerDynParams& out, float w1,
                                        float w2, float w3);

} // namespace qlr
