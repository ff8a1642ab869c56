// The material class "SkyDomeLensFlare": the flare and god-ray variables
// of lens flare material files, and the draw of the sky's lens flare
// elements: a flare sprite on the line from the screen centre through the
// sun, or the god rays (a mask of the bright sky near the sun, three blur
// steps at a reduced size and the composition over the frame). The
// material system makes it under its row "MatLensFlare".
#pragma once
#include "materials/qlr_materialclass.h"
#include "materials/qlr_sharedref.h"
#include "materials/qlr_supershader.h"
#include "render/qlr_rendshader.h"

namespace qlr {

class RenderTarget;
struct RenderViewport;

// One element the sky submits (the mesh item's user data): kind 1 a flare,
// kind 2 the god rays.
struct LensFlareElement {
    float kind = 0.0f;
    float number = 0.0f;   // the flare 0 to 9, -1 for the god rays
    float strength = 0.0f; // the flare strength, or the sky's "GodRays"
    float overburn = 0.0f; // the sky's "GodRaysOverburn" (god rays)
    float rotation[4] = {}; // cos, sin, -sin, cos; the sun x, y, 0, 0 for god rays
    float position[2] = {}; // on screen (clip space)
    float size[2] = {};     // radius, radius x aspect
};

class QLR_API MatLensFlare : public MaterialClass {
public:
    static constexpr uint MAX_FLARES = 10;
    static constexpr int MODE_LENSFLARE = -1;
    static constexpr int MODE_GODRAYS = -2;
    static constexpr uint MAX_GODRAYS_RESOLUTION = 5;

    // The indices of one flare's variables (-1 until declared).
    struct _MatFlares {
        int texture = -1;
        int distance = -1;
        int radius = -1;
        int color = -1;
        int rotation = -1;
        int opacityModif = -1;
    };

    static uint MV_LENS_OPACITY, MV_LENS_UP_TIME, MV_LENS_DOWN_TIME, MV_DEBUG_GODRAYS, MV_ENABLE_GODRAYS,
        MV_GODRAYS_BORDER, MV_GODRAYS_OPACITY, MV_GODRAYS_KERNEL, MV_GODRAYS_SCREENSIZE, MV_GODRAYS_SCREENFALLOW,
        MV_GODRAYS_SIZE, MV_GODRAYS_COLOR, MV_GODRAYS_BLURCOEFS, MV_GODRAYS_OVERB_START, MV_GODRAYS_OVERB_END,
        MV_GODRAYS_OVERB_INT, MV_FLARES_COUNT, MV_MAX_DIST, MV_MIN_DIST;
    static _MatFlares FlaresVar[MAX_FLARES];

    explicit MatLensFlare(MaterialSystem* system);
    MatLensFlare(const MatLensFlare&) = delete;
    MatLensFlare& operator=(const MatLensFlare&) = delete;
    ~MatLensFlare() override;

    const char* GetName() const override { return "SkyDomeLensFlare"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    void OnReloadShaders() override {}
    int OnInit(TiXmlElement* settings) override;
    void OnMaterialFinalize(Material* material) override;
    void OnSet(const MaterialHost* host, PassType pass) override;
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* data) override;
    void SetModel(const MaterialHost* host, PassType pass, DrawnObject* object) override;
    void RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh, void* data) override;
    bool IsCompatible(const MaterialDescription& description) override;

    // The blur works at the target size shifted right by this (at most 5).
    void SetGodraysResolution(uint resolution)
    {
        m_iGodraysResolution = resolution > MAX_GODRAYS_RESOLUTION ? MAX_GODRAYS_RESOLUTION : resolution;
    }
    uint GetGodraysResolution() const { return m_iGodraysResolution; }
    int GetLastKind() const { return m_iLastKind; }
    uint GetDeclaration() const { return m_iDeclaration; }

protected:
    void CreateFrustumCorners();
    void CreateDepthMask(const IMesh* quad, RenderTarget* mask);
    void BlurMask(const IMesh* quad, uint step, RenderTarget** current, RenderTarget** other, RenderTarget* mask,
                  const RenderViewport& frame);

private:
    void RenderFlare(const MaterialHost& host, Material* material, const LensFlareElement& e);
    // False when nothing is to be drawn.
    bool RenderGodRays(const MaterialHost& host, Material* material, const IMesh* mesh, const LensFlareElement& e);
    void GiveBackTargets();

    SharedRef<VertexShader> m_FlareVS;
    SharedRef<VertexShader> m_ClipVS;
    SharedRef<PixelShader> m_FlarePS;
    SharedRef<PixelShader> m_MaskPS;
    SharedRef<PixelShader> m_GodraysPS;
    SharedRef<PixelShader> m_GodraysDebugPS;
    SharedRef<VertexShader> m_GodraysVS;
    SharedRef<ISuperShader> m_BlurPS;
    uint m_iDeclaration = 0;
    int m_iLastKind = 0;
    uint m_iGodraysResolution = 1;
    // The blur step's sizes, kept between the steps of one element.
    float m_fBlurWidth = 0.0f;
    float m_fBlurHeight = 0.0f;
    // The cache slots of the god-ray targets, handed back after the draw.
    uint m_LentSlots[3] = {};
    uint m_iLent = 0;
};

} // namespace qlr
