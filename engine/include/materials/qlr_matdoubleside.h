// "DoubleSide": the vertex-lit surface drawn without back-face culling, its
// lighting attenuated on back faces, instanced like "GenericVertexlit".
#pragma once
#include "materials/qlr_matvertexlit.h"

namespace qlr {

class QLR_API MatDoubleSideDX9 : public MatVertexLitPerpixDX9 {
public:
    explicit MatDoubleSideDX9(MaterialSystem* system);

    const char* GetName() const override { return "DoubleSide"; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnMaterialFinalize(Material* material) override;
    // Adds PS c17 = (a, 1 - a, -a b, b (1 - a)) in the ambient and light
    // passes, a the normal-map attenuation, b the back-face attenuation.
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData) override;
    bool IsCompatible(const MaterialDescription& description) override;

    static uint MV_BACKFACE_ATTENUATION;
};

} // namespace qlr
