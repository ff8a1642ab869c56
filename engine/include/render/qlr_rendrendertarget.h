// Render targets: a default-pool texture (2D, or cube with flag 0x400) that
// can be drawn into, optionally through a separate multisampled surface that
// Resolve copies into the texture, and optionally with a depth-stencil
// surface of its own. Pushed on the renderer's render-target stack
// (IRenderer::PushRenderTarget).
#pragma once
#include "render/qlr_texture.h"

namespace plat::gfx9 {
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

// A render target is a texture: it uses the texture's size, format, flags
// and device texture.
class QLR_API RenderTarget : public Texture {
public:
    static constexpr uint TYPE_ID = TYPEID_RENDERTARGET;

    RenderTarget(IRenderer* device, uint width, uint height, uint format, uint depthFormat, uint fsaaType,
                 uint usage, uint flags);
    ~RenderTarget() override;

    bool HasType(uint id) const override { return id == TYPE_ID || Texture::HasType(id); }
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

    bool IsCube() const { return m_iFlags & RTFLAG_CUBE; }
    uint GetDepthFormat() const { return m_iDepthFormat; }
    uint GetFSAAType() const { return m_iFSAAType; }
    // The device usage flags of the target (always with the render-target
    // usage), not the texture usage.
    uint GetUsage() const { return m_iRTUsage; }
    // The surface drawn into: the multisampled surface, or level 0 of a 2D
    // texture; null for a cube target without multisampling (its faces are
    // bound one at a time).
    plat::gfx9::Surface* GetSurface() const { return m_pSurface; }
    plat::gfx9::Surface* GetDepthSurface() const { return m_pDepthSurface; }
    uint GetEDRAMBegin() const { return 0; }
    uint GetEDRAMEnd() const { return 0; }

private:
    uint m_iDepthFormat;
    uint m_iFSAAType;
    uint m_iRTUsage;
    plat::gfx9::Surface* m_pSurface = nullptr;
    plat::gfx9::Surface* m_pDepthSurface = nullptr;
};

// Bytes of one surface of a format and size (block formats by 4x4 blocks);
// 0 for a format the device does not know.
QLR_API uint GetRenderSurfaceSize(uint width, uint height, uint format);

} // namespace qlr
