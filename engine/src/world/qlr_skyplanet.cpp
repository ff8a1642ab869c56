#include "world/qlr_skyplanet.h"

#include "materials/qlr_material.h"

namespace qlr {

SkyStaticParamsPlanet::SkyStaticParamsPlanet(const SkyStaticParamsPlanet& other)
    : startTime(other.startTime), azimuthStart(other.azimuthStart), azimuthEnd(other.azimuthEnd),
      maxZenith(other.maxZenith), shortestWay(other.shortestWay), angleSize(other.angleSize)
{
    SetMaterial(other.m_pMaterial);
}

SkyStaticParamsPlanet& SkyStaticParamsPlanet::operator=(const SkyStaticParamsPlanet& other)
{
    SetMaterial(other.m_pMaterial);
    startTime = other.startTime;
    azimuthStart = other.azimuthStart;
    azimuthEnd = other.azimuthEnd;
    maxZenith = other.maxZenith;
    shortestWay = other.shortestWay;
    angleSize = other.angleSize;
    return *this;
}

SkyStaticParamsPlanet::~SkyStaticParamsPlanet()
{
    SetMaterial(nullptr);
}

void SkyStaticParamsPlanet::SetMaterial(Material* material)
{
    if (material)
        material->AddRef();
    Material* old = m_pMaterial;
    m_pMaterial = material;
    if (old)
        old->Release();
}

} // namespace qlr
