#include "ZeveDed/Entities/Interactive/Units/SoundCurve.h"

#include <cmath>

#include "common/qlr_strings.h"
#include "files/qlr_xml.h"

namespace game {

namespace {

float ReadValue(const qlr::TiXmlElement* element, const char* name)
{
    const qlr::CStr text = element->Attribute(name, static_cast<const char*>(nullptr));
    if (!text.cstr())
        return 0.0f;
    const float value = text.ToFloat(0.0f);
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace

float SoundCurve::Volume(float x) const
{
    // A curve without width has no sound (it would divide 0 by 0).
    if (!(end > begin) || x < begin || x > end)
        return 0.0f;
    const float width = end - begin;
    if (!std::isfinite(width))
        return 0.0f;
    const float ramp = (width - topwidth) * 0.5f;
    const float u = x - begin;
    if (u < ramp)
        return u / ramp;
    if (u > width - ramp)
        return (width - u) / ramp;
    return 1.0f;
}

float SoundCurve::Frequency(float x) const
{
    if (x < begin || !(end > begin))
        return freqmin;
    if (x > end)
        return freqmax;
    // The slope runs to freqmax - 1, as the engine sounds are tuned to it.
    const float factor = freqmin + (freqmax - 1.0f) * ((x - begin) / (end - begin));
    return std::isfinite(factor) ? factor : freqmin;
}

SoundCurve SoundCurve::FromElement(const qlr::TiXmlElement* element)
{
    SoundCurve curve;
    if (!element)
        return curve;
    curve.begin = ReadValue(element, "begin");
    curve.end = ReadValue(element, "end");
    curve.topwidth = ReadValue(element, "topwidth");
    curve.freqmin = ReadValue(element, "freqmin");
    curve.freqmax = ReadValue(element, "freqmax");
    return curve;
}

} // namespace game
