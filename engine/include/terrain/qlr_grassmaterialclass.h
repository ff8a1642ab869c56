// The material class "Grass": the materials the terrain layers name in
// their "plantmat" variable. It declares the grass variables (density,
// blade shape, wind, plant types, textures), checks them when a material is
// finalised and has the grass material manager rebuild the plants, reads
// the grass settings ("grassdist", "grassquality", "grasslod" of "render"),
// and sets the device up for the passes that draw grass clusters: states,
// textures and the constants that turn the shared plant geometry into the
// grass of one cluster.
#pragma once

#include "materials/qlr_materialclass.h"
#include "materials/qlr_sharedref.h"
#include "terrain/qlr_clustermaterialentry.h"

namespace qlr {

class ISuperShader;
class PixelShader;
class VertexShader;

class QLR_API GrassMaterialClass : public MaterialClass {
public:
    // The level-of-detail shift and depth flag, the draw (far) and fade
    // start (near) distances, near / far, and the fade: a blade at distance
    // x fades by x * fadeScale + fadeOffset, 1 at near and 0 at far.
    struct RenderSettings {
        int lodShift = 1;
        int depth = 1;
        float distance = 3200.0f;
        float fadeStart = 2560.0f;
        float fadeRatio = 0.8f;
        float fadeScale = 1.0f / (2560.0f - 3200.0f);
        float fadeOffset = -3200.0f / (2560.0f - 3200.0f);
    };

    static uint MV_PLANTS_PM, MV_BLADES_COUNT, MV_HEIGHT_CENTER, MV_HEIGHT_OFFSET, MV_EDGE_CENTER, MV_EDGE_OFFSET,
        MV_ZENITH_CENTER, MV_ZENITH_OFFSET, MV_WIND_GLOBAL, MV_WIND_LOCAL, MV_WIND_FREQ, MV_WIND_LOCALSPD,
        MV_WIND_LOCALCIRC, MV_WIND_LIGHT, MV_OVERLAP, MV_DISTRIBUTION, MV_SCALE_DISTRIBUTION, MV_DIFFUSE_MAP,
        MV_DISTRIB_MAP, MV_DISTRIB_UV_SCALE, MV_PLANTS_IN_MAP, MV_SHADOW_POWER;
    // Pixel sampler 2 (diffuse): wrapped in U, clamped in V.
    static uint SAS_WRAP_CLAMP;
    static constexpr int GRASS_RENDER_MAX_DIST = 20;
    static constexpr int GRASS_RENDER_MAX_LOD = 3;
    // The plant vertex: 12 bytes.
    static constexpr uint VERTEX_STRIDE = 12;

    explicit GrassMaterialClass(MaterialSystem* system);
    GrassMaterialClass(const GrassMaterialClass& other);
    GrassMaterialClass& operator=(const GrassMaterialClass& other);
    ~GrassMaterialClass() override;

    const char* GetName() const override { return "Grass"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    // By creation flags, then by diffuse map.
    int CompareMaterials(const Material* a, const Material* b) const override;
    int OnInit(TiXmlElement* settings) override;
    bool OnChangeSettings(TiXmlElement* settings) override;
    void OnMaterialFinalize(Material* material) override;
    void OnSet(const MaterialHost* host, PassType pass) override;
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* data) override;
    void SetModel(const MaterialHost* host, PassType pass, DrawnObject* object) override;
    void RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh, void* data) override;
    using MaterialClass::IsCompatible;
    // A description of the class "Grass" (exact).
    bool IsCompatible(const MaterialDescription& description) override;
    // The diffuse map is set and holds a texture.
    bool IsMaterialValid(const Material* material) const;

    // near and far limited to 32 ... 6399 and 32 ... far - 1; a lod or
    // depth of -1 keeps the value (a lod taken as unsigned, at most 3; a
    // depth 0 or 1).
    void SetRenderOptions(float nearDistance, float farDistance, int lod, int depth);
    // The draw distance, the fade start keeping its ratio to it.
    void SetRenderOptions(float distance);
    RenderSettings& GetRenderOptions() { return m_Settings; }
    const RenderSettings& GetRenderOptions() const { return m_Settings; }
    bool HasVertexTextures() const { return m_bVertexTexture; }
    uint GetDeclaration() const { return m_iDeclaration; }

private:
    // Sets one register of the shared vertex-constant block.
    static void Stage(uint reg, const Vector4& v);

    uint m_iDeclaration = 0;
    uint m_iLastTile = 0xFFFFFFFFu;
    const void* m_pLastBlock = nullptr;
    bool m_bLastValid = false;
    SharedRef<PixelShader> m_pPS, m_pPSNoPremul, m_pPSDebug;
    SharedRef<ISuperShader> m_pVS;
    SharedRef<ISuperShader> m_pPSDepth;
    SharedRef<VertexShader> m_pVSDepth, m_pVSDepthDistr;
    // Plain, projected, spot and projected spot light.
    SharedRef<PixelShader> m_pPSLight[4];
    SharedRef<ISuperShader> m_pVSLight[4];
    RenderSettings m_Settings;
    bool m_bVertexTexture = false;
    bool m_bDistribution = false;
    uint m_iCheckedFrame = 0xFFFFFFFFu;
    PassType m_iPass = PASS_AMBIENT;
};

} // namespace qlr
