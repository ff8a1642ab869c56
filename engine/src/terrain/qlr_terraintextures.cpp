// The terrain's own textures: the height texture the vertex shader reads
// the heights from, and the debug overlays laid over the terrain.
#include <algorithm>
#include <cstring>

#include "core/qlr_logseam.h"
#include "plat_gfx9.h"
#include "render/qlr_renderer.h"
#include "render/qlr_texture.h"
#include "terrain/qlr_grassmanager.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_terraingenmaterial.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainshadowmap.h"

namespace qlr {

namespace {

bool IsPowerOfTwo(uint v)
{
    return v && !(v & (v - 1));
}

uint NextPowerOfTwo(uint v)
{
    uint p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// A side of the height texture for a count of vertices: a power of two
// stays, a power of two plus one drops its last vertex, anything else takes
// the next power of two above.
uint HeightTextureSide(uint count)
{
    if (IsPowerOfTwo(count))
        return count;
    if (count > 1 && IsPowerOfTwo(count - 1))
        return count - 1;
    return NextPowerOfTwo(count);
}

void DropTexture(Texture*& texture)
{
    if (texture)
        texture->Release();
    texture = nullptr;
}

} // namespace

// --- height texture

void Terrain::CreateHeightMapTexture()
{
    DropTexture(m_pHeightTexture);
    if (!g_pRender || !m_pHeights || !m_iColumns || !m_iRows)
        return;
    const uint width = HeightTextureSide(m_iColumns);
    const uint height = HeightTextureSide(m_iRows);
    m_bFloatHeightTexture = g_pRender->CheckDeviceFormat(plat::gfx9::USAGE_QUERY_VERTEXTEXTURE, 5,
                                                         plat::gfx9::FMT_L16) != 0;
    const uint format = m_bFloatHeightTexture ? uint(plat::gfx9::FMT_R32F) : uint(plat::gfx9::FMT_L16);
    m_pHeightTexture = static_cast<Texture*>(g_pRender->CreateTextureWithFormat(
        CStr("heightmap"), width, height, format, TEXFLAG_NOMIPMAPS | TEXFLAG_NOSIZELIMIT, 0));
    if (!m_pHeightTexture) {
        LogSeamF(4, "Cannot create heightmap texture");
        return;
    }
    LockedRect locked{};
    if (!m_pHeightTexture->Lock(0, nullptr, locked, nullptr, false)) {
        LogSeamF(4, "Cannot create heightmap texture");
        DropTexture(m_pHeightTexture);
        return;
    }
    FillHeightTexels(locked.pBits, locked.Pitch, 0, 0, width - 1, height - 1);
    m_pHeightTexture->Unlock(0);
}

void Terrain::FillHeightTexels(void* bits, int pitch, uint x0, uint y0, uint x1, uint y1) const
{
    auto* row = static_cast<unsigned char*>(bits);
    for (uint y = y0; y <= y1; ++y, row += pitch) {
        const uint16_t* source = y < m_iRows ? m_pHeights + static_cast<size_t>(y) * m_iColumns : nullptr;
        for (uint x = x0; x <= x1; ++x) {
            const uint16_t h = source && x < m_iColumns ? source[x] : 0;
            if (m_bFloatHeightTexture) {
                const float f = static_cast<float>(h) / 65536.0f;
                std::memcpy(row + (x - x0) * sizeof(float), &f, sizeof f);
            } else {
                std::memcpy(row + (x - x0) * sizeof(uint16_t), &h, sizeof h);
            }
        }
    }
}

void Terrain::ModifyVertexTexture(int x0, int y0, int x1, int y1)
{
    if (m_pHeightTexture && m_pHeights) {
        const int right = std::min(static_cast<int>(m_pHeightTexture->GetWidth()) - 1, m_TerrClip[1]);
        const int top = std::min(static_cast<int>(m_pHeightTexture->GetHeight()) - 1, m_TerrClip[3]);
        x0 = std::max(x0, std::max(m_TerrClip[0], 0));
        y0 = std::max(y0, std::max(m_TerrClip[2], 0));
        x1 = std::min(x1, right);
        y1 = std::min(y1, top);
        if (x0 <= x1 && y0 <= y1) {
            const RRect rect{static_cast<uint>(x0), static_cast<uint>(y0), static_cast<uint>(x1) + 1,
                             static_cast<uint>(y1) + 1};
            LockedRect locked{};
            if (m_pHeightTexture->Lock(0, &rect, locked, nullptr, false)) {
                FillHeightTexels(locked.pBits, locked.Pitch, rect.left, rect.top, rect.right - 1, rect.bottom - 1);
                m_pHeightTexture->Unlock(0);
            } else {
                LogSeamF(0, "Cannot open heightmap texture for update !");
            }
        }
    }
    if (m_pGrassManager)
        m_pGrassManager->RebuildPosition();
}

// --- shadow map

RenderTarget* Terrain::AdvanceShadowMap(MaterialHost* host, Vector4& out)
{
    ++m_iShadowMapRequests;
    if (!m_pShadowMap && !m_bShadowMapFailed && m_iColumns > 1) {
        MaterialSystem* materials = GetMaterialSystem();
        auto* material = materials ? dynamic_cast<TerrainGenMaterial*>(materials->FindMaterialClass(CStr("TerrainMaterial")))
                                   : nullptr;
        m_pShadowMap = new TerrainShadowMap(this, material, g_pRender ? g_pRender->GetTerrainShadowInterval() : 1,
                                            g_pRender ? g_pRender->GetFrame() : 0);
        if (!m_pShadowMap->IsValid()) {
            // Drawn without the terrain's shadows from now on.
            LogSeamF(4, "Terrain %s: cannot create the shadow map targets", GetName().cstr() ? GetName().cstr() : "");
            m_pShadowMap->Release();
            m_pShadowMap = nullptr;
            m_bShadowMapFailed = true;
        }
    }
    if (!m_pShadowMap) {
        out = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        return nullptr;
    }
    m_pShadowMap->Advance(host, g_pRender ? g_pRender->GetFrame() : 0);
    return GetShadowMap(out);
}

RenderTarget* Terrain::GetShadowMap(Vector4& out) const
{
    const float w = m_BBox.max.x - m_BBox.min.x;
    const float h = m_BBox.max.y - m_BBox.min.y;
    if (!m_pShadowMap || w <= 0.0f || h <= 0.0f) {
        out = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        return nullptr;
    }
    out = Vector4(1.0f / w, 1.0f / h, m_BBox.min.x, m_BBox.min.y);
    return m_pShadowMap->GetResult();
}

// --- debug overlays

int Terrain::FindDebugOverlayIndex(uint handle) const
{
    for (uint i = 0; i < m_DebugOverlays.Count(); ++i)
        if (m_DebugOverlays[i].handle == handle)
            return static_cast<int>(i);
    return -1;
}

uint Terrain::AddDebugOverlay(DebugOverlayDesc& desc)
{
    if (desc.handle != 0xFFFFFFFFu)
        return desc.handle;
    if (m_DebugOverlays.Count() >= MAX_DEBUG_OVERLAYS || !desc.texture)
        return 0xFFFFFFFFu;
    desc.handle = ++m_iDebugOverlayCounter;
    desc.texture->AddRef();
    m_DebugOverlays.Insert(desc);
    return desc.handle;
}

void Terrain::RemoveDebugOverlay(uint& handle)
{
    const int i = FindDebugOverlayIndex(handle);
    if (i < 0)
        return;
    DebugOverlayDesc record = m_DebugOverlays.RemoveAtSwap(static_cast<uint>(i));
    if (record.locked)
        record.texture->Unlock(0);
    DropTexture(record.texture);
    handle = 0xFFFFFFFFu;
}

void Terrain::EnableDebugOverlay(uint handle, bool on)
{
    const int i = FindDebugOverlayIndex(handle);
    if (i >= 0)
        m_DebugOverlays[static_cast<uint>(i)].enabled = on ? 1 : 0;
}

bool Terrain::IsDebugOverlayEnabled(uint handle) const
{
    const int i = FindDebugOverlayIndex(handle);
    return i >= 0 && m_DebugOverlays[static_cast<uint>(i)].enabled;
}

bool Terrain::IsDebugOverlayEnabledInternal() const
{
    if (!m_bDebugOverlays)
        return false;
    for (uint i = 0; i < m_DebugOverlays.Count(); ++i)
        if (m_DebugOverlays[i].enabled)
            return true;
    return false;
}

uint* Terrain::LockDebugOverlayInternal(DebugOverlayDesc& desc)
{
    if (!desc.texture)
        return nullptr;
    LockedRect locked{};
    if (!desc.texture->Lock(0, nullptr, locked, nullptr, false))
        return nullptr;
    if (locked.Pitch != static_cast<int>(desc.texture->GetWidth() * 4)) {
        LogSeamF(4, "Terrain::LockDebugOverlayInternal -> pitch is invalid");
        desc.texture->Unlock(0);
        return nullptr;
    }
    desc.locked = 1;
    return static_cast<uint*>(locked.pBits);
}

uint* Terrain::LockDebugOverlay(DebugOverlayDesc& desc, uint width, uint height)
{
    if (desc.locked) {
        LogSeamF(4, "Terrain::LockDebugOverlay -> texture is locked");
        return nullptr;
    }
    const uint quadsX = m_iColumns ? m_iColumns - 1 : 0;
    const uint quadsY = m_iRows ? m_iRows - 1 : 0;
    if (!width)
        width = quadsX;
    if (!height)
        height = quadsY;
    if (!width || !height || !quadsX || !quadsY)
        return nullptr;
    const uint texWidth = NextPowerOfTwo(width);
    const uint texHeight = NextPowerOfTwo(height);
    if (!desc.texture || desc.texture->GetWidth() != texWidth || desc.texture->GetHeight() != texHeight) {
        DropTexture(desc.texture);
        if (g_pRender)
            desc.texture = static_cast<Texture*>(
                g_pRender->CreateTextureWithFormat(CStr("TerrainDebugOverlay"), texWidth, texHeight,
                                                   plat::gfx9::FMT_A8R8G8B8, TEXFLAG_NOMIPMAPS | TEXFLAG_NOSIZELIMIT, 0));
        if (!desc.texture)
            return nullptr;
    }
    desc.uScale = static_cast<float>(width) / (static_cast<float>(quadsX) * static_cast<float>(texWidth));
    desc.vScale = static_cast<float>(height) / (static_cast<float>(quadsY) * static_cast<float>(texHeight));
    return LockDebugOverlayInternal(desc);
}

bool Terrain::LockDebugOverlay(DebugOverlayDesc& desc, uint width, uint height, Array2D<uint>& colors)
{
    uint* bits = LockDebugOverlay(desc, width, height);
    if (!bits)
        return false;
    colors.SetData(bits, desc.texture->GetWidth(), desc.texture->GetHeight(), false);
    return true;
}

uint* Terrain::LockDebugOverlay(uint handle, Texture** texture)
{
    const int i = FindDebugOverlayIndex(handle);
    if (i < 0)
        return nullptr;
    DebugOverlayDesc& record = m_DebugOverlays[static_cast<uint>(i)];
    if (record.locked) {
        LogSeamF(4, "Terrain::LockDebugOverlay -> texture is locked");
        return nullptr;
    }
    uint* bits = LockDebugOverlayInternal(record);
    if (bits && texture)
        *texture = record.texture;
    return bits;
}

bool Terrain::LockDebugOverlay(uint handle, Array2D<uint>& colors)
{
    Texture* texture = nullptr;
    uint* bits = LockDebugOverlay(handle, &texture);
    if (!bits)
        return false;
    colors.SetData(bits, texture->GetWidth(), texture->GetHeight(), false);
    return true;
}

void Terrain::UnlockDebugOverlay(DebugOverlayDesc& desc)
{
    if (!desc.locked || !desc.texture) {
        LogSeamF(4, "Terrain::LockDebugOverlay -> texture is not locked");
        return;
    }
    desc.texture->Unlock(0);
    desc.locked = 0;
}

void Terrain::UnlockDebugOverlay(uint handle)
{
    const int i = FindDebugOverlayIndex(handle);
    if (i < 0) {
        LogSeamF(4, "Terrain::LockDebugOverlay -> texture is not locked");
        return;
    }
    UnlockDebugOverlay(m_DebugOverlays[static_cast<uint>(i)]);
}

void Terrain::ReleaseHeightTexture()
{
    DropTexture(m_pHeightTexture);
}

void Terrain::ReleaseDebugOverlays()
{
    for (uint i = 0; i < m_DebugOverlays.Count(); ++i) {
        DebugOverlayDesc& record = m_DebugOverlays[i];
        if (record.locked)
            record.texture->Unlock(0);
        DropTexture(record.texture);
    }
    m_DebugOverlays.Clear();
}

} // namespace qlr
