// The static description of one planet of a sky preset (the sun is planet
// 0): its material, when and where it rises and sets, how high it
// culminates, which way it travels and how large its disc looks. Angles are
// radians, times fractions of a day.
#pragma once
#include "common/qlr_memory.h"

namespace qlr {

class Material;

class QLR_API SkyStaticParamsPlanet {
public:
    using QlrRelocatable = void;
    QLR_MEMORY_OPERATORS

    static constexpr float DEFAULT_START_TIME = 0.1666f;    // about 04:00
    static constexpr float DEFAULT_AZIMUTH_END = 4.712389f; // 270 degrees
    static constexpr float DEFAULT_MAX_ZENITH = 0.5235988f; // 30 degrees
    static constexpr float DEFAULT_ANGLE_SIZE = 0.0872665f; // 5 degrees

    SkyStaticParamsPlanet() = default;
    // Copies take one more reference to the material and every field but
    // the last position.
    SkyStaticParamsPlanet(const SkyStaticParamsPlanet& other);
    SkyStaticParamsPlanet& operator=(const SkyStaticParamsPlanet& other);
    ~SkyStaticParamsPlanet();

    Material* GetMaterial() const { return m_pMaterial; }
    // Takes a reference to the new material (when there is one) and
    // releases the old one.
    void SetMaterial(Material* material);

    float startTime = DEFAULT_START_TIME;
    float azimuthStart = 0.0f;
    float azimuthEnd = DEFAULT_AZIMUTH_END;
    float maxZenith = DEFAULT_MAX_ZENITH;
    // True: the shorter of the two arcs from rise to set; false: the longer.
    bool shortestWay = false;
    float angleSize = DEFAULT_ANGLE_SIZE;
    // The answer of the last position query.
    mutable float lastAzimuth = 0.0f;
    mutable float lastZenith = 0.0f;

private:
    Material* m_pMaterial = nullptr;
};

} // namespace qlr
