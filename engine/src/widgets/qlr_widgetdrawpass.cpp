// The widget manager's drawing pass: the resources it owns for widgets and
// fonts, the state all widget drawing shares, and the walk that hands each
// visible widget its draw context (clip, flags, colour, transform).
#include <cmath>

#include "common/qlr_defineset.h"
#include "core/qlr_services.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_supershader.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_vertexdeclaration.h"
#include "widgets/qlr_imageset.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetlock.h"
#include "widgets/qlr_widgetshading.h"

namespace qlr {

namespace {

const WidgetTransform kIdentityTransform = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

ISuperShader* PreloadedSuperShader(MaterialSystem* materials, const char* name, ProfileType profile,
                                   const char* const* options)
{
    ISuperShader* shader = materials->GetSuperShader(CStr(name), profile, options, nullptr);
    if (shader)
        shader->PreloadAll();
    return shader;
}

// The size of the render target the widgets draw into: the one pushed, or
// the back buffer while none is.
float TargetWidth(const Renderer* r)
{
    return float(r->GetTargetWidth() ? r->GetTargetWidth() : r->GetSetupWidth());
}

float TargetHeight(const Renderer* r)
{
    return float(r->GetTargetHeight() ? r->GetTargetHeight() : r->GetSetupHeight());
}

} // namespace

void IWidgetManager::CreateDrawResources()
{
    IRenderer* renderer = static_cast<IRenderer*>(g_pRender);
    if (m_bDrawResources || !renderer || !renderer->GetDXDevice())
        return;
    m_bDrawResources = true;
    // The headless device draws video pictures with these.
    RegisterWidgetShadingFunctions();
    m_pFontBuffer = renderer->CreateVertexBuffer(BUFFERUSAGE_DYNAMIC | BUFFERUSAGE_WRITEONLY, 0x6000, 16,
                                                 CStr("Font"));
    VertexDeclaration widget;
    widget.Append(0, DECLTYPE_FLOAT2, DECLUSAGE_POSITION, 0);
    widget.Append(0, DECLTYPE_D3DCOLOR, DECLUSAGE_COLOR, 0);
    widget.Append(0, DECLTYPE_FLOAT2, DECLUSAGE_TEXCOORD, 0);
    widget.End();
    m_iWidgetDeclaration = renderer->CreateVertexDeclaration(widget);
    VertexDeclaration font;
    font.Append(0, DECLTYPE_FLOAT2, DECLUSAGE_POSITION, 0);
    font.Append(0, DECLTYPE_D3DCOLOR, DECLUSAGE_COLOR, 0);
    font.Append(0, DECLTYPE_SHORT2N, DECLUSAGE_TEXCOORD, 0);
    font.End();
    m_iFontDeclaration = renderer->CreateVertexDeclaration(font);
    if (MaterialSystem* materials = GetMaterialSystem()) {
        static const char* const kWidgetOptions[] = {"TEXTURE", "VCOLOR", "CLIP", nullptr};
        static const char* const kFontVSOptions[] = {"XFORM", nullptr};
        static const char* const kFontPSOptions[] = {"CLIP", "SHADOW", nullptr};
        m_pWidgetPS = PreloadedSuperShader(materials, "ps_widget", PROFILE_PS_3_0, kWidgetOptions);
        m_pYUVPS = PreloadedSuperShader(materials, "ps_yuv2rgb", PROFILE_PS_3_0, nullptr);
        m_pFontVS = PreloadedSuperShader(materials, "vs_font", PROFILE_VS_3_0, kFontVSOptions);
        m_pFontPS = PreloadedSuperShader(materials, "ps_font", PROFILE_PS_3_0, kFontPSOptions);
    }
    const Define xform("XFORM", nullptr);
    m_pWidgetVS = renderer->GetVShader(CStr("vs_widget"), PROFILE_VS_3_0, &xform, 1);
    renderer->SetVertexShader(m_pWidgetVS);
}

void IWidgetManager::ReleaseDrawResources()
{
    if (m_pFontBuffer)
        m_pFontBuffer->Release();
    m_pFontBuffer = nullptr;
    for (ISuperShader** s : {&m_pWidgetPS, &m_pYUVPS, &m_pFontVS, &m_pFontPS}) {
        if (*s)
            (*s)->Release();
        *s = nullptr;
    }
    if (m_pWidgetVS)
        m_pWidgetVS->Release();
    m_pWidgetVS = nullptr;
    m_bDrawResources = false;
}

PixelShader* IWidgetManager::GetWidgetPixelShader(bool textured) const
{
    return m_pWidgetPS ? m_pWidgetPS->GetPShader(textured ? 1 : 0, 1, 1) : nullptr;
}

PixelShader* IWidgetManager::GetYUVPixelShader() const
{
    return m_pYUVPS ? m_pYUVPS->GetPShader() : nullptr;
}

Rect2D IWidgetManager::SetClipRect(const Rect2D& clip)
{
    const Rect2D before = m_ClipRect;
    m_ClipRect = clip;
    if (g_pRender) {
        const float edges[4] = {clip.x, clip.y, clip.x + clip.width, clip.y + clip.height};
        g_pRender->SetPixelShaderConstantF(4, edges, 1);
    }
    return before;
}

void IWidgetManager::SetCommonStates()
{
    Renderer* r = g_pRender;
    if (!r)
        return;
    r->SetVertexDeclaration(m_iWidgetDeclaration);
    const float target[4] = {0.0f, 0.0f, TargetWidth(r), TargetHeight(r)};
    r->SetVertexShaderConstantF(0, target, 1);
    r->SetVertexShader(m_pWidgetVS);
    r->SetRenderState(plat::gfx9::RS_CULLMODE, plat::gfx9::CULL_NONE);
    r->SetDepthStencilState(DEPTHSTENCIL_NONE, 0);
    r->SetRenderState(plat::gfx9::RS_FILLMODE, plat::gfx9::FILL_SOLID);
    r->SetRenderState(plat::gfx9::RS_COLORWRITEENABLE, 0xF);
    r->SetRenderState(plat::gfx9::RS_ALPHAFUNC, CMPFUNC_GREATER);
    r->SetRenderState(plat::gfx9::RS_ALPHAREF, 0);
    if (MaterialSystem* materials = GetMaterialSystem())
        materials->SetDepthBias(0.0f);
}

void IWidgetManager::RenderWidgets()
{
    WidgetLock scope(m_Mutex);
    Renderer* r = g_pRender;
    if (!r || !r->GetDXDevice())
        return;
    CreateDrawResources();
    UpdateTransitions();
    Widget::m_pCurrentImageSet = nullptr;
    SetCommonStates();
    r->SetViewport({0, 0, uint(m_iWidth), uint(m_iHeight), 0.0f, 1.0f});
    if (r->IsStereoEnabled())
        m_fStereoSeparation = r->GetStereoInfo().separation;
    if (m_bRenderTargetClear) {
        r->ClearRenderTarget(CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL, nullptr, 0, 1.0f, 0);
        m_iWidgetsDrawn = 1;
    } else {
        m_iWidgetsDrawn = 0;
    }
    DrawContext root;
    root.clip = {0.0f, 0.0f, float(m_iWidth), float(m_iHeight)};
    root.flags = 0;
    root.colour = 0xFFFFFFFFu;
    root.transform = &kIdentityTransform;
    for (Widget* w = m_pTopLevel; w; w = w->GetSibling())
        RenderWidget(w, root);
    const EngineService* engine = GetEngine() ? GetEngine() : GetEngineService();
    if (engine && engine->IsRuntimeMode() && m_iWidgetsDrawn == 0)
        r->ClearRenderTarget(CLEAR_COLOR, nullptr, 0, 1.0f, 0);
}

void IWidgetManager::RenderWidget(Widget* w, const DrawContext& parent)
{
    if (!w->IsVisible() || !w->BeforeRender())
        return;
    Renderer* r = g_pRender;
    const bool stereo =
        r && r->IsStereoEnabled() && (w->GetViewZ() > 0.0f || m_fDefaultViewZ > 0.0f);
    DrawContext ctx;
    ctx.clip = (w->IsFlagSet(WF_CLIPCHILDREN) && !stereo) ? IWidgetManager::IntersectClip(w->GetClippingRectangle(), parent.clip)
                                                          : parent.clip;
    ctx.flags = parent.flags | w->GetFlags();
    if (!(ctx.flags & WF_TRANSFORM)) {
        const Rect2D& c = ctx.clip;
        const float tw = r ? TargetWidth(r) : float(m_iWidth);
        const float th = r ? TargetHeight(r) : float(m_iHeight);
        if (!(c.width > 0.0f) || !(c.height > 0.0f) || c.x + c.width < 0.0f || c.y + c.height < 0.0f || c.x >= tw ||
            c.y >= th)
            return;
        SetClipRect(c);
    }
    WidgetTransform composed;
    ctx.transform = parent.transform;
    if (ctx.flags & WF_TRANSFORM) {
        const WidgetTransform& p = *parent.transform;
        for (uint i = 0; i < 3; ++i) {
            for (uint j = 0; j < 4; ++j) {
                float sum = 0.0f;
                for (uint k = 0; k < 3; ++k)
                    sum += p[i][k] * w->GetTransform(k, j);
                composed[i][j] = j == 3 ? sum + p[i][3] : sum;
            }
        }
        ctx.transform = &composed;
    }
    if (r) {
        r->SetVertexShaderConstantF(1, &(*ctx.transform)[0][0], 3);
        float depth = 0.0f;
        if (stereo) {
            depth = (w->GetViewZ() > 0.0f ? w->GetViewZ() : m_fDefaultViewZ) * 0.5f;
            if (m_fStereoSeparation > depth)
                depth = m_fStereoSeparation;
        }
        const float d[4] = {depth, depth, depth, depth};
        r->SetVertexShaderConstantF(4, d, 1);
    }
    const uint own = w->GetColor();
    if (w->IsFlagSet(WF_INHERITALPHA)) {
        uint alpha = ((parent.colour >> 24) * (own >> 24)) / 256;
        if (alpha > 255)
            alpha = 255;
        ctx.colour = (alpha << 24) | (own & 0x00FFFFFFu);
    } else {
        ctx.colour = own;
    }
    WidgetEventHandler* handler = w->GetHandler();
    if (handler)
        handler->BeforeRender(w);
    ++m_iWidgetsDrawn;
    w->Render(ctx);
    if (handler)
        handler->AfterRender(w);
    for (Widget* child = w->GetChildren(); child; child = child->GetSibling())
        RenderWidget(child, ctx);
    w->AfterRender();
}

} // namespace qlr
