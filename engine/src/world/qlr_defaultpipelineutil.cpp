// The default pipeline's direct drawing: texture and cube-face copies into
// a pixel rectangle, and the overdraw view of the stencil buffer.
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_supershader.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_texture.h"
#include "world/qlr_defaultpipeline.h"

namespace qlr {

namespace {

const Vector4 kCorners[8] = {
    Vector4(-1, -1, -1, 0), Vector4(1, -1, -1, 0), Vector4(1, 1, -1, 0), Vector4(-1, 1, -1, 0),
    Vector4(-1, -1, 1, 0),  Vector4(1, -1, 1, 0),  Vector4(1, 1, 1, 0),  Vector4(-1, 1, 1, 0),
};
const int kFaceCorners[6][4] = {{0, 3, 4, 7}, {1, 0, 5, 4}, {2, 1, 6, 5}, {3, 2, 7, 6}, {2, 3, 1, 0}, {5, 4, 6, 7}};
const Vector4 kOverdrawColors[5] = {Vector4(0.125f, 0.125f, 0.125f, 1), Vector4(0.25f, 0.25f, 0.25f, 1),
                                    Vector4(0.5f, 0.5f, 0.5f, 1), Vector4(0, 0.5f, 0, 1), Vector4(0.5f, 0, 0, 1)};

// A render state set for the length of a copy and put back afterwards.
struct SavedState {
    IRenderer* device;
    uint state;
    uint old;
    bool changed;
    SavedState(IRenderer* d, uint s, uint value) : device(d), state(s), changed(false)
    {
        device->GetRenderState(state, &old);
        if (old != value) {
            device->SetRenderState(state, value);
            changed = true;
        }
    }
    ~SavedState()
    {
        if (changed)
            device->SetRenderState(state, old);
    }
};

} // namespace

void DefaultPipeline::MakeCopyQuad(const RRect& rect, uint textureWidth, uint textureHeight, float out[4][4])
{
    const float hw = 0.5f / static_cast<float>(textureWidth ? textureWidth : 1);
    const float hh = 0.5f / static_cast<float>(textureHeight ? textureHeight : 1);
    const float l = static_cast<float>(rect.left) + 0.5f, t = static_cast<float>(rect.top) + 0.5f;
    const float r = static_cast<float>(rect.right) + 0.5f, b = static_cast<float>(rect.bottom) + 0.5f;
    const float quad[4][4] = {{l, b, hw, 1.0f + hh}, {l, t, hw, hh}, {r, b, 1.0f + hw, 1.0f + hh}, {r, t, 1.0f + hw, hh}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            out[i][k] = quad[i][k];
}

void DefaultPipeline::UtilRenderTexture(Texture* texture, const RRect& rect)
{
    InternRenderTexture(texture, rect, true, -1);
}

void DefaultPipeline::UtilRenderTexture(const Vector4& color, const Matrix44& transform, Texture* texture,
                                        const RRect& rect, int face)
{
    IRenderer* device = Device();
    if (!device)
        return;
    device->SetPixelShaderConstantF(0, &transform.m[0].x, 4);
    device->SetPixelShaderConstant(4, color);
    InternRenderTexture(texture, rect, false, face);
}

void DefaultPipeline::InternRenderTexture(Texture* texture, const RRect& rect, bool passThrough, int face)
{
    IRenderer* device = Device();
    if (!device || !texture)
        return;
    const uint oldDepthStencil = device->GetDepthStencilState();
    const uint oldStencilRef = device->GetStencilRef();
    MaterialSystem* materials = GetMaterialSystem();
    const float oldBias = materials ? materials->GetDepthBias() : 0.0f;
    {
        SavedState alphaTest(device, plat::gfx9::RS_ALPHATESTENABLE, 0);
        device->SetDepthStencilState(0, 0);
        SavedState cull(device, plat::gfx9::RS_CULLMODE, 1);
        SavedState fill(device, plat::gfx9::RS_FILLMODE, 3);
        SavedState writes(device, plat::gfx9::RS_COLORWRITEENABLE, 0xF);
        SavedState sprites(device, plat::gfx9::RS_POINTSPRITEENABLE, 0);
        if (materials)
            materials->SetDepthBias(0.0f);
        // A scene start leaves sampler 0 unknown to the cache: give it the
        // renderer's default addressing again. The filter follows the
        // engine's current one (the cache skips it when already in force).
        if (device->GetSamplerAddressState(0) == Renderer::INVALID_ID)
            device->SetSamplerAddressState(0, SAMPLERADDRESS_CLAMP);
        device->SetSamplerFilterState(0, device->GetTextureFilter());
        const BlendState oldBlend = device->GetBlendState(0);
        device->SetBlendState(0, false);

        device->SetTexture(0, texture);
        const RenderViewport& viewport = device->GetViewport();
        device->SetVertexShaderConstant(0, Vector4(static_cast<float>(viewport.x), static_cast<float>(viewport.y),
                                                   static_cast<float>(viewport.width), static_cast<float>(viewport.height)));
        device->SetVertexShader(m_pWidgetVS);
        device->SetVertexDeclaration(m_iQuadDeclaration);
        if (face < 0) {
            device->SetPixelShader(m_pCopyColor ? m_pCopyColor->_GetPShader(passThrough ? 1 : 0) : nullptr);
        } else {
            const int f = face > 5 ? 0 : face;
            for (int i = 0; i < 4; ++i)
                device->SetPixelShaderConstant(5 + static_cast<uint>(i), kCorners[kFaceCorners[f][i]]);
            device->SetPixelShader(m_pCopyCube);
        }
        float quad[4][4];
        MakeCopyQuad(rect, texture->GetWidth(), texture->GetHeight(), quad);
        device->DrawPrimitiveUP(plat::gfx9::PT_TRIANGLESTRIP, 2, quad, sizeof quad[0]);
        device->SetPixelShader(nullptr);
        device->SetBlendState(0, oldBlend);
        if (materials)
            materials->SetDepthBias(oldBias);
    }
    device->SetDepthStencilState(oldDepthStencil, oldStencilRef);
}

void DefaultPipeline::UtilVisualizeOverdraw()
{
    IRenderer* device = Device();
    if (!device)
        return;
    device->SetRenderState(plat::gfx9::RS_CULLMODE, 1);
    device->SetRenderState(plat::gfx9::RS_COLORWRITEENABLE, 0xF);
    device->SetRenderState(plat::gfx9::RS_ALPHATESTENABLE, 0);
    device->SetBlendState(0, BlendState(BLEND_SRCCOLOR, BLENDOP_ADD, BLEND_ONE));
    device->SetVertexShader(m_pScreenSpaceVS);
    device->SetPixelShader(m_pColorPS);
    device->SetVertexDeclaration(m_iIndexedDeclaration);
    const float zero[9 * 4] = {};
    device->SetVertexShaderConstantF(0, zero, 9);
    const float quad[4][4] = {{-1, 1, 1, 0}, {-1, -1, 1, 1}, {1, 1, 1, 2}, {1, -1, 1, 3}};
    for (uint i = 0; i < 5; ++i) {
        device->SetDepthStencilState(m_OverdrawStates[i], 0);
        device->SetPixelShaderConstant(2, kOverdrawColors[i]);
        device->DrawPrimitiveUP(plat::gfx9::PT_TRIANGLESTRIP, 2, quad, sizeof quad[0]);
    }
    device->SetDepthStencilState(2, 0);
    device->SetBlendState(0, false);
}

} // namespace qlr
