#include "render/qlr_rendrendertarget.h"

#include <cstring>

#include "qlr_rendinternal.h"
#include "render/qlr_irenderer.h"

namespace qlr {

namespace {

using namespace plat::gfx9;

constexpr uint STEREO_SIGNATURE = 0x4433564E; // "NV3D"
constexpr uint STRETCH_NO_FILTER = 0;

// Level 0 of a 2D texture, or of a cube texture's first face, with a
// reference.
Surface* TopLevel(BaseTexture* texture)
{
    Surface* surface = nullptr;
    if (!texture)
        return nullptr;
    Result r = texture->GetType() == RTYPE_CUBETEXTURE
                   ? static_cast<CubeTexture*>(texture)->GetCubeMapSurface(CUBEMAP_FACE_POSITIVE_X, 0, &surface)
                   : static_cast<plat::gfx9::Texture*>(texture)->GetSurfaceLevel(0, &surface);
    return r == OK ? surface : nullptr;
}

} // namespace

uint GetRenderSurfaceSize(uint width, uint height, uint format)
{
    FormatInfo info = GetFormatInfo(format);
    if (!info.name)
        return 0;
    if (info.block)
        return ((width + 3) / 4) * ((height + 3) / 4) * info.bytes;
    return width * height * info.bytes;
}

RenderTarget::RenderTarget(IRenderer* device, uint width, uint height, uint format, uint depthFormat, uint fsaaType,
                           uint usage, uint flags)
    : DeviceResource(device), m_iWidth(width), m_iHeight(height), m_iFormat(format), m_iFlags(flags),
      m_iDepthFormat(depthFormat), m_iFSAAType(fsaaType), m_iUsage(usage | RTUSAGE_RENDERTARGET)
{
    SetManaged(false);
}

RenderTarget::~RenderTarget()
{
    Free();
}

uint RenderTarget::GetNumLevels() const
{
    return m_pTexture ? m_pTexture->GetLevelCount() : 0;
}

uint RenderTarget::GetMemorySize()
{
    uint size = 0;
    if (m_pTexture) {
        const bool cube = m_pTexture->GetType() == RTYPE_CUBETEXTURE;
        for (uint level = 0; level < m_pTexture->GetLevelCount(); ++level) {
            SurfaceDesc desc;
            Result r = cube ? static_cast<CubeTexture*>(m_pTexture)->GetLevelDesc(level, &desc)
                            : static_cast<plat::gfx9::Texture*>(m_pTexture)->GetLevelDesc(level, &desc);
            if (r == OK)
                size += GetRenderSurfaceSize(desc.width, desc.height, m_iFormat);
        }
        if (cube)
            size *= 6;
    }
    if (m_iDepthFormat)
        size += GetRenderSurfaceSize(m_iWidth, m_iHeight, m_iDepthFormat);
    return size;
}

uint RenderTarget::Allocate()
{
    Free();
    IRenderer* renderer = GetDevice();
    Device* device = renderer ? renderer->GetDXDevice() : nullptr;
    if (!device)
        return Renderer::RESULT_FAILED;
    const bool cube = IsCube();
    if (m_iFormat) {
        uint levels = 1;
        if (m_iUsage & RTUSAGE_AUTOGENMIPMAP) {
            if (!(renderer->GetCaps().caps2 & CAPS2_CANAUTOGENMIPMAP) || renderer->HasNoAutoMipmaps())
                m_iUsage &= ~RTUSAGE_AUTOGENMIPMAP;
            else
                levels = 0;
        }
        const uint estimate = GetRenderSurfaceSize(m_iWidth, m_iHeight, m_iFormat) * (cube ? 6 : 1);
        Result r = CreateWithRetry(
            [&] {
                if (cube) {
                    CubeTexture* texture = nullptr;
                    Result result = device->CreateCubeTexture(m_iWidth, levels, m_iUsage, m_iFormat, POOL_DEFAULT,
                                                              &texture, nullptr);
                    m_pTexture = texture;
                    return result;
                }
                plat::gfx9::Texture* texture = nullptr;
                Result result = device->CreateTexture(m_iWidth, m_iHeight, levels, m_iUsage, m_iFormat, POOL_DEFAULT,
                                                      &texture, nullptr);
                m_pTexture = texture;
                return result;
            },
            "Render/qlr_rendrendertarget", 417, OOM_GENERAL | OOM_VIDEO, estimate);
        if (r != OK || !m_pTexture) {
            m_pTexture = nullptr;
            return Renderer::RESULT_FAILED;
        }
        if (m_iFSAAType) {
            if (device->CreateRenderTarget(m_iWidth, m_iHeight, m_iFormat, m_iFSAAType, 0, false, &m_pSurface,
                                           nullptr) != OK) {
                m_pSurface = nullptr;
                return Renderer::RESULT_FAILED;
            }
        } else if (!cube) {
            m_pSurface = TopLevel(m_pTexture);
        }
        if ((m_iFlags & RTFLAG_STEREO) && renderer->IsStereoAvailable() && m_pSurface) {
            // The driver finds the stereo signature in the row below a
            // double-width image.
            Surface* system = nullptr;
            if (device->CreateOffscreenPlainSurface(m_iWidth * 2, m_iHeight + 1, m_iFormat, POOL_SYSTEMMEM, &system,
                                                    nullptr) == OK) {
                LockedRect locked;
                if (system->LockRect(&locked, nullptr, 0) == OK) {
                    const uint words[5] = {STEREO_SIGNATURE, m_iWidth * 2, m_iHeight,
                                           GetFormatInfo(m_iFormat).bytes * 8, 0};
                    std::memcpy(static_cast<uint8_t*>(locked.bits) + size_t(m_iHeight) * uint(locked.pitch), words,
                                sizeof(words));
                    system->UnlockRect();
                    const Rect rect = {0, 0, int32_t(m_iWidth), int32_t(m_iHeight)};
                    device->UpdateSurface(system, &rect, m_pSurface, nullptr);
                }
                system->Release();
            }
        }
    }
    if (m_iDepthFormat) {
        Result r = CreateWithRetry(
            [&] {
                return device->CreateDepthStencilSurface(m_iWidth, m_iHeight, m_iDepthFormat, m_iFSAAType, 0, false,
                                                         &m_pDepthSurface, nullptr);
            },
            "Render/qlr_rendrendertarget", 534, OOM_VIDEO,
            GetRenderSurfaceSize(m_iWidth, m_iHeight, m_iDepthFormat));
        if (r != OK) {
            m_pDepthSurface = nullptr;
            return Renderer::RESULT_FAILED;
        }
    }
    m_iCountedBytes = GetMemorySize();
    MemoryManager::AddUsage(MEMUSAGE_RENDERTARGETS, int(m_iCountedBytes));
    return 0;
}

void RenderTarget::Free()
{
    if (m_iCountedBytes) {
        MemoryManager::AddUsage(MEMUSAGE_RENDERTARGETS, -int(m_iCountedBytes));
        m_iCountedBytes = 0;
    }
    SafeRelease(m_pDepthSurface);
    SafeRelease(m_pSurface);
    SafeRelease(m_pTexture);
}

void RenderTarget::Resolve(uint, const Rect* rect, const Point* point)
{
    if (!m_iFSAAType || !m_pSurface || !m_pTexture)
        return;
    Surface* level = TopLevel(m_pTexture);
    if (!level)
        return;
    Rect source = rect ? *rect : Rect{0, 0, int32_t(m_pSurface->GetWidth()), int32_t(m_pSurface->GetHeight())};
    Rect dest = source;
    if (point) {
        dest = {point->x, point->y, point->x + (source.right - source.left),
                point->y + (source.bottom - source.top)};
    }
    GetDevice()->GetDXDevice()->StretchRect(m_pSurface, &source, level, &dest, STRETCH_NO_FILTER);
    level->Release();
}

} // namespace qlr
