// Device textures: creation from flags, release into the resource manager's
// cache, flushing, on-demand reloads, swaps, locks, copies, fills and mip
// filtering; the row converter; the renderer's texture calls.
#include "render/qlr_texture.h"

#include <cmath>
#include <cstring>

#include "common/qlr_poolstring.h"
#include "plat_gfx9_device.h"
#include "plat_gfx9_filter.h"
#include "qlr_rendinternal.h"
#include "render/qlr_irenderer.h"
#include "resources/qlr_resourcemanager.h"

namespace qlr {

namespace gfx = plat::gfx9;

namespace {

uint AtLeast1(uint v)
{
    return v ? v : 1;
}

// A channel of 0 to 1 scaled to its maximum and truncated; values outside
// 0 to 1 (and NaN) are held to the channel's range.
uint Channel(float value, uint max)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return max;
    return uint(value * float(max));
}

void Store16(uchar* p, uint v)
{
    const ushort s = ushort(v);
    std::memcpy(p, &s, 2);
}

void Store32(uchar* p, uint v)
{
    std::memcpy(p, &v, 4);
}

// Writes one packed value per pixel over a locked rectangle: 32-bit words
// for the 32-bit colour formats, the lowest byte for the 8-bit ones; other
// formats are left as they are.
void FillRect(const LockedRect& locked, uint format, uint argb, uint width, uint height)
{
    auto* row = static_cast<uchar*>(locked.pBits);
    for (uint y = 0; y < height; ++y, row += locked.Pitch) {
        switch (format) {
        case TEXFMT_A8R8G8B8:
        case TEXFMT_X8R8G8B8:
            for (uint x = 0; x < width; ++x)
                Store32(row + size_t(x) * 4, argb);
            break;
        case TEXFMT_A8:
        case TEXFMT_L8:
            std::memset(row, int(argb & 0xFF), width);
            break;
        default:
            return;
        }
    }
}

gfx::Rect ToRect(const RRect& r)
{
    return {int32_t(r.left), int32_t(r.top), int32_t(r.right), int32_t(r.bottom)};
}

} // namespace

// ---- Row converter ----------------------------------------------------------------------

bool ConvertColorRows(TextureFormat format, const RRect& source, void* dest, uint destStride, uint destWidth,
                      uint destHeight, const FColor* colors, uint sourceStep)
{
    uint bytes;
    switch (format) {
    case TEXFMT_V16U16:
    case TEXFMT_X8L8V8U8:
    case TEXFMT_A8R8G8B8:
    case TEXFMT_X8R8G8B8:
        bytes = 4;
        break;
    case TEXFMT_L16:
    case TEXFMT_A8L8:
    case TEXFMT_V8U8:
    case TEXFMT_R5G6B5:
    case TEXFMT_L6V5U5:
    case TEXFMT_X1R5G5B5:
    case TEXFMT_A1R5G5B5:
    case TEXFMT_A4R4G4B4:
        bytes = 2;
        break;
    case TEXFMT_A8:
    case TEXFMT_L8:
        bytes = 1;
        break;
    default:
        return false;
    }
    if (!dest || !colors)
        return true;
    const uint sourceRows = source.bottom > source.top ? source.bottom - source.top : 0;
    const uint sourceColumns = source.right > source.left ? source.right - source.left : 0;
    const uint rows = destHeight < sourceRows ? destHeight : sourceRows;
    const uint pixels = destWidth < sourceColumns ? destWidth : sourceColumns;
    auto* out = static_cast<uchar*>(dest);
    for (uint y = 0; y < rows; ++y, colors += sourceStep, out += destStride) {
        for (uint x = 0; x < pixels; ++x) {
            const FColor& c = colors[x];
            uchar* p = out + size_t(x) * bytes;
            switch (format) {
            case TEXFMT_V16U16:
                Store32(p, Channel(c.r, 65535) << 16 | Channel(c.g, 65535));
                break;
            case TEXFMT_X8L8V8U8:
            case TEXFMT_X8R8G8B8:
                Store32(p, Channel(c.r, 255) << 16 | Channel(c.g, 255) << 8 | Channel(c.b, 255));
                break;
            case TEXFMT_A8R8G8B8:
                Store32(p, Channel(c.a, 255) << 24 | Channel(c.r, 255) << 16 | Channel(c.g, 255) << 8 |
                               Channel(c.b, 255));
                break;
            case TEXFMT_L16:
                Store16(p, 0);
                break;
            case TEXFMT_A8L8:
                Store16(p, Channel(c.a, 255) << 8 | Channel(c.r, 255));
                break;
            case TEXFMT_V8U8:
                Store16(p, Channel(c.r, 255) << 8 | Channel(c.g, 255));
                break;
            case TEXFMT_R5G6B5:
                Store16(p, Channel(c.r, 31) << 11 | Channel(c.g, 63) << 5 | Channel(c.b, 31));
                break;
            case TEXFMT_L6V5U5:
                Store16(p, Channel(c.r, 63) << 10 | Channel(c.g, 31) << 5 | Channel(c.b, 31));
                break;
            case TEXFMT_X1R5G5B5:
                Store16(p, Channel(c.r, 31) << 10 | Channel(c.g, 31) << 5 | Channel(c.b, 31));
                break;
            case TEXFMT_A1R5G5B5:
                Store16(p, Channel(c.a, 1) << 15 | Channel(c.r, 31) << 10 | Channel(c.g, 31) << 5 |
                               Channel(c.b, 31));
                break;
            case TEXFMT_A4R4G4B4:
                Store16(p, Channel(c.a, 15) << 12 | Channel(c.r, 15) << 8 | Channel(c.g, 15) << 4 |
                               Channel(c.b, 15));
                break;
            case TEXFMT_A8:
                *p = uchar(Channel(c.a, 255));
                break;
            default: // L8
                *p = uchar(Channel(c.r, 255));
                break;
            }
        }
    }
    return true;
}

// ---- Construction ---------------------------------------------------------------------

Texture::Texture(IRenderer* renderer, CStr name, uint width, uint height, uint flags) : DeviceResource(renderer)
{
    SetName(name);
    m_iWidth = ushort(width);
    m_iHeight = ushort(height);
    if ((flags & TEXFLAG_DYNAMIC) && renderer && !(renderer->GetCaps().caps2 & gfx::CAPS2_DYNAMICTEXTURES))
        flags &= ~TEXFLAG_DYNAMIC;
    m_iFlags = flags;
    m_Format = ComputeFormat(flags, &m_iLevels);
}

Texture::Texture(IRenderer* renderer, CStr name) : DeviceResource(renderer)
{
    SetName(name);
}

Texture::Texture(IRenderer* renderer) : DeviceResource(renderer) {}

Texture::~Texture()
{
    LeaveManager();
    Texture::Free();
}

void Texture::LeaveManager()
{
    // The list that holds the record may belong to a manager that does not
    // own the texture: a background load outside the tables is listed by
    // the manager that queued it.
    if (ResourceManager* list = GetManagedList())
        list->RemoveManagedResource(this);
    if (ResourceManager* manager = m_pManager) {
        manager->RemoveTexture(this);
        m_pManager = nullptr;
    }
}

void Texture::SetName(CStr name)
{
    m_pName = name.cstr() && *name.cstr() ? PoolString(name.cstr()) : nullptr;
}

// ---- Device object ----------------------------------------------------------------------

uint Texture::Allocate()
{
    IRenderer* renderer = GetDevice();
    gfx::Device* device = renderer ? renderer->GetDXDevice() : nullptr;
    if (!device)
        return Renderer::RESULT_FAILED;
    if (m_pTexture)
        Free();
    const uint caps2 = renderer->GetCaps().caps2;
    bool managed = true;
    bool defaultPool = false;
    uint usage = 0;
    if (m_iFlags & TEXFLAG_DEFAULTPOOL) {
        managed = false;
        defaultPool = true;
    }
    if (m_iFlags & TEXFLAG_AUTOMIPMAPS) {
        if (caps2 & gfx::CAPS2_CANAUTOGENMIPMAP)
            usage |= gfx::USAGE_AUTOGENMIPMAP;
        else
            m_iLevels = 1;
    }
    if (m_iFlags & TEXFLAG_DYNAMIC) {
        managed = false;
        defaultPool = true;
        usage |= gfx::USAGE_DYNAMIC;
    }
    if (m_iFlags & TEXFLAG_SYSTEMMEM)
        usage = 0;
    uint pool;
    if (m_iFlags & TEXFLAG_RENDERTARGET) {
        managed = false;
        pool = gfx::POOL_DEFAULT;
        usage = (usage | gfx::USAGE_RENDERTARGET) & ~uint(gfx::USAGE_DYNAMIC);
    } else {
        pool = (m_iFlags & TEXFLAG_SYSTEMMEM) ? gfx::POOL_SYSTEMMEM
               : defaultPool                ? gfx::POOL_DEFAULT
                                            : gfx::POOL_MANAGED;
    }
    SetManaged(managed);
    const bool cube = (m_iFlags & TEXFLAG_CUBE) != 0;
    const uint estimate = GetSurfaceSize(m_iWidth, m_iHeight, m_Format) * (cube ? 6 : 1);
    gfx::Result r = CreateWithRetry(
        [&] {
            if (cube) {
                gfx::CubeTexture* texture = nullptr;
                gfx::Result result =
                    device->CreateCubeTexture(m_iWidth, m_iLevels, usage, m_Format, pool, &texture, nullptr);
                m_pTexture = texture;
                return result;
            }
            gfx::Texture* texture = nullptr;
            gfx::Result result =
                device->CreateTexture(m_iWidth, m_iHeight, m_iLevels, usage, m_Format, pool, &texture, nullptr);
            m_pTexture = texture;
            return result;
        },
        "Render/qlr_texture", 1339, OOM_VIDEO, estimate);
    if (r != gfx::OK || !m_pTexture) {
        m_pTexture = nullptr;
        return Renderer::RESULT_FAILED;
    }
    m_iCountedBytes = GetMemorySize();
    MemoryManager::AddUsage(MEMUSAGE_TEXTURES, int(m_iCountedBytes));
    return 0;
}

void Texture::Free()
{
    if (!m_pTexture)
        return;
    // What this texture's allocation counted (nothing for a borrowed one).
    MemoryManager::AddUsage(MEMUSAGE_TEXTURES, -int(m_iCountedBytes));
    m_iCountedBytes = 0;
    gfx::SafeRelease(m_pTexture);
}

uint Texture::GetMemorySize()
{
    if (!m_pTexture)
        return 0;
    const bool cube = IsCube();
    uint size = 0;
    for (uint level = 0; level < m_pTexture->GetLevelCount(); ++level) {
        gfx::SurfaceDesc desc;
        gfx::Result r = cube ? static_cast<gfx::CubeTexture*>(m_pTexture)->GetLevelDesc(level, &desc)
                             : static_cast<gfx::Texture*>(m_pTexture)->GetLevelDesc(level, &desc);
        if (r == gfx::OK)
            size += GetSurfaceSize(desc.width, desc.height, m_Format);
    }
    return cube ? size * 6 : size;
}

bool Texture::IsCube() const
{
    return m_pTexture && m_pTexture->GetType() == gfx::RTYPE_CUBETEXTURE;
}

uint Texture::GetNumLevels() const
{
    return m_pTexture ? m_pTexture->GetLevelCount() : 0;
}

gfx::Surface* Texture::GetSurface(uint level) const
{
    gfx::Surface* surface = nullptr;
    if (!m_pTexture)
        return nullptr;
    gfx::Result r =
        IsCube() ? static_cast<gfx::CubeTexture*>(m_pTexture)->GetCubeMapSurface(gfx::CUBEMAP_FACE_POSITIVE_X, level,
                                                                                 &surface)
                 : static_cast<gfx::Texture*>(m_pTexture)->GetSurfaceLevel(level, &surface);
    return r == gfx::OK ? surface : nullptr;
}

uint Texture::GetMaxMipmaps(uint width, uint height, uint depth)
{
    uint levels = 1;
    while (width > 1 || height > 1 || depth > 1) {
        width = AtLeast1(width / 2);
        height = AtLeast1(height / 2);
        depth = AtLeast1(depth / 2);
        ++levels;
    }
    return levels;
}

// ---- References ---------------------------------------------------------------------------

int Texture::Release()
{
    int count = Unref();
    if (count != 0)
        return count;
    MemoryManager::AddUsage(MEMUSAGE_UNREFERENCEDTEXTURES, int(GetMemorySize()));
    if (!m_pName || !*m_pName || !m_pManager || (m_iFlags & TEXFLAG_NOCACHE))
        Flush();
    return 0;
}

bool Texture::Flush()
{
    if (RefCount() != 0)
        return false;
    MemoryManager::AddUsage(MEMUSAGE_UNREFERENCEDTEXTURES, -int(GetMemorySize()));
    IRenderer* renderer = GetDevice();
    if (renderer && !renderer->CheckThread()) {
        // The device belongs to another thread: destroyed at the next scene
        // start, but out of the manager's tables now.
        LeaveManager();
        renderer->DelayRelease(this);
        return true;
    }
    Free();
    if (renderer)
        renderer->RemoveResource(this);
    delete this;
    return true;
}

uint Texture::Flush(uint)
{
    IRenderer* renderer = GetDevice();
    if ((renderer && !renderer->CheckThread()) || (m_iFlags & (TEXFLAG_SHARED | TEXFLAG_BORROWED)) || !m_pManager)
        return 0;
    const uint size = GetMemorySize();
    const uint flags = m_iFlags;
    Texture* placeholder = Texture::From(m_pManager->CreatePlaceholderTexture(m_pName, m_iFlags, m_iUsage));
    if (!placeholder)
        return 0;
    Swap(placeholder);
    placeholder->Release(); // it holds the real data now, and frees them
    m_iFlags = (flags & ~uint(TEXFLAG_LOADED)) | TEXFLAG_BORROWED;
    return size;
}

void Texture::_Touch(uint value)
{
    if (!(m_iFlags & TEXFLAG_ONDEMAND))
        return;
    ResourceRef::_Touch(value);
    if ((m_iFlags & TEXFLAG_LOADED) || m_pLoading || m_iFileHandle == -1)
        return;
    ResourceManager* manager = m_pManager ? m_pManager : g_pResources;
    if (!manager)
        return;
    if (auto* request = new LoadTextureResource(this, m_iFlags, m_iUsage, m_iPriority, 0))
        manager->AddLoadResource(request);
}

bool Texture::Swap(Texture* other)
{
    if (!other || other == this)
        return true;
    DeviceResource::Swap(other);
    std::swap(m_pTexture, other->m_pTexture);
    std::swap(m_iCountedBytes, other->m_iCountedBytes);
    std::swap(m_iWidth, other->m_iWidth);
    std::swap(m_iHeight, other->m_iHeight);
    std::swap(m_iLevels, other->m_iLevels);
    std::swap(m_iFlags, other->m_iFlags);
    std::swap(m_Format, other->m_Format);
    return true;
}

// ---- Locks -------------------------------------------------------------------------------

bool Texture::LockLevel(uint face, uint level, const RRect* rect, LockedRect& out, bool readOnly)
{
    if (!m_pTexture)
        return false;
    gfx::Rect r{};
    if (rect)
        r = ToRect(*rect);
    const uint flags = readOnly ? uint(gfx::LOCK_READONLY) : 0u;
    gfx::LockedRect locked{};
    gfx::Result result = gfx::ERR_NOTAVAILABLE;
    // A device that keeps answering "not available" gets a bounded number of
    // tries.
    for (uint attempt = 0; attempt < MAX_LOCK_ATTEMPTS && result == gfx::ERR_NOTAVAILABLE; ++attempt) {
        result = IsCube() ? static_cast<gfx::CubeTexture*>(m_pTexture)
                                ->LockRect(face, level, &locked, rect ? &r : nullptr, flags)
                          : static_cast<gfx::Texture*>(m_pTexture)->LockRect(level, &locked, rect ? &r : nullptr, flags);
    }
    if (result != gfx::OK)
        return false;
    out.Pitch = locked.pitch;
    out.pBits = locked.bits;
    return true;
}

void Texture::UnlockLevel(uint face, uint level)
{
    if (!m_pTexture)
        return;
    if (IsCube())
        static_cast<gfx::CubeTexture*>(m_pTexture)->UnlockRect(face, level);
    else
        static_cast<gfx::Texture*>(m_pTexture)->UnlockRect(level);
}

bool Texture::DescribeLevel(uint level, SurfaceDesc& desc) const
{
    if (!m_pTexture)
        return false;
    gfx::SurfaceDesc d;
    gfx::Result r = IsCube() ? static_cast<gfx::CubeTexture*>(m_pTexture)->GetLevelDesc(level, &d)
                             : static_cast<gfx::Texture*>(m_pTexture)->GetLevelDesc(level, &d);
    if (r != gfx::OK)
        return false;
    desc = {d.format, d.usage, d.pool, d.width, d.height};
    return true;
}

bool Texture::Lock(uint level, const RRect* rect, LockedRect& out, SurfaceDesc* desc, bool readOnly)
{
    if (!m_pTexture || IsCube() || !LockLevel(0, level, rect, out, readOnly))
        return false;
    if (desc && !DescribeLevel(0, *desc)) {
        UnlockLevel(0, level);
        return false;
    }
    return true;
}

void Texture::Unlock(uint level)
{
    if (m_pTexture && !IsCube())
        UnlockLevel(0, level);
}

bool Texture::LockCubeFace(CubeMapFaces face, uint level, const RRect* rect, LockedRect& out, SurfaceDesc* desc,
                           bool readOnly)
{
    if (!IsCube() || face > CUBEFACE_NEGATIVE_Z || !LockLevel(face, level, rect, out, readOnly))
        return false;
    if (desc && !DescribeLevel(0, *desc)) {
        UnlockLevel(face, level);
        return false;
    }
    return true;
}

void Texture::UnlockCubeFace(CubeMapFaces face, uint level)
{
    if (IsCube())
        UnlockLevel(face, level);
}

// ---- Copies and fills ---------------------------------------------------------------------

uint Texture::CopyData(uint level, const void* source, uint length, const RRect& rect)
{
    const uint width = AtLeast1(uint(m_iWidth) >> level);
    const uint height = AtLeast1(uint(m_iHeight) >> level);
    if (rect.left >= width || rect.top >= height || rect.right > width || rect.bottom > height)
        return Renderer::RESULT_FAILED;
    // An empty or inverted rectangle has no rows to copy.
    if (rect.right <= rect.left || rect.bottom <= rect.top || !source)
        return Renderer::RESULT_FAILED;
    const uint stride = GetFormatStride(m_Format);
    if (!stride)
        return Renderer::RESULT_FAILED;
    uint64 rowBytes;
    uint rows;
    if (IsBlockFormat(m_Format)) {
        rowBytes = uint64(GetBlockCount(rect.right - rect.left, 4)) * stride;
        rows = GetBlockCount(4, rect.bottom - rect.top);
    } else {
        rowBytes = uint64(rect.right - rect.left) * stride;
        rows = rect.bottom - rect.top;
    }
    if (rowBytes * rows > length)
        return Renderer::RESULT_FAILED;
    LockedRect locked;
    if (!Lock(level, &rect, locked, nullptr, false))
        return Renderer::RESULT_FAILED;
    const auto* in = static_cast<const uchar*>(source);
    auto* out = static_cast<uchar*>(locked.pBits);
    for (uint row = 0; row < rows; ++row)
        std::memcpy(out + size_t(row) * uint(locked.Pitch), in + size_t(row) * rowBytes, size_t(rowBytes));
    Unlock(level);
    return 0;
}

uint Texture::CopyRGBAData(uint level, uint x, uint y, const FColor* colors, uint width, uint height,
                           const RRect& source)
{
    const uint levelWidth = AtLeast1(uint(m_iWidth) >> level);
    const uint levelHeight = AtLeast1(uint(m_iHeight) >> level);
    if (uint64(x) + width > levelWidth || uint64(y) + height > levelHeight)
        return Renderer::RESULT_FAILED;
    const RRect rect = {x, y, x + width, y + height};
    LockedRect locked;
    if (!Lock(level, &rect, locked, nullptr, false))
        return Renderer::RESULT_FAILED;
    const bool converted =
        ConvertColorRows(m_Format, source, locked.pBits, uint(locked.Pitch), width, height, colors, width);
    Unlock(level);
    return converted ? 0 : Renderer::RESULT_FAILED;
}

uint Texture::FillColor(const FColor& color, uint x, uint y, uint width, uint height)
{
    const uint argb =
        Channel(color.a, 255) << 24 | Channel(color.r, 255) << 16 | Channel(color.g, 255) << 8 | Channel(color.b, 255);
    return FillColor(argb, x, y, width, height);
}

uint Texture::FillColor(uint argb, uint x, uint y, uint width, uint height)
{
    SurfaceDesc desc;
    if (!DescribeLevel(0, desc))
        return Renderer::RESULT_FAILED;
    const RRect rect = {x, y, x + width, y + height};
    if (IsCube()) {
        for (uint face = 0; face < 6; ++face) {
            LockedRect locked;
            if (!LockLevel(face, 0, &rect, locked, false))
                continue;
            FillRect(locked, desc.format, argb, width, height);
            UnlockLevel(face, 0);
        }
        return 0;
    }
    if (HasType(TYPEID_RENDERTARGET) || ((m_iFlags & TEXFLAG_RENDERTARGET) && !IsManaged())) {
        gfx::Surface* surface = GetSurface(0);
        const gfx::Rect r = ToRect(rect);
        gfx::Result result = surface && GetDevice() && GetDevice()->GetDXDevice()
                                 ? GetDevice()->GetDXDevice()->ColorFill(surface, &r, argb)
                                 : gfx::E_FAIL;
        gfx::SafeRelease(surface);
        return result == gfx::OK ? 0 : Renderer::RESULT_FAILED;
    }
    LockedRect locked;
    if (LockLevel(0, 0, &rect, locked, false)) {
        FillRect(locked, desc.format, argb, width, height);
        UnlockLevel(0, 0);
    }
    return 0;
}

int Texture::FilterMipMaps(uint level, uint filter)
{
    if (!m_pTexture)
        return gfx::ERR_INVALIDCALL;
    uint f;
    switch (filter & 0x7F) {
    case TEXFILTER_POINT:
        f = gfx::FILTER_POINT;
        break;
    case TEXFILTER_LINEAR:
        f = gfx::FILTER_LINEAR;
        break;
    case TEXFILTER_BOX:
        f = gfx::FILTER_BOX;
        break;
    default:
        f = gfx::FILTER_NONE;
        break;
    }
    if (filter & TEXFILTER_MIRROR)
        f |= gfx::FILTER_MIRROR;
    return gfx::FilterTexture(m_pTexture, nullptr, level, f);
}

// ---- The renderer's texture calls ------------------------------------------------------------

Texture* IRenderer::CreateTexture(CStr name, uint width, uint height, uint flags)
{
    return CreateTextureWithFormat(name, width, height, ComputeFormat(flags), flags, 9);
}

Texture* IRenderer::CreateTextureWithFormat(CStr name, uint width, uint height, uint format, uint flags, uint)
{
    // A cube texture is square: its edge is the width.
    if (!width || !height || width > 0xFFFF || height > 0xFFFF || ((flags & TEXFLAG_CUBE) && width != height))
        return nullptr;
    auto* texture = new Texture(this, name, width, height, flags);
    if (!texture)
        return nullptr;
    texture->SetFormat(format);
    if (texture->Allocate() != 0) {
        delete texture;
        return nullptr;
    }
    AddResource(texture);
    return texture;
}

Texture* IRenderer::CreateTexture(CStr name, TextureService* shared, uint flags)
{
    Texture* source = Texture::From(shared);
    if (!source)
        return nullptr;
    auto* texture = new Texture(this, name, source->GetWidth(), source->GetHeight(), flags | TEXFLAG_BORROWED);
    if (!texture)
        return nullptr;
    source->SetFlags(TEXFLAG_SHARED);
    if (source->m_pTexture) {
        source->m_pTexture->AddRef();
        texture->m_pTexture = source->m_pTexture;
    }
    // The copy holds the source's device texture, so it takes part in a
    // device reset as the source does.
    texture->SetManaged(source->IsManaged());
    AddResource(texture);
    return texture;
}

void Renderer::SetTexture(uint slot, Texture* texture)
{
    if (!texture) {
        SetTextureInternal(slot, nullptr);
        return;
    }
    if (texture->GetLastTouchFrame() != ResourceRef::m_iCurrentFrame.load())
        texture->_Touch(0);
    SetTextureInternal(slot, texture->GetD3DTexture());
}

void Renderer::SetVertexTexture(uint slot, Texture* texture)
{
    if (!texture) {
        SetVertexTextureInternal(slot, nullptr);
        return;
    }
    if (texture->GetLastTouchFrame() != ResourceRef::m_iCurrentFrame.load())
        texture->_Touch(0);
    SetVertexTextureInternal(slot, texture->GetD3DTexture());
}

} // namespace qlr
