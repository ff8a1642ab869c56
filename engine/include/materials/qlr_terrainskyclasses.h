// The material classes the grass and sky renderers draw with, as the
// material system sees them: their names and types, and the grass distance
// settings. Their drawing belongs to those renderers. The terrain's class
// is in qlr_terraingenmaterial.h.
#pragma once
#include "materials/qlr_materialclass.h"

namespace qlr {

class QLR_API GrassMaterialClass : public MaterialClass {
public:
    // The grass renderer's two values, then the distances the fade uses:
    // a grass blade at distance x fades by x * fadeScale + fadeOffset, 1 at
    // the fade start and 0 at the visible distance.
    struct RenderSettings {
        float rendererValues[2];
        float distance;
        float fadeStart;
        float fadeRatio; // fade start / distance
        float fadeScale;
        float fadeOffset;
    };

    explicit GrassMaterialClass(MaterialSystem* system);
    GrassMaterialClass(const GrassMaterialClass& other);
    GrassMaterialClass& operator=(const GrassMaterialClass& other);
    ~GrassMaterialClass() override;

    const char* GetName() const override { return "Grass"; }
    bool HasType(CStr type) const override;

    // Visible distance d, limited to 32 ... 6399, and a fade start of d times
    // the current fade ratio (taken before the limit), limited to 32 ... the
    // distance minus 1 (the distance minus 1 wins for the shortest distance).
    void SetRenderOptions(float distance);
    RenderSettings& GetRenderOptions() { return m_Settings; }
    const RenderSettings& GetRenderOptions() const { return m_Settings; }

protected:
    RenderSettings m_Settings = {};
};

class QLR_API MatSkyDome : public MaterialClass {
public:
    explicit MatSkyDome(MaterialSystem* system) : MaterialClass(system) {}
    const char* GetName() const override { return "SkyDome"; }
    bool HasType(CStr type) const override;
};

class QLR_API MatSkyDomePlanet : public MaterialClass {
public:
    explicit MatSkyDomePlanet(MaterialSystem* system) : MaterialClass(system) {}
    const char* GetName() const override { return "SkyDomePlanet"; }
    bool HasType(CStr type) const override;
    void OnReloadShaders() override {}
};

class QLR_API MatLensFlare : public MaterialClass {
public:
    explicit MatLensFlare(MaterialSystem* system) : MaterialClass(system) {}
    const char* GetName() const override { return "SkyDomeLensFlare"; }
    bool HasType(CStr type) const override;
    void OnReloadShaders() override {}
};

} // namespace qlr
