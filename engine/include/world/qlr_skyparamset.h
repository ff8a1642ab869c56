// A sky parameter set: one day curve per parameter of a table, filled from
// the attributes of one element of the sky preset file and evaluated into
// its output record at a time of day. A scalar curve keeps fractions of the
// parameter's range (0 its minimum, 1 its maximum); a colour curve keeps the
// colour itself. A curve without keys stands for the table's default, so
// that the many sets a preset list holds cost no memory until a file gives
// them keys. The three sets (sky colour, dynamic clouds, post-processing)
// derive from SkyParamSet with their tables.
#pragma once
#include "world/qlr_skycurves.h"

namespace qlr {

class TiXmlElement;

// The range of a scalar parameter: its width, then its minimum (a colour
// parameter has 0 and 0).
struct StatVar {
    float range;
    float min;
};

// Where a parameter is read from and written to: its attribute key, its
// first float in the output record, whether it is a colour, and whether a
// single value in the file is in degrees.
struct SkyParamInfo {
    const char* key;
    uint offset;
    bool color;
    bool degrees;
};

// The most numbers an attribute gives; the rest of its text is ignored.
constexpr uint kMaxSkyParamNumbers = 1000;
// A number token is read from at most this many characters.
constexpr uint kMaxSkyParamToken = 51;

// Splits an attribute's text at spaces, tabs and commas (runs count as one)
// and reads each token as a decimal number as far as its characters form one
// (0 when it does not start with one), without regard to the C locale. At
// most kMaxSkyParamNumbers are stored into numbers; the count is returned.
// notFinite, when given, is set when a token reads as an infinite or NaN
// number.
QLR_API uint ParseSkyParamNumbers(const char* text, float* numbers, bool* notFinite = nullptr);

// The finite number a text begins with (after white space), read without
// regard to the C locale; false, value unchanged, when it begins with none.
QLR_API bool ReadSkyNumber(const char* text, float& value);

// Hands read(context, number, text) each attribute of the element that
// names a parameter of the table (the first attribute of each name), in the
// element's order.
using SkyParamReader = void (*)(void* context, uint number, const char* text);
QLR_API void ForEachSkyParamAttribute(const TiXmlElement* element, const SkyParamInfo* params, uint count,
                                      SkyParamReader read, void* context);

// Reads the text of the scalar parameter key into the curve, as below.
QLR_API void ReadSkyParamText(const char* text, const char* key, SkyCurveFloat& curve, const StatVar& range,
                              bool degrees);
// Reads the text of the colour parameter key into the curve, as below.
QLR_API void ReadSkyColorText(const char* text, const char* key, SkyCurveColor& curve);

// Reads the scalar parameter key of the element into the curve: a single
// value (in degrees when asked) becomes a constant fraction of the range;
// pairs of a time and a fraction become keys, closed at 0 and 1. A missing
// or empty attribute leaves the curve as it is; wrong text is reported and
// leaves it too, or loses the surplus numbers.
QLR_API void ReadSkyParamCurve(const TiXmlElement* element, const char* key, SkyCurveFloat& curve,
                               const StatVar& range, bool degrees);
// Reads the colour parameter key: three numbers are a constant colour;
// groups of a time and three components become keys, closed at 0 and 1.
// Alpha is 0 in every key read.
QLR_API void ReadSkyColorCurve(const TiXmlElement* element, const char* key, SkyCurveColor& curve);

// Set names the derived set, which provides its tables as the static
// members Params and RecParams (indexed by parameter number); Record is the
// output record; the set holds Scalars scalar and Colors colour curves.
template <class Set, class Record, uint Scalars, uint Colors> class SkyParamSet {
public:
    static constexpr uint kNumParams = Scalars + Colors;

    // Every parameter at the table's default (curves without keys).
    SkyParamSet() = default;
    SkyParamSet(const SkyParamSet&) = default;
    // Copies every curve; curves without keys on both sides are left alone.
    SkyParamSet& operator=(const SkyParamSet& other)
    {
        for (uint i = 0; i < Scalars; ++i) {
            if (m_Scalars[i].GetNumKeys() || other.m_Scalars[i].GetNumKeys())
                m_Scalars[i] = other.m_Scalars[i];
        }
        for (uint i = 0; i < Colors; ++i) {
            if (m_Colors[i].GetNumKeys() || other.m_Colors[i].GetNumKeys())
                m_Colors[i] = other.m_Colors[i];
        }
        return *this;
    }

    // Every curve gets one key at time 0 with the record's number for its
    // parameter, stored unchanged (a scalar is taken as a fraction).
    SkyParamSet& operator=(const Record& record)
    {
        uint scalar = 0, color = 0;
        for (uint n = 0; n < kNumParams; ++n) {
            const SkyParamInfo& info = Set::Params[n];
            const float* v = record.values + info.offset;
            if (info.color) {
                SkyCurveColor& curve = m_Colors[color++];
                curve.Clear();
                curve.Insert(0.0f, FColor{v[0], v[1], v[2], v[3]});
            } else {
                SkyCurveFloat& curve = m_Scalars[scalar++];
                curve.Clear();
                curve.Insert(0.0f, v[0]);
            }
        }
        return *this;
    }

    // Back to the defaults, then every parameter whose attribute the element
    // carries is read from it (a null element leaves the defaults).
    void LoadXML(const TiXmlElement* element)
    {
        for (SkyCurveFloat& curve : m_Scalars)
            curve.Clear();
        for (SkyCurveColor& curve : m_Colors)
            curve.Clear();
        ForEachSkyParamAttribute(element, Set::Params, kNumParams, &ReadAttribute, this);
    }

    // Every curve at the time of day: a scalar's fraction becomes its value
    // within the range (clamped into it), a colour is written as evaluated.
    void GetParams(Record& out, float dayTime) const
    {
        static const Record defaults;
        uint scalar = 0, color = 0;
        for (uint n = 0; n < kNumParams; ++n) {
            const SkyParamInfo& info = Set::Params[n];
            float* v = out.values + info.offset;
            const float* d = defaults.values + info.offset;
            if (info.color) {
                const SkyCurveColor& curve = m_Colors[color++];
                const FColor c = curve.GetNumKeys() ? curve.Evaluate(dayTime) : FColor{d[0], d[1], d[2], d[3]};
                v[0] = c.r;
                v[1] = c.g;
                v[2] = c.b;
                v[3] = c.a;
            } else {
                const StatVar& r = Set::RecParams[n];
                const SkyCurveFloat& curve = m_Scalars[scalar++];
                float value = r.min + r.range * (curve.GetNumKeys() ? curve.Evaluate(dayTime) : d[0]);
                const float max = r.min + r.range;
                if (!(value >= r.min)) // also a value that overflowed into no number
                    value = r.min;
                else if (value > max)
                    value = max;
                v[0] = value;
            }
        }
    }

    // The minimum and maximum of a parameter (0 and 0 for a colour); the
    // number is not checked.
    static float GetMin(uint number) { return Set::RecParams[number].min; }
    static float GetMax(uint number) { return Set::RecParams[number].min + Set::RecParams[number].range; }

    // The curve of a scalar or colour parameter by its number; null for a
    // number past the table or of the other kind.
    SkyCurveFloat* GetScalarCurve(uint number)
    {
        return Slot(number, false) < Scalars ? &m_Scalars[Slot(number, false)] : nullptr;
    }
    const SkyCurveFloat* GetScalarCurve(uint number) const
    {
        return Slot(number, false) < Scalars ? &m_Scalars[Slot(number, false)] : nullptr;
    }
    SkyCurveColor* GetColorCurve(uint number)
    {
        return Slot(number, true) < Colors ? &m_Colors[Slot(number, true)] : nullptr;
    }
    const SkyCurveColor* GetColorCurve(uint number) const
    {
        return Slot(number, true) < Colors ? &m_Colors[Slot(number, true)] : nullptr;
    }

private:
    static void ReadAttribute(void* context, uint number, const char* text)
    {
        auto* set = static_cast<SkyParamSet*>(context);
        const SkyParamInfo& info = Set::Params[number];
        const uint slot = Slot(number, info.color);
        if (info.color)
            ReadSkyColorText(text, info.key, set->m_Colors[slot]);
        else
            ReadSkyParamText(text, info.key, set->m_Scalars[slot], Set::RecParams[number], info.degrees);
    }

    // The index among the curves of its kind, or past them.
    static uint Slot(uint number, bool color)
    {
        if (number >= kNumParams || Set::Params[number].color != color)
            return ~0u;
        uint slot = 0;
        for (uint n = 0; n < number; ++n)
            slot += Set::Params[n].color == color;
        return slot;
    }

    SkyCurveFloat m_Scalars[Scalars];
    SkyCurveColor m_Colors[Colors];
};

} // namespace qlr
