// One named sky preset: the sky, cloud and post-processing parameters over
// a day for fair and for stormy weather, and its planets. It answers what
// the sky looks like at a time of day and weather coefficient (0 fair, 1
// stormy), where a planet stands, and when the sun rises, culminates and
// sets.
#pragma once
#include "common/qlr_strings.h"
#include "world/qlr_skydparamclouds.h"
#include "world/qlr_skydparamcolor.h"
#include "world/qlr_skydparamothers.h"
#include "world/qlr_skyplanetlist.h"

namespace qlr {

class QLR_API AtmosphereSetting {
public:
    using QlrRelocatable = void;
    QLR_MEMORY_OPERATORS

    // Default parameters for both weathers and the default sun.
    AtmosphereSetting() = default;
    explicit AtmosphereSetting(CStr name) : m_Name(name) {}
    // A deep copy, the planets' user-positions flag included.
    AtmosphereSetting(const AtmosphereSetting& other) = default;
    // Copies the name, the parameters and the planets; the planets'
    // user-positions flag stays this preset's.
    AtmosphereSetting& operator=(const AtmosphereSetting& other);

    // Exchanges names, parameters and planets with the other preset without
    // copying a curve; each keeps its planets' user-positions flag.
    void Swap(AtmosphereSetting& other);

    const char* GetName() const { return m_Name.cstr(); }
    void SetName(CStr name) { m_Name = name; }

    // Fair and stormy parameters at the time of day, blended float by float
    // by weather (not clamped here).
    void GetCurrentSky(SkyDomeParameters& sky, SkyDomeLayerDynParams& clouds, float dayTime, float weather) const;
    void GetCurrentOthers(SkyDomeOtherParams& out, float dayTime, float weather) const;
    // This preset's result blended towards the other's by blend.
    void GetCurrentSky(SkyDomeParameters& sky, SkyDomeLayerDynParams& clouds, const AtmosphereSetting& other,
                       float dayTime, float weather, float blend) const;
    void GetCurrentOthers(SkyDomeOtherParams& out, const AtmosphereSetting& other, float dayTime, float weather,
                          float blend) const;

    // Where planet index stands at the time of day (radians); the sun's
    // through GetDayTime.
    void GetPlanetPos(uint index, float dayTime, float& azimuth, float& zenith) const;
    void GetDayTime(float dayTime, float& azimuth, float& zenith) const
    {
        GetPlanetPos(0, dayTime, azimuth, zenith);
    }
    // The sun's rise (as stored), culmination and set, as times of day.
    float GetSunRise() const;
    float GetNoon() const;
    float GetSunSet() const;

    SkyDParamColor& GetSkyParams(bool stormy) { return stormy ? m_StormySky : m_FairSky; }
    const SkyDParamColor& GetSkyParams(bool stormy) const { return stormy ? m_StormySky : m_FairSky; }
    SkyDParamClouds& GetCloudParams(bool stormy) { return stormy ? m_StormyClouds : m_FairClouds; }
    const SkyDParamClouds& GetCloudParams(bool stormy) const { return stormy ? m_StormyClouds : m_FairClouds; }
    SkyDParamOthers& GetOtherParams(bool stormy) { return stormy ? m_StormyOthers : m_FairOthers; }
    const SkyDParamOthers& GetOtherParams(bool stormy) const { return stormy ? m_StormyOthers : m_FairOthers; }
    SkyPlanetList& GetPlanets() { return m_Planets; }
    const SkyPlanetList& GetPlanets() const { return m_Planets; }

private:
    BaseString<CStrTraits> m_Name;
    SkyDParamColor m_FairSky;
    SkyDParamClouds m_FairClouds;
    SkyDParamOthers m_FairOthers;
    SkyDParamColor m_StormySky;
    SkyDParamClouds m_StormyClouds;
    SkyDParamOthers m_StormyOthers;
    SkyPlanetList m_Planets;
};

} // namespace qlr
