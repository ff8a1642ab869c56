// "Generic": the root of the lit surface materials. It declares the
// variables every lit surface understands, derives the material flags from
// them, and provides the vertex layouts, the instance-index buffer and the
// colour shader its descendants draw with. It draws nothing itself and is
// never chosen for a mesh: a material naming it is cloned onto the first
// descendant that accepts the mesh format.
#pragma once
#include "materials/qlr_materialclass.h"
#include "materials/qlr_sharedref.h"

namespace qlr {

class PixelShader;
class Renderer;
class VertexBuffer;
struct FColor;

// The two specular registers of a light pass (PS c5, then c6).
struct SpecularParamsPS {
    float combined[4]; // specular colour x light colour, w the exponent
    float bias[4];
};

class QLR_API MatGeneric : public MaterialClass {
public:
    // Instances one draw call can index (the instance buffer's entries).
    static constexpr uint MAX_INSTANCES = 54;
    static constexpr uint NUM_DECLARATIONS = 5;
    enum Declaration : uint {
        DECL_FULL = 0,     // normal, tangent, binormal, one UV set
        DECL_FULL_UV2 = 1, // the same with a second UV set
        DECL_POSITION = 2,
        DECL_POSITION_UV = 3,
        DECL_POSITION_UV2 = 4,
    };
    // Material flag bits the class derives.
    enum : uint {
        FLAG_ZWRITE = 1u << 17,
        FLAG_ZENABLE = 1u << 18,
        FLAG_ALPHATEST = 1u << 19,
        FLAG_STATICENVMAP = 1u << 20,
        FLAG_INSTANCED = 1u << 21,
        FLAG_ACCEPTREFLECTION = 1u << 14,
        FLAG_ACCEPTSPECULARS = 1u << 15,
    };

    explicit MatGeneric(MaterialSystem* system);

    const char* GetName() const override { return "Generic"; }
    bool IsAbstract() const override { return true; }
    bool HasType(CStr type) const override;
    int CompareMaterials(const Material* a, const Material* b) const override;
    int OnInit(TiXmlElement* settings) override;
    bool TouchTextures(Material* material) override;
    void OnMaterialFinalize(Material* material) override;
    bool IsCompatible(uint flags) const override { return (flags & (1u << 11)) != 0; }
    bool IsCompatible(const MaterialDescription&) override { return false; }
    void OnSet(const MaterialHost* host, PassType pass) override;
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData) override;
    void SetModel(const MaterialHost* host, PassType pass, DrawnObject* context) override;
    void BeginInstanced(const MaterialHost* host, PassType pass, DrawnObject* context, Material* material,
                        IMesh* mesh, void* passData) override;
    uint GetMaxInstances() override { return MAX_INSTANCES; }
    Texture* GetDiffuseTexture(const Material* material) override;

    // The alpha test of a material (its reference read from `alphaTestVar`)
    // and its depth state in a pass, from the flag bits above; the decal
    // class derives the same bits and sets its passes up the same way.
    static void SetAlphaTestAndDepth(Renderer* r, const Material* material, PassType pass, uint alphaTestVar);

    // The exponent of a "specularpower" value: the broken line through
    // (0, 2), (1/3, 12), (2/3, 50), (1, 400), falling to 0 at -1/3 and 4/3.
    static float SpecularPower(float power);

    // Builds the five vertex layouts (with blend weights and indices after
    // the position when skinned; else each ends with the instance index in
    // stream 1).
    void CreateVertexDeclarations(bool skinned);
    uint GetDeclaration(uint which) const { return which < NUM_DECLARATIONS ? m_Declarations[which] : 0; }
    PixelShader* GetColorPS() const { return m_pColorPS; }
    VertexBuffer* GetInstanceBuffer() const { return m_pInstanceVB; }

    // For a light that is not directional VS c11 = (position, 1 / radius;
    // 0 for a radius of 0); for one that is not a point light VS c12 =
    // (direction, 1). Nothing without a light.
    void SetLightVSConstants(const MaterialHost* host, const void* light) const;
    // PS c5 = the material's combined specular times the light colour (w:
    // its exponent), PS c6 = its specular bias (0 when unset); non-finite
    // products are sent as 0.
    void SetSpecularLightPSConstants(const Material* material, const FColor& light) const;
    static void SetSpecularLightPSConstants(SpecularParamsPS* out, const Material* material, const FColor& light);
    // PS c5 and c6 = 0.
    void ClearSpecularLightPSConstants() const;

    static uint MV_DIFFUSE_MAP, MV_DIFFUSE_MAP2, MV_LERP_MCMAP, MV_AS_MAP, MV_COLOR, MV_AMBIENT, MV_EMISSIVE,
        MV_NORMAL_MAP, MV_SPECULAR, MV_SPECULAR_TINT, MV_SPECULAR_COMBINED, MV_SPECULAR_BIAS, MV_SPECULAR_POWER,
        MV_SPECULAR_EXP, MV_SHADOW_POWER, MV_NMAP_ATTENUATION, MV_OVERLAY_MAP, MV_PARALLAX_SCALE,
        MV_ENVIRONMENT_MAP, MV_REFLECTION, MV_REFLECTION_TINT, MV_FRESNEL, MV_ALPHA_TEST, MV_BLEND_MODE, MV_ZENABLE,
        MV_ZWRITE;

    // True for a reflection taken from the normal map's alpha ("$nmapalpha",
    // stored as -1): any negative value, and a NaN, count as that.
    static bool IsReflectionFromAlpha(float r) { return r < 0.0f || r != r; }

protected:
    // VS c0-c3 with a black fog: no colour, the height fog of the eye.
    void SendBlackFog(const MaterialHost* host) const;
    // VS c12 = the object's ambient-light direction (w 0).
    void SendAmbientDirection(const MaterialHost* host, const DrawnObject* context) const;
    // Replaces non-finite constants of the material's float and colour
    // variables: a NaN by the declared default, an infinity by the end of
    // the declared range (the default when there is none). Logs once per
    // material when anything changed.
    void RepairNonFinite(Material* material) const;
    // Binds the texture of a material variable (as the host resolves it) to
    // a sampler with the variable's address mode.
    void BindMap(uint sampler, const Material* material, uint index, const MaterialHost* host) const;
    // The maps of a lit ambient pass: the diffuse map on sampler 0, the
    // normal texture on 1, and when the material sets them the second
    // diffuse map on 2 (its lerp switch in PS b0) and the AS map on 3.
    // Answers the two options the set maps choose.
    struct LitMaps {
        int mcmap = 0;
        int asmap = 0;
    };
    LitMaps BindLitAmbientMaps(const Material* material, const MaterialHost* host, Texture* normal) const;
    // The filters of those maps' samplers: diffuse on 0, 2 and 3, normal
    // map on 1.
    static void SetLitMapFilters();

    uint m_Declarations[NUM_DECLARATIONS] = {};

private:
    SharedRef<VertexBuffer> m_pInstanceVB;
    SharedRef<PixelShader> m_pColorPS;
};

} // namespace qlr
