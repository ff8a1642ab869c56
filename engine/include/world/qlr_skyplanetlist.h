// The planets of a sky preset (planet 0 is the sun) and the rules by which
// they cross the sky: where a planet stands at a time of day, and the arc
// it travels from rise to set. The array keeps constructed planets past its
// count, so a planet read into a slot keeps the fields the file leaves out.
#pragma once
#include "common/qlr_containers.h"
#include "world/qlr_skyplanet.h"

namespace qlr {

class TiXmlElement;

class QLR_API SkyPlanetList {
public:
    using QlrRelocatable = void;
    static constexpr const char* DEFAULT_SUN_MATERIAL = "default_sun";
    static constexpr const char* FALLBACK_SUN_MATERIAL = "_DEFAULT_SUN_MATERIAL";

    // The default list: room for three planets and one default planet with
    // the default sun material ("default_sun", else "_DEFAULT_SUN_MATERIAL",
    // else none).
    SkyPlanetList();
    // Copies the planets and the user-positions flag.
    SkyPlanetList(const SkyPlanetList& other) = default;
    // Copies the planets only: the flag stays.
    SkyPlanetList& operator=(const SkyPlanetList& other);

    uint Count() const { return m_Planets.Count(); }
    SkyStaticParamsPlanet& operator[](uint i) { return m_Planets[i]; }
    const SkyStaticParamsPlanet& operator[](uint i) const { return m_Planets[i]; }
    Array<SkyStaticParamsPlanet>& GetPlanets() { return m_Planets; }
    const Array<SkyStaticParamsPlanet>& GetPlanets() const { return m_Planets; }

    // While set, position queries answer each planet's last position.
    bool HasUserPositions() const { return m_bUserPositions; }
    void SetUserPositions(bool user) { m_bUserPositions = user; }

    // The named material with a reference for the caller, or null (also
    // without a material system).
    static Material* FindMaterial(const char* name);

private:
    Array<SkyStaticParamsPlanet> m_Planets;
    bool m_bUserPositions = false;
};

// Where planet index of the list stands at the time of day (azimuth in
// (-pi, pi], zenith angle from straight up), stored as its last position.
// With user positions on, the last position is answered unchanged; so is it
// for a path that degenerates to no direction or an index past the list.
QLR_API void ComputePlanetPos(const SkyPlanetList& list, uint index, float dayTime, float& azimuth, float& zenith);

// The arc (radians) a planet travels from rise to set, and the azimuths of
// the middle and the end of its path.
QLR_API float ComputePlanetArc(const SkyStaticParamsPlanet& planet, float* middle = nullptr, float* end = nullptr);

// Reads the elements "Planet0", "Planet1", ... of a "StaticParams" element
// into the list, up to the first number without an element; without
// "Planet0" the list stays as it was. Each planet takes the next slot, whose
// earlier fields stay where the element has no attribute for them.
QLR_API void ReadSkyPlanets(const TiXmlElement* staticParams, SkyPlanetList& list);

} // namespace qlr
