#include "materials/qlr_terrainskyclasses.h"

#include <algorithm>
#include <cstring>


namespace qlr {

namespace {

// A null type name is no type.
bool IsType(CStr type, const char* name)
{
    return type.cstr() && std::strcmp(type.cstr(), name) == 0;
}

} // namespace

GrassMaterialClass::GrassMaterialClass(MaterialSystem* system) : MaterialClass(system) {}
GrassMaterialClass::GrassMaterialClass(const GrassMaterialClass& other) = default;
GrassMaterialClass& GrassMaterialClass::operator=(const GrassMaterialClass& other) = default;
GrassMaterialClass::~GrassMaterialClass() = default;

bool GrassMaterialClass::HasType(CStr type) const
{
    return IsType(type, "Grass");
}

void GrassMaterialClass::SetRenderOptions(float distance)
{
    float fadeStart = distance * m_Settings.fadeRatio;
    const float limited = std::clamp(distance, 32.0f, 6399.0f);
    // At the shortest distance the fade start sits one unit inside it, so
    // that the fade never divides by zero.
    fadeStart = std::min(std::max(fadeStart, 32.0f), limited - 1.0f);
    m_Settings.distance = limited;
    m_Settings.fadeStart = fadeStart;
    m_Settings.fadeRatio = fadeStart / limited;
    m_Settings.fadeScale = 1.0f / (fadeStart - limited);
    m_Settings.fadeOffset = -limited / (fadeStart - limited);
}

bool MatSkyDome::HasType(CStr type) const
{
    return IsType(type, "SkyDome");
}

bool MatSkyDomePlanet::HasType(CStr type) const
{
    return IsType(type, "SkyDomePlanet");
}

bool MatLensFlare::HasType(CStr type) const
{
    return IsType(type, "SkyDomeLensFlare");
}

} // namespace qlr
