// The material classes the terrain, grass and sky renderers draw with, as
// the material system sees them: their names, abstractness and types, the
// accessors through which their renderers read the shaders and materials
// they hold, and the grass distance settings. Their drawing belongs to
// those renderers; until they fill them, the accessors answer null.
#pragma once
#include <vector>

#include "materials/qlr_materialclass.h"
#include "materials/qlr_sharedref.h"

namespace qlr {

class PixelShader;
class VertexShader;

// Terrain materials: abstract, so terrain materials get no sort ID and are
// never picked as a variant's class.
class QLR_API TerrainGenMaterial : public MaterialClass {
public:
    explicit TerrainGenMaterial(MaterialSystem* system);
    TerrainGenMaterial(const TerrainGenMaterial& other);
    TerrainGenMaterial& operator=(const TerrainGenMaterial& other);
    ~TerrainGenMaterial() override;

    const char* GetName() const override { return "TerrainMaterial"; }
    bool IsAbstract() const override { return true; }
    bool HasType(CStr type) const override;
    void OnReloadShaders() override {}

    VertexShader* GetTerrainShadowVS() const { return m_ShadowVS.Get(); }
    PixelShader* GetTerrainShadowPS() const { return m_ShadowPS.Get(); }
    PixelShader* GetTerrainShadowPSBlur() const { return m_ShadowPSBlur.Get(); }
    // The renderer's vertex declaration handle (0 for none).
    uint GetTerrainShadowVD() const { return m_iShadowVD; }
    uint GetRenderSettingLevel() const { return m_iRenderSettingLevel; }
    Material* GetSuperTextureMaterial() const { return m_SuperTextureMaterial.Get(); }
    Material* GetDebugMaterial() const { return m_DebugMaterial.Get(); }
    // The detail material of that index; null past the list.
    Material* GetDetailMaterial(uint index) const
    {
        return index < m_DetailMaterials.size() ? m_DetailMaterials[index].Get() : nullptr;
    }

protected:
    SharedRef<VertexShader> m_ShadowVS;
    SharedRef<PixelShader> m_ShadowPS;
    SharedRef<PixelShader> m_ShadowPSBlur;
    uint m_iShadowVD = 0;
    uint m_iRenderSettingLevel = 0;
    SharedRef<Material> m_SuperTextureMaterial;
    SharedRef<Material> m_DebugMaterial;
    std::vector<SharedRef<Material>> m_DetailMaterials;
};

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
