#include "materials/qlr_terrainskyclasses.h"

#include <cstring>


namespace qlr {

namespace {

// A null type name is no type.
bool IsType(CStr type, const char* name)
{
    return type.cstr() && std::strcmp(type.cstr(), name) == 0;
}

} // namespace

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
