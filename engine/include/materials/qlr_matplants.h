// "Plants": alpha-tested, double-sided foliage drawn by hardware instancing,
// with back-face attenuation, its own ambient and depth shaders, crossfading
// between levels of detail (the weight travels in each instance's
// constants) and a stencil state that lets every pixel take each light once
// however many leaf layers overlap.
#pragma once
#include "materials/qlr_matvertexlit.h"

namespace qlr {

class QLR_API MatPlantsDX9 : public MatTreeDX9 {
public:
    // Every plants material is alpha-tested at this reference.
    static constexpr int ALPHA_REFERENCE = 127;
    // The texture parameter of the class's diffuse maps.
    static constexpr int DIFFUSE_TEXTURE_PARAM = 50;

    explicit MatPlantsDX9(MaterialSystem* system);

    const char* GetName() const override { return "Plants"; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnMaterialFinalize(Material* material) override;
    void OnSet(const MaterialHost* host, PassType pass) override;
    void OnUnset(const MaterialHost*, PassType) override {}
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData) override;
    void RenderInstances(const MaterialHost* host, PassType pass, IMesh* mesh, DrawnObject** contexts,
                         uint count) override;
    bool CanCrossfade() override { return true; }

    // The last float of an instance's block: -1 in the shadow passes and
    // for an object that does not crossfade, else 2 w^2 - 1 for its
    // crossfade weight w.
    static float CrossfadeValue(PassType pass, uint objectFlags, float weight);

    uint GetDepthStencilState() const { return m_iDepthStencil; }

    static uint MV_BACKFACE_ATTENUATION;

private:
    uint m_iDepthStencil = 0;
};

} // namespace qlr
