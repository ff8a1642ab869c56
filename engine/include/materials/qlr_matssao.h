// The material class of screen-space ambient occlusion ("SSAOEffect"): its
// variables, the occlusion shaders (one for each count of ray passes), the
// bilateral blur set and the final multiply. Its materials are filed in the
// sort group of dynamic decals, so the occlusion is drawn inside the scene,
// after the opaque geometry; the draw item carries the effect that draws it
// (an `SSAOPassSource`, which lives above the materials).
#pragma once
#include "materials/qlr_postprocessclasses.h"

namespace qlr {

class MatSSAO;

// What a queued occlusion item carries: the effect that draws the occlusion
// when the pipeline reaches the item.
class QLR_API SSAOPassSource {
public:
    virtual void RenderOcclusion(const MaterialHost* host, const MatSSAO* cls, Material* material) = 0;

protected:
    ~SSAOPassSource() = default;
};

class QLR_API MatSSAO : public MatPostprocess {
public:
    // One occlusion shader for each count of ray passes, 1 to 8.
    static constexpr uint SSAO_SHADERS = 8;
    // The sort group the class files its materials in (dynamic decals).
    static constexpr uint SORT_GROUP = 3;
    // The passes its materials keep: 0, 4 and 8 to 15.
    static constexpr ushort PASS_MASK = 0xFF11;

    static uint MV_INTENSITY, MV_TRESHOLD0, MV_TRESHOLD1, MV_RADIUS_NEAR, MV_RADIUS_FAR, MV_ANGLE_MAX_CLIP,
        MV_ANGLE_MIN_CLIP, MV_NEAR_DIST, MV_FAR_DIST, MV_BLUR_BILATERAL_DEPTH, MV_BLUR_BILATERAL_DEPTH_BIAS,
        MV_BLUR_PASSES, MV_DEPTH_BLUR_PASSES, MV_SSAO_PASSES, MV_DEPTH_TEST, MV_HALF_RES, MV_BLURHALF_RES,
        MV_USER_INTENSITY;

    explicit MatSSAO(MaterialSystem* system);
    MatSSAO(const MatSSAO& other);
    MatSSAO& operator=(const MatSSAO& other);
    ~MatSSAO() override;
    const char* GetName() const override { return "SSAOEffect"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;

    // The defaults, then only the passes of PASS_MASK and the sort group of
    // dynamic decals.
    void OnMaterialFinalize(Material* material) override;
    // Hands the item's effect the drawing of the occlusion; nothing for a
    // material of another class or an item without an effect.
    void RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh, void*) override;

    // The occlusion shader of n + 1 ray passes (null past the table).
    PixelShader* GetSSAOPS(uint n) const { return n < SSAO_SHADERS ? m_SSAOPS[n].Get() : nullptr; }
    VertexShader* GetSSAOVS() const { return m_SSAOVS.Get(); }
    VertexShader* GetSSAOVSBlur() const { return m_SSAOVSBlur.Get(); }
    PixelShader* GetSSAOFinalPS(bool debug) const { return m_FinalPS[debug ? 1 : 0].Get(); }
    // The blur permutation with the flags "DEPTH", "CLAMP" and "VERT".
    PixelShader* GetSSAOBlurPS(bool depth, bool clamp, bool vert) const
    {
        return PixelAt(m_BlurShader.Get(), depth ? 1u : 0u, clamp ? 1u : 0u, vert ? 1u : 0u);
    }

protected:
    SharedRef<ISuperShader> m_BlurShader;
    SharedRef<PixelShader> m_SSAOPS[SSAO_SHADERS];
    SharedRef<VertexShader> m_SSAOVS;
    SharedRef<VertexShader> m_SSAOVSBlur;
    SharedRef<PixelShader> m_FinalPS[2];

private:
    void Init();
};

} // namespace qlr
