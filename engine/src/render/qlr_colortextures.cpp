#include "render/qlr_colortextures.h"

#include <functional>

#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"
#include "core/qlr_services.h"
#include "render/qlr_texture.h"

namespace qlr {

namespace {

// One per renderer, flags and colour: a texture lives on its renderer's
// device.
struct ColorTexture {
    RendererService* renderer;
    uint flags;
    uint argb;
    Texture* texture;
    bool operator<(const ColorTexture& o) const
    {
        if (renderer != o.renderer)
            return std::less<RendererService*>()(renderer, o.renderer);
        return flags != o.flags ? flags < o.flags : argb < o.argb;
    }
    bool operator==(const ColorTexture& o) const
    {
        return renderer == o.renderer && flags == o.flags && argb == o.argb;
    }
};

CriticalSection g_ColorLock;
Set<ColorTexture>* g_pColorTextures = nullptr;

uint ToByte(float v)
{
    float scaled = v * 255.0f + 0.5f;
    return scaled <= 0 ? 0 : (scaled >= 255 ? 255 : static_cast<uint>(scaled));
}

} // namespace

Texture* GetColorTexture(RendererService* renderer, float r, float g, float b, float a, uint flags)
{
    ScopedLock lock(&g_ColorLock);
    if (!renderer)
        return nullptr;
    if (!g_pColorTextures)
        g_pColorTextures = new Set<ColorTexture>;
    ColorTexture key{renderer, flags & 0x500, (ToByte(a) << 24) | (ToByte(r) << 16) | (ToByte(g) << 8) | ToByte(b), nullptr};
    int at = g_pColorTextures->Find(key);
    if (at >= 0)
        return (*g_pColorTextures)[static_cast<uint>(at)].texture;
    key.texture = Texture::From(
        renderer->CreateTextureWithFormat(CStr(), 1, 1, TEXFMT_A8R8G8B8, key.flags | TEXFLAG_NOMIPMAPS, 0));
    if (!key.texture)
        return nullptr;
    key.texture->FillColor(key.argb, 0, 0, 1, 1);
    g_pColorTextures->Insert(key);
    return key.texture;
}

void ReleaseColorTextures(RendererService* renderer)
{
    ScopedLock lock(&g_ColorLock);
    if (!g_pColorTextures)
        return;
    for (uint i = g_pColorTextures->Count(); i-- > 0;) {
        ColorTexture entry = (*g_pColorTextures)[i];
        if (renderer && entry.renderer != renderer)
            continue;
        g_pColorTextures->RemoveAt(i);
        entry.texture->Release();
    }
    if (!g_pColorTextures->Count()) {
        delete g_pColorTextures;
        g_pColorTextures = nullptr;
    }
}

} // namespace qlr
