// "OccluderMat": draws occluder boxes into the depth buffer only. Each
// occluder reaches the class as a mesh item whose record is the world's
// occluder; the class draws one fixed cube from -1 to 1 for it, which the
// vertex shader stretches to the occluder's box and placement, with colour
// writes off, in the depth and shadow passes only. The world's occluder
// material is a material of this class.
#pragma once
#include "materials/qlr_materialclass.h"
#include "materials/qlr_sharedref.h"

namespace qlr {

class PixelShader;
class VertexShader;

class QLR_API OccluderMat : public MaterialClass {
public:
    static constexpr uint BOX_VERTICES = 36;
    static constexpr uint VERTEX_STRIDE = 12;
    static constexpr int SORT_BIAS = -16;

    explicit OccluderMat(MaterialSystem* system) : MaterialClass(system) {}

    const char* GetName() const override { return "OccluderMat"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnMaterialFinalize(Material* material) override;
    void OnSet(const MaterialHost* host, PassType pass) override;
    uint BeginPass(const MaterialHost*, PassType, Material*, void*) override { return 1; }
    void RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh,
                    void* passData) override;
    using MaterialClass::IsCompatible;
    bool IsCompatible(const MaterialDescription& description) override;

    VertexBuffer* GetBoxBuffer() const { return m_pBox; }
    VertexShader* GetVertexShader() const { return m_pVS; }
    uint GetDeclaration() const { return m_iDeclaration; }

private:
    SharedRef<VertexShader> m_pVS;
    SharedRef<PixelShader> m_pPS;
    SharedRef<VertexBuffer> m_pBox;
    uint m_iDeclaration = 0;
};

} // namespace qlr
