// The render-target stack: a pass redirects drawing into a target and
// restores the previous target, depth-stencil surface and viewport
// afterwards. Four slots of eight levels; saved surfaces hold a reference
// that the pop releases.
#include "core/qlr_logseam.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_rendswapchain.h"

namespace qlr {

using namespace plat::gfx9;

void IRenderer::BindTargetColor(uint slot, RenderTarget* target, uint face)
{
    if (target->IsCube() && target->GetD3DTexture()) {
        Surface* surface = nullptr;
        if (static_cast<CubeTexture*>(target->GetD3DTexture())->GetCubeMapSurface(face, 0, &surface) == OK) {
            m_pDevice->SetRenderTarget(slot, surface);
            surface->Release();
        }
        return;
    }
    m_pDevice->SetRenderTarget(slot, target->GetSurface());
}

void IRenderer::BindTargetDepthAndViewport(RenderTarget* target, uint flags, const RenderViewport& keep)
{
    if (!(flags & RT_KEEP_DEPTH))
        m_pDevice->SetDepthStencilSurface(target->GetDepthSurface());
    if (flags & RT_KEEP_VIEWPORT)
        SetViewport(keep);
    else
        SetViewport({0, 0, target->GetWidth(), target->GetHeight(), 0.0f, 1.0f});
    m_iTargetWidth = target->GetWidth();
    m_iTargetHeight = target->GetHeight();
}

IRenderer::RTStackEntry* IRenderer::SaveRenderTargetLevel(uint slot)
{
    if (m_RTDepth[slot] >= RT_LEVELS) {
        LogSeamF(4, "Renderer: render target slot %u is %u levels deep, push refused", slot, RT_LEVELS);
        return nullptr;
    }
    const uint level = m_RTDepth[slot]++;
    RTStackEntry& e = m_RTStack[slot][level];
    e = {};
    m_pDevice->GetViewport(&e.viewport);
    if (slot == 0 && m_pDevice->GetDepthStencilSurface(&e.depth) != OK)
        e.depth = nullptr;
    // A slot other than 0 at its first level was unbound: popping unbinds it.
    if ((slot == 0 || level > 0) && m_pDevice->GetRenderTarget(slot, &e.target) != OK)
        e.target = nullptr;
    if (slot == 0) {
        e.width = m_iTargetWidth;
        e.height = m_iTargetHeight;
    }
    return &e;
}

bool IRenderer::PushRenderTarget(uint slot, RenderTarget* target, uint face, uint flags)
{
    if (slot >= RT_SLOTS || !target || !m_pDevice)
        return false;
    RTStackEntry* e = SaveRenderTargetLevel(slot);
    if (!e)
        return false;
    if (!(flags & RT_KEEP_COLOR))
        BindTargetColor(slot, target, face);
    if (slot != 0)
        return true;
    const RenderViewport saved = {e->viewport.x,      e->viewport.y,    e->viewport.width,
                                  e->viewport.height, e->viewport.minZ, e->viewport.maxZ};
    BindTargetDepthAndViewport(target, flags, saved);
    return true;
}

bool IRenderer::PushRenderTarget(uint slot, SwapChain* chain)
{
    if (slot >= RT_SLOTS || !chain || !m_pDevice)
        return false;
    if (!SaveRenderTargetLevel(slot))
        return false;
    if (Surface* back = chain->GetBackBuffer()) {
        m_pDevice->SetRenderTarget(slot, back);
        back->Release();
    }
    if (slot != 0)
        return true;
    m_pDevice->SetDepthStencilSurface(chain->GetDepthSurface());
    // The device's viewport only: the renderer's record stays.
    const Viewport viewport = {0, 0, chain->GetWidth(), chain->GetHeight(), 0.0f, 1.0f};
    m_pDevice->SetViewport(&viewport);
    m_iTargetWidth = chain->GetWidth();
    m_iTargetHeight = chain->GetHeight();
    return true;
}

void IRenderer::SetRenderTarget(uint slot, RenderTarget* target, uint face, uint flags)
{
    if (slot >= RT_SLOTS || !target || !m_pDevice)
        return;
    if (!(flags & RT_KEEP_COLOR))
        BindTargetColor(slot, target, face);
    if (slot != 0)
        return;
    const RenderViewport current = m_Viewport;
    BindTargetDepthAndViewport(target, flags, current);
}

void IRenderer::PopRenderTarget(uint slot)
{
    if (slot >= RT_SLOTS || m_RTDepth[slot] == 0)
        return;
    RTStackEntry& e = m_RTStack[slot][--m_RTDepth[slot]];
    if (m_pDevice) {
        // Slot 0 always has a target; a null one for another slot unbinds it.
        if (slot != 0 || e.target)
            m_pDevice->SetRenderTarget(slot, e.target);
        if (slot == 0) {
            m_pDevice->SetDepthStencilSurface(e.depth);
            SetViewport(
                {e.viewport.x, e.viewport.y, e.viewport.width, e.viewport.height, e.viewport.minZ, e.viewport.maxZ});
            m_iTargetWidth = e.width;
            m_iTargetHeight = e.height;
        }
    }
    SafeRelease(e.depth);
    SafeRelease(e.target);
}

} // namespace qlr
