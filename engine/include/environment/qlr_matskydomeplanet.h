// The material class "SkyDomePlanet": draws the quads of the sun and the
// other planets of the sky dome from each planet's record. A material in
// the mode "$planet" writes depth and alpha-tests; the sun ("$sun")
// neither. The material system makes it under its row "MatSkyDomePlanet";
// OnInit makes the default sun material "_DEFAULT_SUN_MATERIAL".
#pragma once
#include "materials/qlr_materialclass.h"
#include "materials/qlr_sharedref.h"
#include "render/qlr_rendshader.h"

namespace qlr {

class QLR_API MatSkyDomePlanet : public MaterialClass {
public:
    enum Mode : int { MODE_SUN = 0, MODE_PLANET = 1 };
    static constexpr const char* DEFAULT_SUN_MATERIAL = "_DEFAULT_SUN_MATERIAL";

    static uint MV_DIFFUSE_MAP, MV_NORMAL_MAP, MV_GLOW_MAP, MV_MODE, MV_OPACITY, MV_INTENSITY, MV_COLOR_SPHERE_MODIF,
        MV_OPACITY_SPHERE_MODIF, MV_COLOR;

    explicit MatSkyDomePlanet(MaterialSystem* system);
    MatSkyDomePlanet(const MatSkyDomePlanet&) = delete;
    MatSkyDomePlanet& operator=(const MatSkyDomePlanet&) = delete;
    ~MatSkyDomePlanet() override;

    const char* GetName() const override { return "SkyDomePlanet"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    void OnReloadShaders() override {}
    // 0, or 3 when the default sun material cannot take the class.
    int OnInit(TiXmlElement* settings) override;
    void OnMaterialFinalize(Material* material) override;
    void OnSet(const MaterialHost* host, PassType pass) override;
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* data) override;
    void SetModel(const MaterialHost* host, PassType pass, DrawnObject* object) override;
    void RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh, void* data) override;
    bool IsCompatible(const MaterialDescription& description) override;

    uint GetDeclaration() const { return m_iDeclaration; }
    // The default sun material (one reference held), or null.
    Material* GetDefaultSun() const { return m_pDefaultSun; }

private:
    // The material last prepared by BeginPass, whose values RenderPass reads.
    Material* m_pCurrent = nullptr;
    Material* m_pDefaultSun = nullptr;
    uint m_iDeclaration = 0;
    SharedRef<VertexShader> m_VS;
    SharedRef<PixelShader> m_PS;
    SharedRef<VertexShader> m_PlanetVS;
    SharedRef<PixelShader> m_PlanetPS;
};

} // namespace qlr
