// Additional swap chains for further windows, each with its own
// depth-stencil surface; default-pool resources.
#pragma once
#include "render/qlr_renddeviceresource.h"

namespace plat::gfx9 {
class SwapChain;
class Surface;
struct Rect;
} // namespace plat::gfx9

namespace qlr {

class QLR_API SwapChain : public DeviceResource {
public:
    static constexpr uint TYPE_ID = TYPEID_SWAPCHAIN;

    SwapChain(IRenderer* device, void* window, uint width, uint height);
    ~SwapChain() override;

    bool HasType(uint id) const override { return id == TYPE_ID || DeviceResource::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "SwapChain"; }

    // Makes the swap chain (A8R8G8B8, one back buffer, discard, windowed)
    // and a D24S8 depth-stencil surface of its size; failures leave them
    // missing and still answer 0.
    uint Allocate() override;
    void Free() override;
    uint GetMemorySize() override { return m_pDepthSurface ? m_iWidth * m_iHeight * 4 : 0; }

    // 3 when any argument is 0; otherwise frees, takes the new values and
    // allocates again.
    uint Reset(void* window, uint width, uint height);
    // Presents the whole back buffer into `dest` (null: the whole window) of
    // `window` (null: the swap chain's own).
    void Present(const plat::gfx9::Rect* dest, void* window);
    // Back buffer 0 with a reference for the caller, or null.
    plat::gfx9::Surface* GetBackBuffer();

    uint GetWidth() const { return m_iWidth; }
    uint GetHeight() const { return m_iHeight; }
    void* GetWindow() const { return m_pWindow; }
    plat::gfx9::SwapChain* GetD3DSwapChain() const { return m_pSwapChain; }
    plat::gfx9::Surface* GetDepthSurface() const { return m_pDepthSurface; }

private:
    plat::gfx9::SwapChain* m_pSwapChain = nullptr;
    plat::gfx9::Surface* m_pDepthSurface = nullptr;
    uint m_iWidth;
    uint m_iHeight;
    void* m_pWindow;
};

} // namespace qlr
