#include "world/qlr_skyplanetlist.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "world/qlr_skyparamset.h"

namespace qlr {

namespace {

constexpr float kPlanetPi = 3.1415927f;
constexpr float kPlanetTwoPi = 6.2831855f;
constexpr float kPlanetHalfPi = 1.5707964f;
constexpr float kPlanetDegrees = kPlanetPi / 180.0f;

struct PlanetVec {
    float x, y, z;
};

PlanetVec PlanetDirection(float azimuth, float zenith)
{
    const float s = std::sin(zenith);
    return PlanetVec{std::cos(azimuth) * s, std::sin(azimuth) * s, std::cos(zenith)};
}

PlanetVec Sub(const PlanetVec& a, const PlanetVec& b)
{
    return PlanetVec{a.x - b.x, a.y - b.y, a.z - b.z};
}

PlanetVec Cross(const PlanetVec& a, const PlanetVec& b)
{
    return PlanetVec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const PlanetVec& a, const PlanetVec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

PlanetVec Normalised(const PlanetVec& v)
{
    const float squared = Dot(v, v);
    if (!(squared > 0.0f))
        return v;
    const float length = std::sqrt(squared);
    return PlanetVec{v.x / length, v.y / length, v.z / length};
}

// The signed rotation from the rise azimuth along the planet's arc; kept
// tells whether it is the plain difference of the two azimuths.
float ChoosePlanetRotation(const SkyStaticParamsPlanet& planet, bool& plain)
{
    float g = planet.azimuthEnd - planet.azimuthStart;
    if (std::fabs(g) < 0.01f)
        g = g < 0.0f ? -0.01f : 0.01f;
    const float other = g > 0.0f ? -(kPlanetTwoPi - g) : kPlanetTwoPi - std::fabs(g);
    const bool shortIsPlain = std::fabs(g) <= kPlanetPi;
    plain = planet.shortestWay == shortIsPlain;
    return plain ? g : other;
}

float DayFraction(float x)
{
    float f = x - std::trunc(x);
    if (x < 0.0f)
        f += 1.0f;
    return f;
}

// The integer a text begins with (after white space): true when there is
// one; a number too large for the type still counts as one and as not 0.
bool ReadPlanetFlag(const char* text, bool& value)
{
    if (!text)
        return false;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v')
        ++text;
    if (*text == '+' && text[1] != '-')
        ++text;
    long long number = 0;
    const char* last = text + std::strlen(text);
    const std::from_chars_result r = std::from_chars(text, last, number);
    if (r.ec == std::errc::invalid_argument)
        return false;
    value = r.ec == std::errc::result_out_of_range || number != 0;
    return true;
}

void ReadPlanetAngle(const TiXmlElement* element, const char* key, float& field)
{
    float value = 0.0f;
    if (ReadSkyNumber(element->Attribute(key, static_cast<const char*>(nullptr)).cstr(), value))
        field = value * kPlanetDegrees;
}

void ReadPlanet(const TiXmlElement* element, const char* name, SkyStaticParamsPlanet& planet)
{
    float value = 0.0f;
    if (ReadSkyNumber(element->Attribute("StartTime", static_cast<const char*>(nullptr)).cstr(), value))
        planet.startTime = value;
    ReadPlanetAngle(element, "AzimuthStart", planet.azimuthStart);
    ReadPlanetAngle(element, "AzimuthEnd", planet.azimuthEnd);
    ReadPlanetAngle(element, "MaxZenith", planet.maxZenith);
    ReadPlanetAngle(element, "AngleSize", planet.angleSize);
    if (!(std::fabs(planet.azimuthStart - planet.azimuthEnd) >= 0.001f * kPlanetDegrees)) {
        LogSeamF(0, "Planet azimuth start and end must not be the same for %s", name);
        planet.azimuthStart = kPlanetHalfPi;
        planet.azimuthEnd = 3.0f * kPlanetHalfPi;
    }
    bool shortest = false;
    planet.shortestWay =
        ReadPlanetFlag(element->Attribute("ShortestWay", static_cast<const char*>(nullptr)).cstr(), shortest) &&
        shortest;
    const CStr materialName = element->Attribute("Material", static_cast<const char*>(nullptr));
    Material* material = materialName.IsEmpty() ? nullptr : SkyPlanetList::FindMaterial(materialName.cstr());
    if (!material) {
        LogSeamF(0, "sky.xml, %s has incorrect material", name);
        material = SkyPlanetList::FindMaterial(SkyPlanetList::FALLBACK_SUN_MATERIAL);
    }
    planet.SetMaterial(material);
    if (material)
        material->Release();
}

} // namespace

SkyPlanetList::SkyPlanetList()
{
    m_Planets.SetCapacity(3);
    SkyStaticParamsPlanet sun;
    Material* material = FindMaterial(DEFAULT_SUN_MATERIAL);
    if (!material)
        material = FindMaterial(FALLBACK_SUN_MATERIAL);
    sun.SetMaterial(material);
    if (material)
        material->Release();
    m_Planets.Insert(sun);
}

SkyPlanetList& SkyPlanetList::operator=(const SkyPlanetList& other)
{
    m_Planets = other.m_Planets;
    return *this;
}

Material* SkyPlanetList::FindMaterial(const char* name)
{
    MaterialSystem* materials = GetMaterialSystem();
    return materials && name ? materials->FindMaterial(CStr(name)) : nullptr;
}

float ComputePlanetArc(const SkyStaticParamsPlanet& planet, float* middle, float* end)
{
    bool plain = false;
    const float r = ChoosePlanetRotation(planet, plain);
    const float s = planet.azimuthStart;
    const float e = plain ? planet.azimuthEnd : s + r;
    if (middle)
        *middle = s + r * 0.5f;
    if (end)
        *end = e;
    float arc = std::fabs(e - s);
    if (planet.shortestWay ? arc >= kPlanetPi : arc < kPlanetPi)
        arc = kPlanetTwoPi - arc;
    return arc;
}

void ComputePlanetPos(const SkyPlanetList& list, uint index, float dayTime, float& azimuth, float& zenith)
{
    if (index >= list.Count()) {
        azimuth = 0.0f;
        zenith = 0.0f;
        return;
    }
    const SkyStaticParamsPlanet& planet = list[index];
    if (!list.HasUserPositions()) {
        float zMax = planet.maxZenith;
        if (!(zMax >= 0.01f))
            zMax = 0.01f;
        else if (zMax > kPlanetHalfPi)
            zMax = kPlanetHalfPi;
        float middle = 0.0f, end = 0.0f;
        ComputePlanetArc(planet, &middle, &end);
        const PlanetVec a = PlanetDirection(planet.azimuthStart, kPlanetHalfPi);
        const PlanetVec m = PlanetDirection(middle, zMax);
        const PlanetVec e = PlanetDirection(end, kPlanetHalfPi);
        const PlanetVec n = Normalised(Cross(Sub(e, a), Sub(m, a)));
        const float d = Dot(n, a);
        const PlanetVec c{n.x * d, n.y * d, n.z * d};
        const PlanetVec r1 = Normalised(Sub(m, c));
        const PlanetVec r2 = Cross(r1, n);
        const PlanetVec ah = Normalised(PlanetVec{a.x, a.y, 0.0f});
        const PlanetVec mh = Normalised(PlanetVec{m.x, m.y, 0.0f});
        float cosine = Dot(ah, mh);
        cosine = cosine > 1.0f ? 1.0f : (cosine < -1.0f ? -1.0f : cosine);
        const float alpha = std::acos(cosine);
        const float phase = kPlanetTwoPi * DayFraction(dayTime - planet.startTime) - alpha;
        const float cp = std::cos(phase), sp = std::sin(phase);
        const PlanetVec p{c.x + r1.x * cp + r2.x * sp, c.y + r1.y * cp + r2.y * sp, c.z + r1.z * cp + r2.z * sp};
        const float length = std::sqrt(Dot(p, p));
        if (length > 0.000001f) {
            planet.lastAzimuth = std::atan2(p.y, p.x);
            float z = p.z / length;
            z = z > 1.0f ? 1.0f : (z < -1.0f ? -1.0f : z);
            planet.lastZenith = std::acos(z);
        }
    }
    azimuth = planet.lastAzimuth;
    zenith = planet.lastZenith;
}

void ReadSkyPlanets(const TiXmlElement* staticParams, SkyPlanetList& list)
{
    if (!staticParams)
        return;
    const TiXmlElement* element = staticParams->FirstChildElement("Planet0");
    if (!element)
        return;
    Array<SkyStaticParamsPlanet>& planets = list.GetPlanets();
    planets.Clear();
    char name[32] = "Planet0";
    for (uint i = 0; element;) {
        // The next slot keeps what an earlier read left in it.
        SkyStaticParamsPlanet* slots = planets.GetData();
        const int at = planets.Count() < planets.Capacity() ? planets.Insert(slots[planets.Count()])
                                                            : planets.Insert(SkyStaticParamsPlanet());
        if (at < 0)
            return;
        ReadPlanet(element, name, planets[static_cast<uint>(at)]);
        std::snprintf(name, sizeof name, "Planet%u", ++i);
        element = staticParams->FirstChildElement(name);
    }
}

} // namespace qlr
