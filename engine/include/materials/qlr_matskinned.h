// The skinned lit surface classes: "GenericSkinned", "DoubleSideSkinned"
// and "HumanSkin". They draw like the vertex-lit family, with skinning
// instead of instancing: the vertex shaders take the bone matrices of each
// object's mesh from VS c36 on and a bone-weight mask in VS c4-c5, and
// objects of a batch are drawn one by one.
#pragma once
#include "materials/qlr_matgeneric.h"
#include "materials/qlr_matlitdraw.h"

namespace qlr {

class QLR_API MatSkinnedPerpixDX9 : public MatGeneric {
public:
    // Bone matrices start here, three registers each.
    static constexpr uint FIRST_BONE_REGISTER = 36;
    // What fits in the vertex shader's 256 registers from there.
    static constexpr uint MAX_BONES = (256 - FIRST_BONE_REGISTER) / 3;

    explicit MatSkinnedPerpixDX9(MaterialSystem* system);
    MatSkinnedPerpixDX9(const MatSkinnedPerpixDX9&) = delete;
    MatSkinnedPerpixDX9& operator=(const MatSkinnedPerpixDX9&) = delete;

    const char* GetName() const override { return "GenericSkinned"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnMaterialFinalize(Material* material) override;
    void OnSet(Pipeline* pipeline, PassType pass) override;
    void BeginPass(Pipeline* pipeline, PassType pass, Material* material, void* passData) override;
    void SetModel(Pipeline* pipeline, PassType pass, ModelContext* context) override;
    void RenderPass(Pipeline* pipeline, PassType pass, Material* material, IMesh* mesh, void* passData) override;
    void BeginInstanced(Pipeline* pipeline, PassType pass, ModelContext* context, Material* material, IMesh* mesh,
                        void* passData) override;
    void RenderInstances(Pipeline* pipeline, PassType pass, IMesh* mesh, ModelContext** contexts,
                         uint count) override;
    using MatGeneric::IsCompatible;
    bool IsCompatible(const MaterialDescription& description) override;

    // VS c4-c5: the weight mask for 1 to 4 weights per vertex (others are
    // taken as the nearest of those).
    void SendWeightMask(uint weightsPerVertex) const;
    // VS c36 on: the mesh's bone matrices for that object (nothing when the
    // pipeline's pool does not hold them); at most MAX_BONES.
    void SendBones(const Pipeline* pipeline, const ModelContext* context, const IMesh* mesh) const;

    const LitShaderSet& GetShaders() const { return m_Shaders; }

protected:
    // The generic set-up, the skinned layouts and the skinned shader set.
    int InitSkinned(TiXmlElement* settings);
    // An unset diffusemap becomes white.
    void GiveWhiteDiffuse(Material* material) const;
    bool NamesOtherClass(const MaterialDescription& description) const;

    LitShaderSet m_Shaders;
};

class QLR_API MatDoubleSideSkinnedDX9 : public MatSkinnedPerpixDX9 {
public:
    explicit MatDoubleSideSkinnedDX9(MaterialSystem* system);

    const char* GetName() const override { return "DoubleSideSkinned"; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnMaterialFinalize(Material* material) override;
    void BeginPass(Pipeline* pipeline, PassType pass, Material* material, void* passData) override;
    using MatGeneric::IsCompatible;
    bool IsCompatible(const MaterialDescription& description) override;

    static uint MV_BACKFACE_ATTENUATION;
};

class QLR_API MatHumanSkin : public MatSkinnedPerpixDX9 {
public:
    explicit MatHumanSkin(MaterialSystem* system);
    ~MatHumanSkin() override;

    const char* GetName() const override { return "HumanSkin"; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    bool TouchTextures(Material* material) override;
    void OnMaterialFinalize(Material* material) override;
    void OnSet(Pipeline* pipeline, PassType pass) override;
    void BeginPass(Pipeline* pipeline, PassType pass, Material* material, void* passData) override;
    using MatGeneric::IsCompatible;
    bool IsCompatible(const MaterialDescription& description) override;

    static uint MV_RIM_POWER, MV_RIM_BIAS, MV_RIM_WEIGHT, MV_LIGHT_TRANS, MV_LIGHT_TRANS_WEIGHT, MV_LAMBERT_BIAS,
        MV_DEBUG_MODE, MV_SUBDERMAL_MASK;

private:
    // The two debug variants of the skin shader (built, never bound).
    ISuperShader* m_pDebugSkin[2] = {};
};

} // namespace qlr
