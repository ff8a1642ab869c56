// The material classes the sky renderer draws with, as the material system
// sees them: their names and types. Their drawing belongs to that renderer.
// The terrain's class is in qlr_terraingenmaterial.h, the grass class in the
// terrain (terrain/qlr_grassmaterialclass.h).
#pragma once
#include "materials/qlr_materialclass.h"

namespace qlr {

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
