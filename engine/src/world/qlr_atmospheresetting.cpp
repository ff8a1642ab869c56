#include "world/qlr_atmospheresetting.h"

#include <cmath>
#include <cstring>

namespace qlr {

namespace {

constexpr float kAtmosphereTwoPi = 6.2831855f;

float FractionOfDay(float x)
{
    float f = x - std::trunc(x);
    if (x < 0.0f)
        f += 1.0f;
    return f;
}

} // namespace

AtmosphereSetting& AtmosphereSetting::operator=(const AtmosphereSetting& other)
{
    if (this == &other)
        return *this;
    m_Name = other.m_Name;
    m_FairSky = other.m_FairSky;
    m_FairClouds = other.m_FairClouds;
    m_FairOthers = other.m_FairOthers;
    m_StormySky = other.m_StormySky;
    m_StormyClouds = other.m_StormyClouds;
    m_StormyOthers = other.m_StormyOthers;
    m_Planets = other.m_Planets;
    return *this;
}

void AtmosphereSetting::Swap(AtmosphereSetting& other)
{
    if (this == &other)
        return;
    // A preset is relocatable: its bytes may move as they are.
    const bool ownUser = m_Planets.HasUserPositions(), otherUser = other.m_Planets.HasUserPositions();
    alignas(AtmosphereSetting) unsigned char aside[sizeof(AtmosphereSetting)];
    std::memcpy(aside, static_cast<void*>(this), sizeof(AtmosphereSetting));
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(AtmosphereSetting));
    std::memcpy(static_cast<void*>(&other), aside, sizeof(AtmosphereSetting));
    m_Planets.SetUserPositions(ownUser);
    other.m_Planets.SetUserPositions(otherUser);
}

void AtmosphereSetting::GetCurrentSky(SkyDomeParameters& sky, SkyDomeLayerDynParams& clouds, float dayTime,
                                      float weather) const
{
    SkyDomeParameters fairSky, stormySky;
    m_FairSky.GetParams(fairSky, dayTime);
    m_StormySky.GetParams(stormySky, dayTime);
    LerpSkyDomeParameters(fairSky, stormySky, sky, weather);
    SkyDomeLayerDynParams fairClouds, stormyClouds;
    m_FairClouds.GetParams(fairClouds, dayTime);
    m_StormyClouds.GetParams(stormyClouds, dayTime);
    LerpSkyDomeLayerDynParams(fairClouds, stormyClouds, clouds, weather);
}

void AtmosphereSetting::GetCurrentOthers(SkyDomeOtherParams& out, float dayTime, float weather) const
{
    SkyDomeOtherParams fair(ConstructorInit{}), stormy(ConstructorInit{});
    m_FairOthers.GetParams(fair, dayTime);
    m_StormyOthers.GetParams(stormy, dayTime);
    out.InterpolateLinear(fair, stormy, weather);
}

void AtmosphereSetting::GetCurrentSky(SkyDomeParameters& sky, SkyDomeLayerDynParams& clouds,
                                      const AtmosphereSetting& other, float dayTime, float weather,
                                      float blend) const
{
    SkyDomeParameters mySky, otherSky;
    SkyDomeLayerDynParams myClouds, otherClouds;
    GetCurrentSky(mySky, myClouds, dayTime, weather);
    other.GetCurrentSky(otherSky, otherClouds, dayTime, weather);
    LerpSkyDomeParameters(mySky, otherSky, sky, blend);
    LerpSkyDomeLayerDynParams(myClouds, otherClouds, clouds, blend);
}

void AtmosphereSetting::GetCurrentOthers(SkyDomeOtherParams& out, const AtmosphereSetting& other, float dayTime,
                                         float weather, float blend) const
{
    SkyDomeOtherParams mine(ConstructorInit{}), theirs(ConstructorInit{});
    GetCurrentOthers(mine, dayTime, weather);
    other.GetCurrentOthers(theirs, dayTime, weather);
    out.InterpolateLinear(mine, theirs, blend);
}

void AtmosphereSetting::GetPlanetPos(uint index, float dayTime, float& azimuth, float& zenith) const
{
    ComputePlanetPos(m_Planets, index, dayTime, azimuth, zenith);
}

float AtmosphereSetting::GetSunRise() const
{
    return m_Planets.Count() ? m_Planets[0].startTime : 0.0f;
}

float AtmosphereSetting::GetNoon() const
{
    if (!m_Planets.Count())
        return 0.0f;
    const SkyStaticParamsPlanet& sun = m_Planets[0];
    return FractionOfDay(sun.startTime + ComputePlanetArc(sun) * 0.5f / kAtmosphereTwoPi);
}

float AtmosphereSetting::GetSunSet() const
{
    if (!m_Planets.Count())
        return 0.0f;
    const SkyStaticParamsPlanet& sun = m_Planets[0];
    return FractionOfDay(sun.startTime + ComputePlanetArc(sun) / kAtmosphereTwoPi);
}

} // namespace qlr
