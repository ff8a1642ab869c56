// "WaterPool": pools, lakes and rivers drawn as translucent surfaces with
// animated normal maps, refraction of the scene behind, reflection, sun
// specular, foam, an optional user texture, caustics and shore blending
// against the terrain a pool lies on. Draws in the two ambient passes
// (alpha-blended over the scene) and the light pass (each light added).
// Two quality levels, the "oceandetail" value of the "render" settings,
// each with its own eight shader families (defines OPT0 or OPT1); level 1
// also rebuilds view rays for the depth effects and enables caustics.
#pragma once
#include "materials/qlr_materialclass.h"
#include "materials/qlr_sharedref.h"

namespace qlr {

class ISuperShader;

class QLR_API MatWaterPool : public MaterialClass {
public:
    static constexpr int WATER_RENDER_MAX_LEVEL = 1;

    // The shader families of the current level, in this order.
    enum Shader : uint {
        SS_VS,
        SS_VS_TERRAIN,
        SS_VS_TERRAIN_LIGHT,
        SS_VS_LIGHT,
        SS_PS,
        SS_PS_TERRAIN,
        SS_PS_LIGHT,
        SS_PS_TERRAIN_LIGHT,
        NUM_SHADERS
    };
    enum Declaration : uint { DECL_ONE_UV, DECL_TWO_UV, NUM_DECLARATIONS };

    explicit MatWaterPool(MaterialSystem* system);

    const char* GetName() const override { return "WaterPool"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnReloadShaders() override {}
    bool OnChangeSettings(TiXmlElement* settings) override;
    void OnMaterialFinalize(Material* material) override;
    void OnSet(const MaterialHost* host, PassType pass) override;
    void OnUnset(const MaterialHost* host, PassType pass) override;
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData) override;
    void SetModel(const MaterialHost* host, PassType pass, DrawnObject* context) override;
    void RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh,
                    void* passData) override;
    bool IsCompatible(uint flags) const override { return (flags & 0x800u) != 0; }
    bool IsCompatible(const MaterialDescription& description) override;

    // Requests the eight families of every level (the references then hold
    // level 1's), or of the current level only.
    void LoadSettingShaders(bool allLevels);

    // -1 until the settings were read.
    int GetLevel() const { return m_iLevel; }
    ISuperShader* GetShader(uint which) const { return which < NUM_SHADERS ? m_Shaders[which].Get() : nullptr; }
    uint GetDeclaration(uint which) const { return which < NUM_DECLARATIONS ? m_Declarations[which] : 0; }
    // The sum of the four wave sines of the last BeginPass.
    float GetWaveSum() const { return m_fWaveSum; }

    static uint MV_COLOR, MV_EMISSIVE, MV_EMISSIVE_USER_FOAM, MV_WATER_EXT, MV_DEPTH_BLEND, MV_WIND_INFL,
        MV_WIND_WAVES, MV_NORMAL_MAP, MV_MAPPING, MV_NORMAL_POWER, MV_SPEC_NORMAL_MUL, MV_NORMAL_DEPTH_BLEND,
        MV_REFL_COLOR, MV_REFL_AMOUNT, MV_FRESNEL, MV_REFRACT_OFFSET, MV_REFRACT_SCALE, MV_CHROMATIC, MV_SHININESS,
        MV_SUN_INFLUENCE, MV_SHADOW_POWER, MV_LOCAL_LIGHT, MV_CAUSTIC_MAP, MV_CAUSTIC, MV_WETFLOOR, MV_FOAM_MAP,
        MV_FOAM_BLEND, MV_FOAM_MAPPING, MV_FOAM_NORMALMOVE, MV_FOAM_POWER, MV_FOAM_COLOR, MV_USER_NORMALTEX,
        MV_USER_COLORTEX, MV_USER_MAPPING, MV_USER_BLEND, MV_USER_SHARPNESS, MV_USER_TEX_MOVE, MV_USER_NORMAL_INF,
        MV_TERRAIN, MV_TEMP_MOVE, MV_TEMP_LASTFRAME, MV_ENVIRONMENT_MAP;

private:
    float m_fWaveSum = 0.0f;
    SharedRef<ISuperShader> m_Shaders[NUM_SHADERS];
    uint m_Declarations[NUM_DECLARATIONS] = {};
    int m_iLevel = -1;
};

} // namespace qlr
