// "OceanMatDecal": the water decals laid on the sea. Many decals draw as
// one mesh whose vertices carry a 2D position and a pair of register
// indices; the per-decal registers come with the mesh and go to the
// vertex shader before the draw. The decals ride on the sea's height map,
// take its foam, and reflect either the scene's reflection image or an
// environment cube (a one-texel cube of the water colour without one).
#pragma once
#include "materials/qlr_materialclass.h"
#include "materials/qlr_sharedref.h"

namespace qlr {

class ISuperShader;
class PixelShader;
class VertexShader;

class QLR_API OceanMatDecal : public MaterialClass {
public:
    // Which stage-6 texture and pixel shader were bound last.
    enum ReflectionSource : uint {
        SOURCE_NONE = 0,
        SOURCE_ENVIRONMENT = 0x400000,
        SOURCE_REAL = 0x800000,
    };
    static constexpr uint CUBE_TEXEL = 0x0022A4B3;

    explicit OceanMatDecal(MaterialSystem* system);

    const char* GetName() const override { return "OceanMatDecal"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnReloadShaders() override {}
    bool OnChangeSettings(TiXmlElement* settings) override;
    void OnMaterialLoaded(Material*) override {}
    void OnMaterialFinalize(Material* material) override;
    void OnSet(const MaterialHost* host, PassType pass) override;
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData) override;
    void SetModel(const MaterialHost* host, PassType pass, DrawnObject* context) override
    {
        MaterialClass::SetModel(host, pass, context);
    }
    void RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh,
                    void* passData) override;
    bool IsCompatible(const MaterialDescription& description) override;

    // The "oceandetail" value of the "render" element of the settings: a
    // missing attribute is written as "1"; a value outside 0 and 1 (an
    // overflowing one too) becomes 1 and is written back.
    static uint ReadDetailLevel(TiXmlElement* settings);
    // The "oceandetail" level: 0 or 1 once the settings were read, all
    // ones before.
    uint GetRenderSettingLevel() const { return m_iLevel; }
    uint GetBoundSource() const { return m_iBoundSource; }
    VertexShader* GetVertexShader(uint level) const { return level < 2 ? m_pVS[level].Get() : nullptr; }
    ISuperShader* GetPixelShaders() const { return m_pPS; }
    Texture* GetCubeTexture() const { return m_pCube; }
    uint GetDeclaration() const { return m_iDeclaration; }

    static uint MV_NORMAL_TEXTURE, MV_INTENSITY, MV_WIDTH_MUL, MV_HEIGHT_MUL, MV_ENVIRONMENT_MAP;

private:
    void CreateCube();

    SharedRef<VertexShader> m_pVS[2];
    SharedRef<ISuperShader> m_pPS;
    uint m_iLevel = 0xFFFFFFFFu;
    SharedRef<Texture> m_pCube;
    uint m_iDeclaration = 0;
    uint m_iBoundSource = SOURCE_NONE;
};

} // namespace qlr
