// Key curves of the sky parameters: keyed curves over a day (a float or a
// four-float colour per key), the uniformly keyed cubic curve the sky
// dome's planets follow, and the default parameter records the sky presets
// and the cloud layer start from.
#pragma once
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

    uint GetNumKeys() const { return m_Values.Count(); }
    Array<T>& GetValues() { return m_Values; }
    const Array<T>& GetValues() const { return m_Values; }
    Array<float>& GetTimes() { return m_Times; }
    const Array<float>& GetTimes() const { return m_Times; }

protected:
    Array<T> m_Values;
    Array<float> m_Times;
};

template <class T> class SkyCurve : public SkyCurveBase<T> {
};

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

} // namespace qlr
