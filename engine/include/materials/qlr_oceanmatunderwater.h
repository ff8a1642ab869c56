// "OceanMatUnderwater": the view from below the sea surface. The ocean
// renderer files one full-screen strip of this class whenever the camera's
// near plane dips under the water; the pixel shader tints and fogs the
// scene behind it with the colours, caustics and depth fall-off of the
// sea's own material, reached through the renderer's frame record. The
// class's material keeps only the small-wave animation state.
#pragma once
#include "materials/qlr_materialclass.h"
#include "materials/qlr_sharedref.h"
#include "materials/qlr_oceanmat.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

namespace qlr {

class PixelShader;
class VertexShader;

class QLR_API OceanMatUnderwater : public MaterialClass {
public:
    // The ocean renderer's record of one frame, the user data of the sea's
    // grid and of the underwater strip.
    using FrameRecord = OceanRenderData;

    explicit OceanMatUnderwater(MaterialSystem* system) : MaterialClass(system) {}

    const char* GetName() const override { return "OceanMatUnderwater"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnReloadShaders() override {}
    bool OnChangeSettings(TiXmlElement*) override { return true; }
    void OnMaterialLoaded(Material*) override {}
    void OnMaterialFinalize(Material* material) override;
    void OnSet(const MaterialHost*, PassType) override {}
    uint BeginPass(const MaterialHost*, PassType, Material*, void*) override { return 1; }
    void SetModel(const MaterialHost* host, PassType pass, DrawnObject* context) override
    {
        MaterialClass::SetModel(host, pass, context);
    }
    void RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh,
                    void* passData) override;
    bool IsCompatible(const MaterialDescription& description) override;

    PixelShader* GetFullViewShader() const { return m_pFullPS; }
    PixelShader* GetClampingShader() const { return m_pClampPS; }
    VertexShader* GetVertexShader() const { return m_pVS; }
    uint GetDeclaration() const { return m_iDeclaration; }

    static uint MV_SMALL_WAVE_TEMP, MV_LAST_TIME_TEMP;

private:
    SharedRef<PixelShader> m_pFullPS;
    SharedRef<PixelShader> m_pClampPS;
    SharedRef<VertexShader> m_pVS;
    uint m_iDeclaration = 0;
    // The ocean class the variable indices below were looked up in.
    const MaterialClass* m_pOceanClass = nullptr;
    uint m_OceanIndex[17] = {};
};

} // namespace qlr
