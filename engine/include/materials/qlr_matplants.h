// "Plants": alpha-tested, double-sided foliage drawn by hardware instancing,
// with back-face attenuation, its own ambient and depth shaders, crossfading
// between levels of detail (the weight travels in each instance's
// constants) and a stencil state that lets every pixel take each light once
// however many leaf layers overlap.
#pragma once
#include "materials/qlr_matgeneric.h"
#include "materials/qlr_matlitdraw.h"

namespace qlr {

class QLR_API MatPlantsDX9 : public MatGeneric {
public:
    // Every plants material is alpha-tested at this reference.
    static constexpr int ALPHA_REFERENCE = 127;
    // The texture parameter of the class's diffuse maps.
    static constexpr int DIFFUSE_TEXTURE_PARAM = 50;

    explicit MatPlantsDX9(MaterialSystem* system);
    MatPlantsDX9(const MatPlantsDX9&) = delete;
    MatPlantsDX9& operator=(const MatPlantsDX9&) = delete;

    const char* GetName() const override { return "Plants"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnMaterialFinalize(Material* material) override;
    void OnSet(Pipeline* pipeline, PassType pass) override;
    void OnUnset(Pipeline*, PassType) override {}
    void BeginPass(Pipeline* pipeline, PassType pass, Material* material, void* passData) override;
    void SetModel(Pipeline* pipeline, PassType pass, ModelContext* context) override;
    void RenderPass(Pipeline* pipeline, PassType pass, Material* material, IMesh* mesh, void* passData) override;
    void BeginInstanced(Pipeline* pipeline, PassType pass, ModelContext* context, Material* material, IMesh* mesh,
                        void* passData) override;
    void RenderInstances(Pipeline* pipeline, PassType pass, IMesh* mesh, ModelContext** contexts,
                         uint count) override;
    using MatGeneric::IsCompatible;
    bool IsCompatible(const MaterialDescription& description) override;
    bool CanCrossfade() override { return true; }

    // The last float of an instance's block: -1 in the shadow passes and
    // for an object that does not crossfade, else 2 w^2 - 1 for its
    // crossfade weight w.
    static float CrossfadeValue(PassType pass, uint objectFlags, float weight);

    uint GetDepthStencilState() const { return m_iDepthStencil; }
    const LitShaderSet& GetShaders() const { return m_Shaders; }

    static uint MV_BACKFACE_ATTENUATION;

private:
    LitShaderSet m_Shaders;
    uint m_iDepthStencil = 0;
};

} // namespace qlr
