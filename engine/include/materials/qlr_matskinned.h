// The skinned lit surface classes: "GenericSkinned", "DoubleSideSkinned"
// and "HumanSkin". They draw like "GenericVertexlit", with skinning instead
// of instancing: the vertex shaders take the bone matrices of each object's
// mesh from VS c36 on and a bone-weight mask in VS c4-c5, and objects of a
// batch are drawn one by one.
#pragma once
#include "materials/qlr_matvertexlit.h"

namespace qlr {

class QLR_API MatSkinnedPerpixDX9 : public MatVertexLitPerpixDX9 {
public:
    // Bone matrices start here, three registers each.
    static constexpr uint FIRST_BONE_REGISTER = 36;
    // What fits in the vertex shader's 256 registers from there.
    static constexpr uint MAX_BONES = (256 - FIRST_BONE_REGISTER) / 3;

    explicit MatSkinnedPerpixDX9(MaterialSystem* system) : MatVertexLitPerpixDX9(system) {}

    const char* GetName() const override { return "GenericSkinned"; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh,
                    void* passData) override;
    void BeginInstanced(const MaterialHost* host, PassType pass, DrawnObject* context, Material* material,
                        IMesh* mesh, void* passData) override;
    void RenderInstances(const MaterialHost* host, PassType pass, IMesh* mesh, DrawnObject** contexts,
                         uint count) override;
    using MatGeneric::IsCompatible;
    bool IsCompatible(const MaterialDescription& description) override;

    // VS c4-c5: the weight mask for 1 to 4 weights per vertex (others are
    // taken as the nearest of those).
    void SendWeightMask(uint weightsPerVertex) const;
    // VS c36 on: the mesh's bone matrices for that object (nothing when the
    // pipeline's pool does not hold them); at most MAX_BONES.
    void SendBones(const MaterialHost* host, const DrawnObject* context, const IMesh* mesh) const;

protected:
    bool NamesOtherClass(const MaterialDescription& description) const;
};

class QLR_API MatDoubleSideSkinnedDX9 : public MatSkinnedPerpixDX9 {
public:
    explicit MatDoubleSideSkinnedDX9(MaterialSystem* system);

    const char* GetName() const override { return "DoubleSideSkinned"; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnMaterialFinalize(Material* material) override;
    // Adds PS c17 = (a, 1 - a, -a b, b (1 - a)) in the ambient and light
    // passes, a the normal-map attenuation, b the back-face attenuation.
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData) override;
    using MatGeneric::IsCompatible;
    bool IsCompatible(const MaterialDescription& description) override;

    static uint MV_BACKFACE_ATTENUATION;
};

class QLR_API MatHumanSkin : public MatSkinnedPerpixDX9 {
public:
    explicit MatHumanSkin(MaterialSystem* system) : MatSkinnedPerpixDX9(system) {}
    MatHumanSkin(const MatHumanSkin&) = delete;
    MatHumanSkin& operator=(const MatHumanSkin&) = delete;

    const char* GetName() const override { return "HumanSkin"; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    bool TouchTextures(Material* material) override;
    void OnMaterialFinalize(Material* material) override;
    void OnSet(const MaterialHost* host, PassType pass) override;
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData) override;
    using MatGeneric::IsCompatible;
    bool IsCompatible(const MaterialDescription& description) override;

    static uint MV_RIM_POWER, MV_RIM_BIAS, MV_RIM_WEIGHT, MV_LIGHT_TRANS, MV_LIGHT_TRANS_WEIGHT, MV_LAMBERT_BIAS,
        MV_DEBUG_MODE, MV_SUBDERMAL_MASK;

private:
    // The two debug variants of the skin shader (built, never bound).
    SharedRef<ISuperShader> m_pDebugSkin[2];
};

} // namespace qlr
