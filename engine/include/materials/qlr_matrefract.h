// "Refract": meshes, static or skinned, that bend what has already been
// drawn. The pixel shader samples the screen copy (the render view) at
// coordinates displaced by a signed du/dv bump map turned by a 2 x 2
// refraction matrix, with optional specular from the lit surface variables;
// while the vendor library's stereo output is on a shader variant reads the
// stereo parameters. Materials go to the overlay sort group, drawn after
// the scene they bend, and draw in the two ambient passes only.
#pragma once
#include "materials/qlr_matgeneric.h"

namespace qlr {

class ISuperShader;

class QLR_API MatRefract : public MatGeneric {
public:
    enum Shader : uint { SS_VS, SS_PS, SS_PS_STEREO, NUM_SHADERS };
    // Layouts, chosen per material by 2 x skinned + second UV set.
    enum Layout : uint { LAYOUT_STATIC = 0, LAYOUT_STATIC_UV2 = 1, LAYOUT_SKINNED = 2, LAYOUT_SKINNED_UV2 = 3 };
    // Bone matrices start here, three registers each; what fits in the
    // vertex shader's 256 registers from there.
    static constexpr uint FIRST_BONE_REGISTER = 36;
    static constexpr uint MAX_BONES = (256 - FIRST_BONE_REGISTER) / 3;
    // Mesh format bits: skinned vertices, a second texture-coordinate set.
    static constexpr uint FORMAT_SKINNED = 0x4;
    static constexpr uint FORMAT_UV2 = 0x100;
    // Material flag: capture the render view before an ambient draw.
    static constexpr uint FLAG_RENDERVIEWBEFORE = 1u << 3;
    static constexpr uint SORT_OVERLAY = 6;

    explicit MatRefract(MaterialSystem* system);

    const char* GetName() const override { return "Refract"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnMaterialFinalize(Material* material) override;
    void OnSet(const MaterialHost* host, PassType pass) override;
    void OnUnset(const MaterialHost* host, PassType pass) override;
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData) override;
    void SetModel(const MaterialHost* host, PassType pass, DrawnObject* context) override;
    void RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh,
                    void* passData) override;
    using MatGeneric::IsCompatible;
    bool IsCompatible(const MaterialDescription& description) override;

    // VS c4-c5 of the refraction vertex shader for n weights per vertex
    // (more than 4 count as 4). Not the mask of the skinned lit classes.
    static void WeightMask(uint weightsPerVertex, float out[2][4]);

    ISuperShader* GetShader(uint which) const { return which < NUM_SHADERS ? m_Shaders[which].Get() : nullptr; }

    static uint MV_REFRACT_MAP, MV_REFRACT_MATRIX0, MV_REFRACT_MATRIX1, MV_REFRACT_SCALE, MV_FORCE_REPAINT;

private:
    SharedRef<ISuperShader> m_Shaders[NUM_SHADERS];
};

} // namespace qlr
