// Render targets: a default-pool texture (2D, or cube with flag 0x400) that
// can be drawn into, optionally through a separate multisampled surface that
// Resolve copies into the texture, and optionally with a depth-stencil
// surface of its own. Pushed on the renderer's render-target stack
// (IRenderer::PushRenderTarget).
#pragma once
#include "render/qlr_renddeviceresource.h"

namespace plat::gfx9 {
class BaseTexture;
class Surface;
struct Rect;
struct Point;
} // namespace plat::gfx9

namespace qlr {

// Texture flags a render target reads.
enum : uint {
    RTFLAG_CUBE = 0x400,
    RTFLAG_STEREO = 0x100000,
};
// Usage flags of render targets.
enum : uint {
    RTUSAGE_RENDERTARGET = 0x1,
    RTUSAGE_AUTOGENMIPMAP = 0x400,
};

class QLR_API RenderTarget : public DeviceResource {
public:
    static constexpr uint TYPE_ID = TYPEID_RENDERTARGET;

    RenderTarget(IRenderer* device, uint width, uint height, uint format, uint depthFormat, uint fsaaType,
                 uint usage, uint flags);
    ~RenderTarget() override;

    // A render target is a texture.
    bool HasType(uint id) const override
    {
        return id == TYPE_ID || id == TYPEID_TEXTURE || DeviceResource::HasType(id);
    }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "RenderTarget"; }

    uint Allocate() override;
    void Free() override;
    // The texture's levels (times 6 for a cube) plus, with a depth format, a
    // depth surface of the target's size.
    uint GetMemorySize() override;

    // A multisampled target: copies the multisampled surface (or `rect` of
    // it) into level 0 of the texture, at `point` when given. Nothing for
    // other targets.
    void Resolve(uint face, const plat::gfx9::Rect* rect, const plat::gfx9::Point* point);

    uint GetWidth() const { return m_iWidth; }
    uint GetHeight() const { return m_iHeight; }
    uint GetFormat() const { return m_iFormat; }
    uint GetFlags() const { return m_iFlags; }
    bool IsCube() const { return m_iFlags & RTFLAG_CUBE; }
    uint GetDepthFormat() const { return m_iDepthFormat; }
    uint GetFSAAType() const { return m_iFSAAType; }
    uint GetUsage() const { return m_iUsage; }
    // The device texture (2D or cube); null while not allocated.
    plat::gfx9::BaseTexture* GetD3DTexture() const { return m_pTexture; }
    // The level count of the device texture; 0 without one.
    uint GetNumLevels() const;
    // The surface drawn into: the multisampled surface, or level 0 of a 2D
    // texture; null for a cube target without multisampling (its faces are
    // bound one at a time).
    plat::gfx9::Surface* GetSurface() const { return m_pSurface; }
    plat::gfx9::Surface* GetDepthSurface() const { return m_pDepthSurface; }
    uint GetEDRAMBegin() const { return 0; }
    uint GetEDRAMEnd() const { return 0; }

private:
    uint m_iWidth;
    uint m_iHeight;
    uint m_iFormat;
    uint m_iFlags;
    uint m_iDepthFormat;
    uint m_iFSAAType;
    uint m_iUsage;
    plat::gfx9::BaseTexture* m_pTexture = nullptr;
    plat::gfx9::Surface* m_pSurface = nullptr;
    plat::gfx9::Surface* m_pDepthSurface = nullptr;
    uint m_iCountedBytes = 0; // what Allocate added to the memory counter
};

// Bytes of one surface of a format and size (block formats by 4x4 blocks);
// 0 for a format the device does not know.
QLR_API uint GetRenderSurfaceSize(uint width, uint height, uint format);

} // namespace qlr
