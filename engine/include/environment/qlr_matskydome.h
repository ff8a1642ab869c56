// The material class "SkyDome": draws what the sky dome renderer, its
// layers, its star field and its lightnings queue on the dome (the colour
// dome, the night sky, static and dynamic clouds, star points and glows,
// lightning quads). Every item carries one sky item kind in its mesh flags
// and its producer's value block as user data; the class turns the block
// into shader constants, samplers and render states. It draws in the
// ambient pass only. The material system makes it under its row
// "MatSkyDome".
#pragma once
#include "materials/qlr_materialclass.h"
#include "materials/qlr_sharedref.h"
#include "materials/qlr_supershader.h"
#include "render/qlr_rendshader.h"

namespace qlr {

class QLR_API MatSkyDome : public MaterialClass {
public:
    // The sky item kinds, bits 17 to 23 of a mesh item's flags.
    enum SkyMeshKind : uint {
        SKYMESH_COLOR = 1u << 17,
        SKYMESH_NIGHTSKY = 1u << 18,
        SKYMESH_STATICCLOUD = 1u << 19,
        SKYMESH_DYNCLOUD = 1u << 20,
        SKYMESH_STARS = 1u << 21,
        SKYMESH_STARGLOW = 1u << 22,
        SKYMESH_LIGHTNING = 1u << 23,
    };
    static constexpr uint SKYMESH_KINDS = 0x7Fu << 17;

    // The vertex declarations, by their use.
    enum Declaration : uint {
        DECL_POSITION,      // float3 position
        DECL_POSITION_UV2,  // float3 position; stream 1 float2 coordinate
        DECL_POSITION_UV,   // float3 position, float2 coordinate
        DECL_STAR_POINTS,   // float4 position, colour
        DECL_REAL_STARS,    // float3 position; stream 1 float2 normal, colour
        DECL_LIGHTNING,     // short2 corner index
        DECL_COUNT
    };

    static uint MV_DYNCLOUD_MAP1, MV_DYNCLOUD_MAP2, MV_STATICSKY_MAP, MV_STATICSKYCOLOR_MAP, MV_NIGHTSKY_MAP,
        MV_RAINBOW_MAP, MV_LIGHTNING_MAP, MV_LIGHTNING_GLOW_MAP, MV_CLOUDNOISE_MAP, MV_LIGHTNINGS_COUNT, MV_GLOWS_COUNT,
        MV_V_OFFSET, MV_STAR_MAP, MV_STARNOISE_MAP, MV_MAX_STARSIZE, MV_MAX_STARSIZE_LIMIT, MV_MAX_STARNOISE,
        MV_STAR_REAL, MV_STAR_RAND_SEED, MV_STARS_COUNT, MV_STAR_BLICK_SPEED, MV_STAR_MAGNITUDE_SIZE_CHANGE,
        MV_STAR_MAGNITUDE_OPACITY_CHANGE, MV_STAR_COLOR_GAMMA, MV_STARGLOW_MAP, MV_STARGLOW_GAMMA, MV_STARGLOW_SCALE,
        MV_STARGLOW_LUM, MV_MAX_STARGLOW_NOISE;
    // U wrap, V border with transparent black.
    static uint SAS_WRAP_BORDER;

    explicit MatSkyDome(MaterialSystem* system);
    MatSkyDome(const MatSkyDome&) = delete;
    MatSkyDome& operator=(const MatSkyDome&) = delete;
    ~MatSkyDome() override;

    const char* GetName() const override { return "SkyDome"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnMaterialFinalize(Material* material) override;
    void OnSet(const MaterialHost* host, PassType pass) override;
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* data) override;
    void SetModel(const MaterialHost* host, PassType pass, DrawnObject* object) override;
    void RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh, void* data) override;
    bool IsCompatible(const MaterialDescription& description) override;

    uint GetDeclaration(Declaration which) const { return which < DECL_COUNT ? m_Declarations[which] : 0; }

private:
    // The permutations of the plain dynamic cloud pair, "RAINBOW" and "PROJ".
    enum CloudVariant : uint { CLOUD_PLAIN, CLOUD_RAINBOW, CLOUD_PROJ, CLOUD_VARIANTS };
    // Stars plain, "REAL", "GLOW", "REAL" and "GLOW".
    enum StarVariant : uint { STAR_PLAIN, STAR_REAL, STAR_GLOW, STAR_REAL_GLOW, STAR_VARIANTS };

    void RenderColor(const MaterialHost& host, Material* material, const IMesh* mesh, const void* block);
    void RenderNightSky(const MaterialHost& host, Material* material, const void* block);
    void RenderStaticCloud(const MaterialHost& host, Material* material, const void* block, float lightScale);
    void RenderDynamicCloud(const MaterialHost& host, Material* material, const void* block);
    void RenderStars(const MaterialHost& host, Material* material, const void* block, bool glow);
    void RenderLightning(const MaterialHost& host, Material* material, const void* lightning);
    // The three sky view rows with the height translation of the item.
    void SkyViewRows(float height, float rows[3][4]) const;

    SharedRef<ISuperShader> m_ColorVS;
    SharedRef<ISuperShader> m_ColorPS;
    SharedRef<VertexShader> m_StaticCloudVS;
    SharedRef<PixelShader> m_StaticCloudPS;
    SharedRef<VertexShader> m_DynCloudVS[CLOUD_VARIANTS];
    SharedRef<PixelShader> m_DynCloudPS[CLOUD_VARIANTS];
    SharedRef<VertexShader> m_StarsVS[STAR_VARIANTS];
    SharedRef<PixelShader> m_StarsPS;
    SharedRef<VertexShader> m_LightningVS;
    SharedRef<PixelShader> m_LightningPS;
    SharedRef<PixelShader> m_LightningGlowPS;
    // The night sky draws with no shader of this class.
    SharedRef<VertexShader> m_NightSkyVS;
    SharedRef<PixelShader> m_NightSkyPS;
    uint m_Declarations[DECL_COUNT] = {};
};

} // namespace qlr
