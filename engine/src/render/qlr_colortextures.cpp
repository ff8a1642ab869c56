#include "resources/qlr_colortextures.h"

#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"
#include "core/qlr_services.h"
#include "resources/qlr_texture.h"

namespace qlr {

namespace {

struct ColorTexture {
    uint flags;
    uint argb;
    Texture* texture;
    bool operator<(const ColorTexture& o) const { return flags != o.flags ? flags < o.flags : argb < o.argb; }
    bool operator==(const ColorTexture& o) const { return flags == o.flags && argb == o.argb; }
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
    ColorTexture key{flags & 0x500, (ToByte(a) << 24) | (ToByte(r) << 16) | (ToByte(g) << 8) | ToByte(b), nullptr};
    int at = g_pColorTextures->Find(key);
    if (at >= 0)
        return (*g_pColorTextures)[static_cast<uint>(at)].texture;
    key.texture =
        renderer->CreateTextureWithFormat(CStr(), 1, 1, TEXFMT_A8R8G8B8, key.flags | TEXFLAG_FIRSTLEVEL, 0);
    if (!key.texture)
        return nullptr;
    key.texture->FillColor(key.argb, 0, 0, 1, 1);
    g_pColorTextures->Insert(key);
    return key.texture;
}

void ReleaseColorTextures()
{
    ScopedLock lock(&g_ColorLock);
    if (!g_pColorTextures)
        return;
    for (ColorTexture& entry : *g_pColorTextures)
        entry.texture->Release();
    delete g_pColorTextures;
    g_pColorTextures = nullptr;
}

} // namespace qlr
