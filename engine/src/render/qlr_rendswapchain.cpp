#include "render/qlr_rendswapchain.h"

#include "render/qlr_irenderer.h"

namespace qlr {

SwapChain::SwapChain(IRenderer* device, void* window, uint width, uint height)
    : DeviceResource(device), m_iWidth(width), m_iHeight(height), m_pWindow(window)
{
    SetManaged(false);
}

SwapChain::~SwapChain()
{
    Free();
}

uint SwapChain::Allocate()
{
    Free();
    plat::gfx9::Device* device = GetDevice() ? GetDevice()->GetDXDevice() : nullptr;
    if (!device)
        return 0;
    plat::gfx9::PresentParameters p;
    p.backBufferWidth = m_iWidth;
    p.backBufferHeight = m_iHeight;
    p.backBufferFormat = plat::gfx9::FMT_A8R8G8B8;
    p.backBufferCount = 1;
    p.multiSampleType = plat::gfx9::MULTISAMPLE_NONE;
    p.swapEffect = plat::gfx9::SWAPEFFECT_DISCARD;
    p.deviceWindow = m_pWindow;
    p.windowed = true;
    p.enableAutoDepthStencil = false;
    p.presentationInterval = plat::gfx9::PRESENT_INTERVAL_IMMEDIATE;
    if (device->CreateAdditionalSwapChain(&p, &m_pSwapChain) != plat::gfx9::OK)
        m_pSwapChain = nullptr;
    if (device->CreateDepthStencilSurface(m_iWidth, m_iHeight, plat::gfx9::FMT_D24S8, plat::gfx9::MULTISAMPLE_NONE,
                                          0, true, &m_pDepthSurface, nullptr) != plat::gfx9::OK)
        m_pDepthSurface = nullptr;
    return 0;
}

void SwapChain::Free()
{
    plat::gfx9::SafeRelease(m_pDepthSurface);
    plat::gfx9::SafeRelease(m_pSwapChain);
}

uint SwapChain::Reset(void* window, uint width, uint height)
{
    if (!window || !width || !height)
        return Renderer::RESULT_FAILED;
    Free();
    m_pWindow = window;
    m_iWidth = width;
    m_iHeight = height;
    return Allocate();
}

void SwapChain::Present(const plat::gfx9::Rect* dest, void* window)
{
    if (m_pSwapChain)
        m_pSwapChain->Present(nullptr, dest, window, 0);
}

plat::gfx9::Surface* SwapChain::GetBackBuffer()
{
    plat::gfx9::Surface* back = nullptr;
    if (!m_pSwapChain || m_pSwapChain->GetBackBuffer(0, plat::gfx9::BACKBUFFER_TYPE_MONO, &back) != plat::gfx9::OK)
        return nullptr;
    return back;
}

} // namespace qlr
