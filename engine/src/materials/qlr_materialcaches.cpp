// The material system's caches of device resources: render targets lent by
// description, copies of the current render target's image, one-pixel
// colour textures; and the sampler filter presets and object detail scale
// computed from the settings.
#include <algorithm>
#include <cstdlib>

#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"
#include "materials/qlr_materialsystem.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_texture.h"

namespace qlr {

namespace {

namespace gfx = plat::gfx9;

constexpr uint COLOR_TEXTURE_FLAGS = 0x400u | 0x100u;
constexpr uint COLOR_TEXTURE_FORMAT = 21; // A8R8G8B8
constexpr uint SCREEN_COPY_FLAGS = 0x1040u;

FloatKey ColorKey(uint flags, const float* color)
{
    return FloatKey{0, flags, {color[0], color[1], color[2], color[3]}};
}

// The attribute read as a number; a missing one is written with its default.
// The text is read while its string is alive.
long ReadOrWriteLong(TiXmlElement* element, const char* name, const char* fallback)
{
    const CStr value = element->FindOrCreateAttribute(name, fallback);
    return std::strtol(value.cstr() ? value.cstr() : fallback, nullptr, 10);
}
unsigned long ReadOrWriteULong(TiXmlElement* element, const char* name, const char* fallback)
{
    const CStr value = element->FindOrCreateAttribute(name, fallback);
    return std::strtoul(value.cstr() ? value.cstr() : fallback, nullptr, 10);
}

uint PackFilter(uint minFilter, uint magFilter, uint mipFilter, uint anisotropy)
{
    return (minFilter & 15) | (magFilter & 15) << 4 | (mipFilter & 15) << 8 | ((anisotropy - 1) & 15) << 12;
}

} // namespace

void IMaterialSystem::ReleaseCaches()
{
    for (TargetSlot& slot : m_TargetSlots)
        if (slot.target) {
            slot.target->Release();
            slot.target = nullptr;
        }
    m_iNumTargetSlots = 0;
    m_TargetKeys.clear();
    for (std::string& name : m_TargetNames)
        name.clear();
    for (ScreenCopy& copy : m_Copies)
        if (copy.texture) {
            copy.texture->Release();
            copy.texture = nullptr;
        }
    m_iNumCopies = 0;
    for (ColorTextureEntry& entry : m_ColorTextures)
        entry.texture->Release();
    m_ColorTextures.clear();
}

// ---------------------------------------------------------------------------
// Render targets

RenderTarget* IMaterialSystem::LendSlot(uint slotIndex, uint* slot)
{
    TargetSlot& s = m_TargetSlots[slotIndex];
    s.lastUse = m_iFrameTime;
    ++s.useCount;
    *slot = slotIndex + 1;
    return s.target;
}

RenderTarget* IMaterialSystem::GetRenderTarget(uint width, uint height, uint colorFormat, uint depthFormat,
                                              uint multisample, uint param6, uint param7, uint* slot, uint flags)
{
    *slot = 0;
    RenderTargetKey key{width,
                        height,
                        static_cast<int>(colorFormat),
                        static_cast<int>(depthFormat),
                        static_cast<int>(multisample),
                        param6,
                        param7,
                        0};
    // The first key of that description (its slot 0 orders before every
    // slot), then its equals: the first free one is lent.
    RenderTargetOrder order = RenderTargetOrder::From(key);
    auto first = std::lower_bound(m_TargetKeys.begin(), m_TargetKeys.end(), order);
    for (auto it = first; it != m_TargetKeys.end() && it->SameDesc(order); ++it)
        if (m_TargetSlots[it->Slot()].useCount < 1)
            return LendSlot(it->Slot(), slot);

    // A slot for a new target: the next one, or the one given back longest
    // ago before this frame.
    uint slotIndex = m_iNumTargetSlots;
    size_t victim = m_TargetKeys.size();
    if (m_iNumTargetSlots == MAX_CACHED_TARGETS) {
        uint64 oldest = 0;
        for (size_t i = 0; i < m_TargetKeys.size(); ++i) {
            const TargetSlot& s = m_TargetSlots[m_TargetKeys[i].Slot()];
            const uint64 age = m_iFrameTime - s.lastUse;
            if (s.useCount == 0 && age > oldest) {
                oldest = age;
                victim = i;
            }
        }
        if (victim == m_TargetKeys.size()) {
            LogSeamF(4, "RTCache: no free render target for %ux%u (all %u lent or used this frame)", width, height,
                     MAX_CACHED_TARGETS);
            return nullptr;
        }
        slotIndex = m_TargetKeys[victim].Slot();
    }
    if (!m_pRenderer)
        return nullptr;
    RenderTarget* target = m_pRenderer->CreateRenderTarget(width, height, colorFormat, depthFormat, multisample,
                                                           param6, param7, flags, CStr("RTCache"));
    // A target that cannot be made is neither cached nor lent; the slot
    // that would have been reused keeps its old target.
    if (!target)
        return nullptr;
    if (victim != m_TargetKeys.size())
        m_TargetKeys.erase(m_TargetKeys.begin() + static_cast<std::ptrdiff_t>(victim));
    else
        ++m_iNumTargetSlots;
    TargetSlot& s = m_TargetSlots[slotIndex];
    if (s.target)
        s.target->Release();
    m_TargetNames[slotIndex].clear();
    s.target = target;
    s.useCount = 0;
    key.slot = slotIndex;
    order = RenderTargetOrder::From(key);
    m_TargetKeys.insert(std::lower_bound(m_TargetKeys.begin(), m_TargetKeys.end(), order), order);
    return LendSlot(slotIndex, slot);
}

void IMaterialSystem::ReleaseRenderTarget(uint slot)
{
    if (slot >= 1 && slot <= m_iNumTargetSlots && m_TargetSlots[slot - 1].useCount > 0)
        --m_TargetSlots[slot - 1].useCount;
}

bool IMaterialSystem::NameRenderTarget(uint slot, CStr name)
{
    if (slot < 1 || slot > m_iNumTargetSlots || m_TargetSlots[slot - 1].useCount < 1 || !name.cstr() ||
        !*name.cstr())
        return false;
    for (std::string& held : m_TargetNames)
        if (held == name.cstr())
            held.clear();
    m_TargetNames[slot - 1] = name.cstr();
    return true;
}

RenderTarget* IMaterialSystem::FindRenderTarget(CStr name) const
{
    if (!name.cstr() || !*name.cstr())
        return nullptr;
    for (uint i = 0; i < m_iNumTargetSlots; ++i)
        if (m_TargetNames[i] == name.cstr())
            return m_TargetSlots[i].target;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Screen copies

Texture* IMaterialSystem::GetViewTexture()
{
    if (!m_pRenderer)
        return nullptr;
    const uint width = m_pRenderer->GetTargetWidth();
    const uint height = m_pRenderer->GetTargetHeight();
    uint index = m_iNumCopies;
    for (uint i = 0; i < m_iNumCopies; ++i)
        if (m_Copies[i].texture->GetWidth() == width && m_Copies[i].texture->GetHeight() == height) {
            index = i;
            break;
        }
    if (index < m_iNumCopies) {
        m_Copies[index].lastUse = m_iFrameTime;
        if (m_iCurrentRender != index)
            m_iCurrentRender = NO_RENDER;
    } else {
        m_iCurrentRender = NO_RENDER;
        Texture* texture = m_pRenderer->CreateTextureWithFormat(CStr(), width, height, m_pRenderer->GetSetupFormat(),
                                                                SCREEN_COPY_FLAGS, TEXUSAGE_POSTPROCESS);
        if (!texture)
            return nullptr;
        if (m_iNumCopies < MAX_RENDERVIEW_TEXTURES) {
            index = m_iNumCopies++;
        } else {
            index = 0;
            for (uint i = 1; i < m_iNumCopies; ++i)
                if (m_iFrameTime - m_Copies[i].lastUse > m_iFrameTime - m_Copies[index].lastUse)
                    index = i;
            m_Copies[index].texture->Release();
        }
        m_Copies[index] = ScreenCopy{m_iFrameTime, texture};
    }
    if (m_iCurrentRender == NO_RENDER) {
        gfx::Device* device = m_pRenderer->GetDXDevice();
        if (device) {
            gfx::Surface* source = nullptr;
            gfx::Viewport viewport{};
            if (device->GetRenderTarget(0, &source) == gfx::OK && source && device->GetViewport(&viewport) == gfx::OK) {
                if (gfx::Surface* dest = m_Copies[index].texture->GetSurface(0)) {
                    const gfx::Rect rect{static_cast<int32_t>(viewport.x), static_cast<int32_t>(viewport.y),
                                         static_cast<int32_t>(viewport.x + viewport.width),
                                         static_cast<int32_t>(viewport.y + viewport.height)};
                    device->StretchRect(source, &rect, dest, &rect, TEXF_POINT);
                    dest->Release();
                }
            }
            if (source)
                source->Release();
        }
        m_iCurrentRender = index;
    }
    return m_Copies[index].texture;
}

// ---------------------------------------------------------------------------
// Colour textures

Texture* IMaterialSystem::GetColorTexture(const FColor& color, uint flags)
{
    flags &= COLOR_TEXTURE_FLAGS;
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    const FloatKey key = ColorKey(flags, rgba);
    auto at = std::lower_bound(m_ColorTextures.begin(), m_ColorTextures.end(), key,
                               [](const ColorTextureEntry& e, const FloatKey& k) {
                                   const FloatKey ek = ColorKey(e.flags, e.color);
                                   return CompareFloatKey(&ek, &k) < 0;
                               });
    if (at != m_ColorTextures.end()) {
        const FloatKey found = ColorKey(at->flags, at->color);
        if (CompareFloatKey(&found, &key) == 0)
            return at->texture;
    }
    if (!m_pRenderer)
        return nullptr;
    Texture* texture = m_pRenderer->CreateTextureWithFormat(CStr(), 1, 1, COLOR_TEXTURE_FORMAT, flags, 0);
    if (!texture)
        return nullptr;
    texture->FillColor(color, 0, 0, 1, 1);
    m_ColorTextures.insert(at, ColorTextureEntry{texture, flags, {rgba[0], rgba[1], rgba[2], rgba[3]}});
    return texture;
}

// ---------------------------------------------------------------------------
// Settings

void IMaterialSystem::ReadFilterSettings(TiXmlElement* settings)
{
    if (!settings)
        return;
    TiXmlElement* video = settings->FindOrCreateChildElement("video");
    TiXmlElement* render = settings->FindOrCreateChildElement("render");
    if (!video || !render)
        return;
    const long filter = std::clamp(ReadOrWriteLong(video, "texturefilter", "0"), 0L, 2L);
    unsigned long maxAniso = ReadOrWriteULong(video, "maxaniso", "1");
    if (maxAniso == 0)
        maxAniso = 1;
    uint caps = 0;
    uint deviceMaxAniso = 16;
    if (m_pRenderer && m_pRenderer->GetDXDevice()) {
        caps = m_pRenderer->GetCaps().textureFilterCaps;
        deviceMaxAniso = m_pRenderer->GetCaps().maxAnisotropy;
    }
    maxAniso = std::min<unsigned long>({maxAniso, deviceMaxAniso, 15});
    // A device that reports no anisotropy still filters with one sample.
    if (maxAniso == 0)
        maxAniso = 1;

    static const float LOD_SCALES[5] = {0.4f, 0.7f, 1.0f, 1.5f, 2.0f};
    const long detail = std::clamp(ReadOrWriteLong(render, "geometricdetail", "2"), 0L, 4L);
    SetScalar(MV_OBJECT_LOD_SCALE, LOD_SCALES[detail]);

    const uint minLinear = (caps & gfx::PTFILTERCAPS_MINFLINEAR) ? TEXF_LINEAR : TEXF_POINT;
    const uint magLinear = (caps & gfx::PTFILTERCAPS_MAGFLINEAR) ? TEXF_LINEAR : TEXF_POINT;
    const uint mipLinear = (caps & gfx::PTFILTERCAPS_MIPFLINEAR) ? TEXF_LINEAR : TEXF_POINT;
    const uint minBest = (caps & gfx::PTFILTERCAPS_MINFANISOTROPIC) ? TEXF_ANISOTROPIC : minLinear;
    const uint magBest = (caps & gfx::PTFILTERCAPS_MAGFANISOTROPIC) ? TEXF_ANISOTROPIC : magLinear;

    uint minF[NUM_FILTER_SLOTS], magF[NUM_FILTER_SLOTS], mipF[NUM_FILTER_SLOTS], aniso[NUM_FILTER_SLOTS];
    for (uint i = 0; i < NUM_FILTER_SLOTS; ++i) {
        minF[i] = minLinear;
        magF[i] = magLinear;
        mipF[i] = TEXF_POINT;
        aniso[i] = 1;
    }
    minF[0] = magF[0] = TEXF_POINT;
    if (filter == 2) {
        for (uint i : {1u, 2u})
            minF[i] = minBest;
        for (uint i : {1u, 2u, 6u, 10u, 11u})
            magF[i] = magBest;
    }
    if (filter >= 1)
        for (uint i : {1u, 2u, 8u, 9u})
            mipF[i] = mipLinear;
    const uint twoThirds = std::max<uint>(1, static_cast<uint>(2 * maxAniso / 3));
    aniso[1] = aniso[10] = twoThirds;
    aniso[2] = static_cast<uint>(maxAniso);
    for (uint i = 0; i < NUM_FILTER_SLOTS; ++i)
        m_FilterWords[i] = PackFilter(minF[i], magF[i], mipF[i], aniso[i]);
}

bool IMaterialSystem::OnChangeSettings(SettingsElement* element)
{
    TiXmlElement* settings = TiXmlElement::From(element);
    m_pSettings = settings;
    ReadFilterSettings(settings);
    for (MaterialClass* cls : m_Classes)
        cls->OnChangeSettings(settings);
    return true;
}

} // namespace qlr
