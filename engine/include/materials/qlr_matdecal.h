// "Decal" and "DecalTree": lit, optionally parallax-mapped surface decals
// drawn over geometry with a depth bias, a fade towards the end of the
// depth texture's distance and a fade by the world decal's remaining life.
// Decals draw their own meshes, one draw per mesh, never instanced.
// "DecalTree" is the same family with the tree forms of the vertex
// shaders.
#pragma once
#include "materials/qlr_materialclass.h"
#include "materials/qlr_sharedref.h"

namespace qlr {

class ISuperShader;
class PixelShader;
struct FColor;

class QLR_API MatDecal : public MaterialClass {
public:
    enum Declaration : uint {
        DECL_DECAL = 0,       // tangent frame, TEXCOORD1 reading TEXCOORD0's bytes
        DECL_TWO_UV = 1,      // tangent frame, two UV sets
        DECL_POSITION = 2,    // position only
        DECL_POSITION_UV = 3, // position, 12 bytes skipped, one UV set
        NUM_DECLARATIONS
    };
    enum Shader : uint {
        SS_AMBIENT_VS,
        SS_LIGHT_VS,
        SS_DEPTH_VS,
        SS_DEPTHWRITE_PS,
        SS_AMBIENT_PS,
        SS_LIGHT_PS,
        NUM_SHADERS
    };
    enum : uint {
        FLAG_ACCEPTSPECULARS = 1u << 15,
        FLAG_ZWRITE = 1u << 17,
        FLAG_ZENABLE = 1u << 18,
        FLAG_ALPHATEST = 1u << 19,
        FLAG_INSTANCED = 1u << 21,
    };
    // The mesh flag telling that the mesh's user record is its world decal.
    static constexpr uint MESH_HAS_DECAL = 0x20;

    explicit MatDecal(MaterialSystem* system);

    const char* GetName() const override { return "Decal"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    int CompareMaterials(const Material* a, const Material* b) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnMaterialFinalize(Material* material) override;
    void OnSet(const MaterialHost* host, PassType pass) override;
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData) override;
    void SetModel(const MaterialHost* host, PassType pass, DrawnObject* context) override;
    void RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh,
                    void* passData) override;
    bool IsCompatible(uint flags) const override { return (flags & ((1u << 7) | (1u << 11))) != 0; }
    bool IsCompatible(const MaterialDescription& description) override;
    Texture* GetDiffuseTexture(const Material* material) override;

    // The four layouts (blend weights and indices after the position when
    // skinned); none has an instance stream.
    void CreateVertexDeclarations(bool skinned);
    uint GetDeclaration(uint which) const { return which < NUM_DECLARATIONS ? m_Declarations[which] : 0; }
    PixelShader* GetColorPS() const { return m_pColorPS; }
    ISuperShader* GetShader(uint which) const { return which < NUM_SHADERS ? m_Shaders[which].Get() : nullptr; }

    // VS c11 = (position, 1 / radius) unless the light is directional, VS
    // c12 = (direction, 1) unless it is a point light.
    void SetLightVSConstants(const MaterialHost* host, const void* light) const;
    // PS c5 = "speculartint" x the light colour (w "specularexp"), PS c6 =
    // "specularbias" four times; non-finite products are sent as 0.
    void SetSpecularLightPSConstants(const Material* material, const FColor& light) const;
    static void SetSpecularLightPSConstants(float out[2][4], const Material* material, const FColor& light);
    // PS c5 and c6 = 0.
    void ClearSpecularLightPSConstants() const;

    // VS c23 for a depth-texture distance: fade start b, 0, 0, 1 / (a - b).
    static void DistanceFade(float distance, float out[4]);
    // The life-time fade of PS c8 for a decal's fade parameter and life.
    static float LifeFade(float fade, float lifeTime);

    static uint MV_DIFFUSE_MAP, MV_AHS_MAP, MV_COLOR, MV_AMBIENT, MV_EMISSIVE, MV_NORMAL_MAP, MV_SPECULAR_TINT,
        MV_SPECULAR_BIAS, MV_SPECULAR_POWER, MV_SPECULAR_EXP, MV_SHADOW_POWER, MV_PARALLAX_SCALE, MV_PARALLAX_OFFSET,
        MV_ALPHA_TEST, MV_BLEND_MODE, MV_USE_VERTEX_ALPHA, MV_ZENABLE, MV_ZWRITE;

    // The decal blend-mode list: an empty name for no blending (0), then
    // the five shared blend words.
    static const ParmEnum* const* BlendModes();

protected:
    // Requests the six families with the fixed define (or none) of the
    // vertex shaders.
    int InitShaders(const char* vertexDefine);

    uint m_Declarations[NUM_DECLARATIONS] = {};
    SharedRef<PixelShader> m_pColorPS;
    SharedRef<ISuperShader> m_Shaders[NUM_SHADERS];
};

class QLR_API MatDecalTree : public MatDecal {
public:
    explicit MatDecalTree(MaterialSystem* system) : MatDecal(system) {}

    const char* GetName() const override { return "DecalTree"; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void SetModel(const MaterialHost* host, PassType pass, DrawnObject* context) override;
    using MatDecal::IsCompatible;
    bool IsCompatible(const MaterialDescription& description) override;
};

} // namespace qlr
