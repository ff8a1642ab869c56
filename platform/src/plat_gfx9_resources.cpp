// gfx9 resources and their creation: surfaces, textures, buffers,
// declarations, shaders. Memory is charged against the adapter's texture
// memory for the default pool.
#include "plat_gfx9_internal.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

namespace plat::gfx9 {

namespace {

// Surfaces larger than this are refused as out of video memory.
constexpr uint64_t MAX_SURFACE_BYTES = 1ull << 30;

// Whether a resource with these properties can be locked.
bool Lockable(uint32_t format, uint32_t pool, uint32_t usage, uint32_t multiSample, bool standalone, bool asked)
{
    const FormatInfo info = GetFormatInfo(format);
    if (multiSample != MULTISAMPLE_NONE)
        return false;
    if (info.depth)
        return format == FMT_D16_LOCKABLE;
    if (pool != POOL_DEFAULT)
        return true;
    if (usage & USAGE_DYNAMIC)
        return true;
    if (standalone)
        return (usage & USAGE_RENDERTARGET) ? asked : true;
    return false;
}

uint32_t FullChain(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    for (uint32_t side = width > height ? width : height; side > 1; side >>= 1)
        ++levels;
    return levels;
}

} // namespace

// ---- Memory -----------------------------------------------------------------------

Result Device::ChargeMemory(uint32_t pool, uint64_t bytes)
{
    if (pool == POOL_DEFAULT) {
        const AdapterConfig* a = m_pSystem->GetAdapterConfig(m_iAdapter);
        uint64_t total = a ? a->textureMemory : 0;
        if (m_iDefaultBytes.load() + m_iManagedBytes.load() + bytes > total)
            return ERR_OUTOFVIDEOMEMORY;
        m_iDefaultBytes += bytes;
    } else if (pool == POOL_MANAGED) {
        m_iManagedBytes += bytes;
    }
    return OK;
}

void Device::RefundMemory(uint32_t pool, uint64_t bytes)
{
    if (pool == POOL_DEFAULT)
        m_iDefaultBytes -= bytes;
    else if (pool == POOL_MANAGED)
        m_iManagedBytes -= bytes;
}

Result Device::CheckFormat(uint32_t usage, uint32_t resourceType, uint32_t format) const
{
    const AdapterConfig* a = m_pSystem->GetAdapterConfig(m_iAdapter);
    return m_pSystem->CheckDeviceFormat(m_iAdapter, m_iDeviceType, a ? a->desktop.format : 0,
                                        usage & (USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL | USAGE_DYNAMIC |
                                                 USAGE_AUTOGENMIPMAP),
                                        resourceType, format) == OK
               ? OK
               : ERR_INVALIDCALL;
}

// ---- Surfaces ----------------------------------------------------------------------

Surface::Surface(Device* device, BaseTexture* container)
    : Object(ObjectKind::Surface, device, container == nullptr), m_pContainer(container)
{
}

Surface::~Surface()
{
    if (!m_pContainer && GetDevice())
        GetDevice()->RefundMemory(m_Desc.pool, m_iCharged);
}

Device* Surface::OwnerDevice() const
{
    return m_pContainer ? m_pContainer->GetDevice() : GetDevice();
}

uint32_t Surface::AddRef()
{
    return m_pContainer ? m_pContainer->AddRef() : Object::AddRef();
}

uint32_t Surface::Release()
{
    return m_pContainer ? m_pContainer->Release() : Object::Release();
}

bool Surface::Allocate(const SurfaceDesc& desc, uint32_t pitchPadding, bool lockable)
{
    const FormatInfo info = GetFormatInfo(desc.format);
    if (!info.name || !info.bytes || !desc.width || !desc.height)
        return false;
    m_Desc = desc;
    m_bLockable = lockable;
    const uint32_t cols = info.block ? (desc.width + 3) / 4 : desc.width;
    m_iRows = info.block ? (desc.height + 3) / 4 : desc.height;
    m_iRowBytes = cols * info.bytes;
    m_iPitch = m_iRowBytes + pitchPadding;
    const uint64_t bytes = uint64_t(m_iPitch) * m_iRows;
    if (bytes > MAX_SURFACE_BYTES)
        return false;
    try {
        m_Bytes.assign(size_t(bytes), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    Touch();
    return true;
}

void Surface::Touch()
{
    // Stamps count up across every surface of every device: a stamp names
    // one content of one surface, even after the surface is gone.
    static std::atomic<uint64_t> s_lastStamp{0};
    m_iStamp = s_lastStamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

Result Surface::GetDesc(SurfaceDesc* out) const
{
    if (!out)
        return ERR_INVALIDCALL;
    *out = m_Desc;
    return OK;
}

Result Surface::LockRect(LockedRect* out, const Rect* rect, uint32_t flags)
{
    Device* device = OwnerDevice();
    if (!device)
        return ERR_INVALIDCALL;
    CallScope scope(device, Call::LockRect);
    Result r = OK;
    const FormatInfo info = GetFormatInfo(m_Desc.format);
    const uint32_t block = info.block ? 4 : 1;
    Rect whole = {0, 0, int32_t(m_Desc.width), int32_t(m_Desc.height)};
    const Rect& area = rect ? *rect : whole;
    if (device->m_iFailLocks) {
        --device->m_iFailLocks;
        r = ERR_NOTAVAILABLE;
    } else if (!out || !m_bLockable || m_bLocked) {
        r = ERR_INVALIDCALL;
    } else if (area.left < 0 || area.top < 0 || area.left >= area.right || area.top >= area.bottom ||
               area.right > whole.right || area.bottom > whole.bottom) {
        r = ERR_INVALIDCALL;
    } else if (block > 1 && (area.left % 4 || area.top % 4 || (area.right % 4 && area.right != whole.right) ||
                             (area.bottom % 4 && area.bottom != whole.bottom))) {
        r = ERR_INVALIDCALL;
    }
    if (r == OK) {
        out->pitch = int32_t(m_iPitch);
        out->bits = m_Bytes.data() + size_t(area.top / block) * m_iPitch + size_t(area.left / block) * info.bytes;
        m_bLocked = true;
        Touch();
    } else if (out) {
        out->pitch = 0;
        out->bits = nullptr;
    }
    device->Record(Call::LockRect, r, m_pContainer ? m_pContainer->GetId() : GetId(), m_iLevel, flags);
    return r;
}

Result Surface::UnlockRect()
{
    Device* device = OwnerDevice();
    if (!device)
        return ERR_INVALIDCALL;
    CallScope scope(device, Call::UnlockRect);
    Result r = m_bLocked ? OK : ERR_INVALIDCALL;
    // What was written through the lock is the surface's new content.
    if (m_bLocked)
        Touch();
    m_bLocked = false;
    device->Record(Call::UnlockRect, r, m_pContainer ? m_pContainer->GetId() : GetId(), m_iLevel);
    return r;
}

void Surface::Describe(char* out, size_t size) const
{
    std::snprintf(out, size, "Surface #%u %ux%u %s pool %u usage 0x%X", GetId(), m_Desc.width, m_Desc.height,
                  FormatName(m_Desc.format), m_Desc.pool, m_Desc.usage);
}

Result Device::MakeSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t pool, uint32_t usage,
                           uint32_t multiSample, uint32_t quality, bool lockable, Surface** out)
{
    Surface* surface = new Surface(this, nullptr);
    SurfaceDesc desc = {format, RTYPE_SURFACE, usage, pool, multiSample, quality, width, height};
    if (!surface->Allocate(desc, m_iPitchPadding, Lockable(format, pool, usage, multiSample, true, lockable))) {
        surface->Release();
        return ERR_OUTOFVIDEOMEMORY;
    }
    Result r = ChargeMemory(pool, surface->GetMemorySize());
    if (r != OK) {
        surface->Release();
        return r;
    }
    surface->m_iCharged = surface->GetMemorySize();
    *out = surface;
    return OK;
}

Result Device::CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                  uint32_t quality, bool lockable, Surface** out, void* shared)
{
    CallScope scope(this, Call::CreateRenderTarget);
    Result r = OK;
    uint32_t qualities = 0;
    if (!out || shared || !width || !height || width > m_Caps.maxTextureWidth || height > m_Caps.maxTextureHeight)
        r = ERR_INVALIDCALL;
    else if (CheckFormat(USAGE_RENDERTARGET, RTYPE_SURFACE, format) != OK)
        r = ERR_INVALIDCALL;
    else if (multiSample != MULTISAMPLE_NONE &&
             (m_pSystem->CheckDeviceMultiSampleType(m_iAdapter, m_iDeviceType, format, true, multiSample,
                                                    &qualities) != OK ||
              quality >= qualities))
        r = ERR_INVALIDCALL;
    else if (!ScriptedFailure(CreateKind::RenderTarget, &r))
        r = MakeSurface(width, height, format, POOL_DEFAULT, USAGE_RENDERTARGET, multiSample, quality, lockable,
                        out);
    if (r != OK && out)
        *out = nullptr;
    Record(Call::CreateRenderTarget, r, width, height, format, multiSample, lockable);
    return r;
}

Result Device::CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                         uint32_t quality, bool, Surface** out, void* shared)
{
    CallScope scope(this, Call::CreateDepthStencilSurface);
    Result r = OK;
    uint32_t qualities = 0;
    if (!out || shared || !width || !height || width > m_Caps.maxTextureWidth || height > m_Caps.maxTextureHeight)
        r = ERR_INVALIDCALL;
    else if (!GetFormatInfo(format).depth || CheckFormat(USAGE_DEPTHSTENCIL, RTYPE_SURFACE, format) != OK)
        r = ERR_INVALIDCALL;
    else if (multiSample != MULTISAMPLE_NONE &&
             (m_pSystem->CheckDeviceMultiSampleType(m_iAdapter, m_iDeviceType, format, true, multiSample,
                                                    &qualities) != OK ||
              quality >= qualities))
        r = ERR_INVALIDCALL;
    else if (!ScriptedFailure(CreateKind::DepthStencil, &r))
        r = MakeSurface(width, height, format, POOL_DEFAULT, USAGE_DEPTHSTENCIL, multiSample, quality, false, out);
    if (r != OK && out)
        *out = nullptr;
    Record(Call::CreateDepthStencilSurface, r, width, height, format, multiSample);
    return r;
}

Result Device::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                                           Surface** out, void* shared)
{
    CallScope scope(this, Call::CreateOffscreenPlainSurface);
    Result r = OK;
    if (!out || shared || !width || !height || width > 16384 || height > 16384 || pool == POOL_MANAGED ||
        pool > POOL_SCRATCH)
        r = ERR_INVALIDCALL;
    else if (GetFormatInfo(format).depth || (pool != POOL_SCRATCH && CheckFormat(0, RTYPE_SURFACE, format) != OK))
        r = ERR_INVALIDCALL;
    else if (!ScriptedFailure(CreateKind::OffscreenPlain, &r))
        r = MakeSurface(width, height, format, pool, 0, MULTISAMPLE_NONE, 0, true, out);
    if (r != OK && out)
        *out = nullptr;
    Record(Call::CreateOffscreenPlainSurface, r, width, height, format, pool);
    return r;
}

// ---- Textures ----------------------------------------------------------------------

BaseTexture::BaseTexture(ObjectKind kind, Device* device) : Object(kind, device) {}

BaseTexture::~BaseTexture()
{
    for (Surface* s : m_Levels)
        delete s;
    if (GetDevice())
        GetDevice()->RefundMemory(m_iPool, m_iCharged);
}

uint32_t BaseTexture::GetType() const
{
    return GetKind() == ObjectKind::CubeTexture ? RTYPE_CUBETEXTURE : RTYPE_TEXTURE;
}

Result BaseTexture::SetAutoGenFilterType(uint32_t filter)
{
    if (!(m_iUsage & USAGE_AUTOGENMIPMAP) || filter < 1 || filter > 3)
        return ERR_INVALIDCALL;
    m_iAutoGenFilter = filter;
    return OK;
}

bool BaseTexture::Allocate(uint32_t width, uint32_t height, uint32_t levels, uint32_t faces, uint32_t usage,
                           uint32_t format, uint32_t pool, uint32_t pitchPadding)
{
    m_iWidth = width;
    m_iHeight = height;
    m_iLevels = levels;
    m_iFaces = faces;
    m_iUsage = usage;
    m_iFormat = format;
    m_iPool = pool;
    const bool lockable = Lockable(format, pool, usage, MULTISAMPLE_NONE, false, false);
    for (uint32_t face = 0; face < faces; ++face)
        for (uint32_t level = 0; level < levels; ++level) {
            Surface* s = new Surface(GetDevice(), this);
            s->m_iLevel = level;
            s->m_iFace = face;
            m_Levels.push_back(s);
            uint32_t w = width >> level, h = height >> level;
            SurfaceDesc desc = {format, RTYPE_SURFACE, usage, pool, 0, 0, w ? w : 1, h ? h : 1};
            if (!s->Allocate(desc, pitchPadding, lockable))
                return false;
        }
    return true;
}

size_t BaseTexture::GetMemorySize() const
{
    size_t bytes = 0;
    for (const Surface* s : m_Levels)
        bytes += s->GetMemorySize();
    return bytes;
}

Surface* BaseTexture::PeekLevel(uint32_t face, uint32_t level) const
{
    if (face >= m_iFaces || level >= m_iLevels)
        return nullptr;
    return m_Levels[size_t(face) * m_iLevels + level];
}

Result BaseTexture::GetLevelSurface(uint32_t face, uint32_t level, Surface** out)
{
    if (!out)
        return ERR_INVALIDCALL;
    *out = PeekLevel(face, level);
    if (!*out || !GetDevice())
        return ERR_INVALIDCALL;
    AddRef();
    return OK;
}

Result BaseTexture::LockLevel(uint32_t face, uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags)
{
    Surface* s = PeekLevel(face, level);
    if (!s) {
        if (out)
            *out = {0, nullptr};
        return ERR_INVALIDCALL;
    }
    return s->LockRect(out, rect, flags);
}

Result BaseTexture::UnlockLevel(uint32_t face, uint32_t level)
{
    Surface* s = PeekLevel(face, level);
    return s ? s->UnlockRect() : ERR_INVALIDCALL;
}

void BaseTexture::Describe(char* out, size_t size) const
{
    std::snprintf(out, size, "%s #%u %ux%u %s levels %u pool %u usage 0x%X", ObjectKindName(GetKind()), GetId(),
                  m_iWidth, m_iHeight, FormatName(m_iFormat), m_iLevels, m_iPool, m_iUsage);
}

Result Texture::GetLevelDesc(uint32_t level, SurfaceDesc* out) const
{
    Surface* s = PeekLevel(0, level);
    return s ? s->GetDesc(out) : ERR_INVALIDCALL;
}

Result CubeTexture::GetLevelDesc(uint32_t level, SurfaceDesc* out) const
{
    Surface* s = PeekLevel(0, level);
    return s ? s->GetDesc(out) : ERR_INVALIDCALL;
}

namespace {

// The checks textures of both kinds share; OK or ERR_INVALIDCALL, and the
// level count to make.
Result CheckTexture(const Caps& caps, uint32_t width, uint32_t height, uint32_t* levels, uint32_t usage,
                    uint32_t pool)
{
    if (!width || !height || width > caps.maxTextureWidth || height > caps.maxTextureHeight)
        return ERR_INVALIDCALL;
    if (pool > POOL_SCRATCH)
        return ERR_INVALIDCALL;
    if ((usage & (USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL)) && pool != POOL_DEFAULT)
        return ERR_INVALIDCALL;
    if ((usage & USAGE_DYNAMIC) && (pool == POOL_MANAGED || !(caps.caps2 & CAPS2_DYNAMICTEXTURES)))
        return ERR_INVALIDCALL;
    if ((usage & (USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL)) == (USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL))
        return ERR_INVALIDCALL;
    const uint32_t full = FullChain(width, height);
    if (usage & USAGE_AUTOGENMIPMAP) {
        if (!(caps.caps2 & CAPS2_CANAUTOGENMIPMAP) || pool == POOL_SYSTEMMEM || *levels > 1)
            return ERR_INVALIDCALL;
        *levels = 1;
    } else if (*levels == 0) {
        *levels = full;
    } else if (*levels > full) {
        return ERR_INVALIDCALL;
    }
    return OK;
}

} // namespace

// The checks and steps 2D and cube textures share.
template <class T> Result Device::MakeTexture(T* texture, uint32_t width, uint32_t height, uint32_t* levels,
                                              uint32_t faces, uint32_t usage, uint32_t format, uint32_t pool,
                                              void* shared)
{
    Result r = OK;
    if (shared)
        r = ERR_INVALIDCALL;
    else if ((r = CheckTexture(m_Caps, width, height, levels, usage, pool)) != OK)
        ;
    else if (pool != POOL_SCRATCH &&
             CheckFormat(usage, faces == 6 ? RTYPE_CUBETEXTURE : RTYPE_TEXTURE, format) != OK) {
        // A format that cannot generate mipmaps still makes the texture,
        // without them (the original interface answered a success code).
        if ((usage & USAGE_AUTOGENMIPMAP) &&
            CheckFormat(usage & ~USAGE_AUTOGENMIPMAP, faces == 6 ? RTYPE_CUBETEXTURE : RTYPE_TEXTURE, format) == OK)
            usage &= ~USAGE_AUTOGENMIPMAP;
        else
            r = ERR_INVALIDCALL;
    }
    if (r != OK)
        ;
    else if (ScriptedFailure(faces == 6 ? CreateKind::CubeTexture : CreateKind::Texture, &r))
        ;
    else if (!texture->Allocate(width, height, *levels, faces, usage, format, pool, m_iPitchPadding))
        r = ERR_OUTOFVIDEOMEMORY;
    else if ((r = ChargeMemory(pool, texture->GetMemorySize())) == OK)
        texture->m_iCharged = texture->GetMemorySize();
    return r;
}

Result Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                             uint32_t pool, Texture** out, void* shared)
{
    CallScope scope(this, Call::CreateTexture);
    Result r = ERR_INVALIDCALL;
    if (out) {
        Texture* texture = new Texture(this);
        r = MakeTexture(texture, width, height, &levels, 1, usage, format, pool, shared);
        if (r != OK)
            SafeRelease(texture);
        *out = texture;
    }
    Record(Call::CreateTexture, r, width, height, levels, usage, format, pool);
    return r;
}

Result Device::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool,
                                 CubeTexture** out, void* shared)
{
    CallScope scope(this, Call::CreateCubeTexture);
    Result r = ERR_INVALIDCALL;
    if (out) {
        CubeTexture* texture = new CubeTexture(this);
        r = MakeTexture(texture, edge, edge, &levels, 6, usage, format, pool, shared);
        if (r != OK)
            SafeRelease(texture);
        *out = texture;
    }
    Record(Call::CreateCubeTexture, r, edge, levels, usage, format, pool);
    return r;
}

// ---- Buffers ---------------------------------------------------------------------

Buffer::~Buffer()
{
    if (GetDevice())
        GetDevice()->RefundMemory(m_Desc.pool, m_iCharged);
}

Result Buffer::Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags)
{
    Device* device = GetDevice();
    if (!device)
        return ERR_INVALIDCALL;
    CallScope scope(device, Call::LockBuffer);
    Result r = OK;
    const uint64_t length = m_Bytes.size();
    const uint64_t end = size ? uint64_t(offset) + size : length;
    if (device->m_iFailLocks) {
        --device->m_iFailLocks;
        r = ERR_NOTAVAILABLE;
    } else if (!out || offset > length || end > length || end <= offset) {
        r = ERR_INVALIDCALL;
    } else if ((flags & LOCK_DISCARD) && (flags & LOCK_NOOVERWRITE)) {
        r = ERR_INVALIDCALL;
    }
    if (r == OK) {
        *out = m_Bytes.data() + offset;
        ++m_iLocks;
    } else if (out) {
        *out = nullptr;
    }
    device->Record(Call::LockBuffer, r, GetId(), offset, size, flags);
    return r;
}

Result Buffer::Unlock()
{
    Device* device = GetDevice();
    if (!device)
        return ERR_INVALIDCALL;
    CallScope scope(device, Call::UnlockBuffer);
    Result r = m_iLocks > 0 ? OK : ERR_INVALIDCALL;
    if (r == OK)
        --m_iLocks;
    device->Record(Call::UnlockBuffer, r, GetId());
    return r;
}

Result Buffer::GetDesc(BufferDesc* out) const
{
    if (!out)
        return ERR_INVALIDCALL;
    *out = m_Desc;
    return OK;
}

void Buffer::Describe(char* out, size_t size) const
{
    std::snprintf(out, size, "%s #%u %u bytes pool %u usage 0x%X", ObjectKindName(GetKind()), GetId(),
                  uint32_t(m_Bytes.size()), m_Desc.pool, m_Desc.usage);
}

// The checks and steps vertex and index buffers share.
template <class T> Result Device::MakeBuffer(T** out, CreateKind kind, uint32_t length, uint32_t usage,
                                             uint32_t format, uint32_t pool, void* shared)
{
    Result r = OK;
    if (out)
        *out = nullptr;
    if (!out || shared || length == 0 || length > (256u << 20) || pool > POOL_SCRATCH ||
        (usage & (USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL | USAGE_AUTOGENMIPMAP)) ||
        ((usage & USAGE_DYNAMIC) && pool == POOL_MANAGED))
        r = ERR_INVALIDCALL;
    else if (!ScriptedFailure(kind, &r)) {
        T* buffer = new T(this);
        buffer->m_Desc = {format, kind == CreateKind::VertexBuffer ? RTYPE_VERTEXBUFFER : RTYPE_INDEXBUFFER, usage,
                          pool, length};
        buffer->m_Bytes.assign(length, 0);
        if ((r = ChargeMemory(pool, length)) == OK) {
            buffer->m_iCharged = length;
            *out = buffer;
        } else {
            buffer->Release();
        }
    }
    return r;
}

Result Device::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t, uint32_t pool, VertexBuffer** out,
                                  void* shared)
{
    CallScope scope(this, Call::CreateVertexBuffer);
    Result r = MakeBuffer(out, CreateKind::VertexBuffer, length, usage, FMT_VERTEXDATA, pool, shared);
    Record(Call::CreateVertexBuffer, r, length, usage, pool);
    return r;
}

Result Device::CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool, IndexBuffer** out,
                                 void* shared)
{
    CallScope scope(this, Call::CreateIndexBuffer);
    Result r = format == FMT_INDEX16 || format == FMT_INDEX32
                   ? MakeBuffer(out, CreateKind::IndexBuffer, length, usage, format, pool, shared)
                   : ERR_INVALIDCALL;
    if (r != OK && out)
        *out = nullptr;
    Record(Call::CreateIndexBuffer, r, length, usage, format, pool);
    return r;
}

// ---- Declarations ----------------------------------------------------------------

Result VertexDeclaration::GetDeclaration(VertexElement* out, uint32_t* count) const
{
    if (!count)
        return ERR_INVALIDCALL;
    *count = uint32_t(m_Elements.size());
    if (out)
        std::memcpy(out, m_Elements.data(), m_Elements.size() * sizeof(VertexElement));
    return OK;
}

void VertexDeclaration::Describe(char* out, size_t size) const
{
    std::snprintf(out, size, "VertexDeclaration #%u %u elements", GetId(), uint32_t(m_Elements.size()) - 1);
}

Result Device::CreateVertexDeclaration(const VertexElement* elements, VertexDeclaration** out)
{
    CallScope scope(this, Call::CreateVertexDeclaration);
    Result r = OK;
    if (out)
        *out = nullptr;
    uint32_t count = 0;
    if (!out || !elements) {
        r = ERR_INVALIDCALL;
    } else if (m_bRefuseDeclarations) {
        r = ERR_INVALIDCALL;
    } else {
        // Up to the end marker: streams below 16, known types and usages,
        // offsets on 4-byte bounds, no usage given twice.
        while (count < MAX_DECL_ELEMENTS && elements[count].stream != 0xFF)
            ++count;
        if (count == MAX_DECL_ELEMENTS || elements[count].type != DECLTYPE_UNUSED)
            r = ERR_INVALIDCALL;
        for (uint32_t i = 0; i < count && r == OK; ++i) {
            const VertexElement& e = elements[i];
            if (e.stream >= MAX_STREAMS || e.type > DECLTYPE_LAST || e.method > 6 || e.usage > DECLUSAGE_LAST ||
                e.offset % 4)
                r = ERR_INVALIDCALL;
            for (uint32_t j = 0; j < i && r == OK; ++j)
                if (elements[j].usage == e.usage && elements[j].usageIndex == e.usageIndex)
                    r = ERR_INVALIDCALL;
        }
        if (r == OK && !ScriptedFailure(CreateKind::VertexDeclaration, &r)) {
            VertexDeclaration* declaration = new VertexDeclaration(this);
            declaration->m_Elements.assign(elements, elements + count + 1);
            *out = declaration;
        }
    }
    Record(Call::CreateVertexDeclaration, r, count);
    return r;
}

// ---- Shaders -------------------------------------------------------------------------

namespace {

constexpr uint32_t END_TOKEN = 0x0000FFFF;
constexpr uint32_t COMMENT_OPCODE = 0xFFFE;
constexpr uint32_t NAME_TAG = MakeFourCC('Q', 'S', 'H', 'N');

uint32_t ReadToken(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Checks a blob's frame: its version token, its end token and that its
// comments lie inside it.
bool CheckBlob(const uint8_t* code, uint32_t size, bool pixel, uint32_t* version)
{
    if (!code || size < 8 || size % 4)
        return false;
    const uint32_t tokens = size / 4;
    *version = ReadToken(code);
    const uint32_t kind = *version >> 16;
    const uint32_t major = (*version >> 8) & 0xFF, minor = *version & 0xFF;
    if (kind != (pixel ? 0xFFFFu : 0xFFFEu) || major < 1 || major > 3 || (major == 3 && minor != 0))
        return false;
    if (ReadToken(code + size - 4) != END_TOKEN)
        return false;
    for (uint32_t i = 1; i + 1 < tokens;) {
        const uint32_t token = ReadToken(code + size_t(i) * 4);
        if ((token & 0xFFFF) != COMMENT_OPCODE) {
            ++i;
            continue;
        }
        const uint32_t length = (token >> 16) & 0x7FFF;
        if (uint64_t(i) + 1 + length > tokens - 1)
            return false;
        i += 1 + length;
    }
    return true;
}

// Reads the names the comments of a checked blob carry: the first named
// comment names the shader.
void ReadBlobNames(const uint8_t* code, uint32_t size, std::string* name, std::string* macros, uint64_t* hash)
{
    const uint32_t tokens = size / 4;
    for (uint32_t i = 1; i + 1 < tokens;) {
        const uint32_t token = ReadToken(code + size_t(i) * 4);
        if ((token & 0xFFFF) != COMMENT_OPCODE) {
            ++i;
            continue;
        }
        const uint32_t length = (token >> 16) & 0x7FFF;
        const uint8_t* body = code + size_t(i + 1) * 4;
        if (length >= 3 && ReadToken(body) == NAME_TAG && name->empty()) {
            *hash = uint64_t(ReadToken(body + 4)) | uint64_t(ReadToken(body + 8)) << 32;
            const char* text = reinterpret_cast<const char*>(body + 12);
            const size_t room = size_t(length - 3) * 4;
            size_t n = strnlen(text, room);
            name->assign(text, n);
            if (n + 1 < room) {
                const char* second = text + n + 1;
                macros->assign(second, strnlen(second, room - n - 1));
            }
        }
        i += 1 + length;
    }
}

} // namespace

Result Shader::GetFunction(void* out, uint32_t* size) const
{
    if (!size)
        return ERR_INVALIDCALL;
    if (out) {
        if (*size < m_Code.size())
            return ERR_MOREDATA;
        std::memcpy(out, m_Code.data(), m_Code.size());
    }
    *size = uint32_t(m_Code.size());
    return OK;
}

void Shader::Describe(char* out, size_t size) const
{
    std::snprintf(out, size, "%s #%u %s", ObjectKindName(GetKind()), GetId(), Label().c_str());
}

const Shader::Translation& Shader::Translated() const
{
    Translation& t = m_Translation;
    if (t.done)
        return t;
    t.done = true;
    ReadBlobNames(m_Code.data(), uint32_t(m_Code.size()), &t.name, &t.macros, &t.hash);
    // Built by appending: g++ 12 warns falsely on prepending to a temporary.
    t.label = t.name.empty() ? std::string("#") : t.name;
    if (t.name.empty()) {
        t.label += std::to_string(GetId());
    } else {
        t.label += '[';
        t.label += t.macros;
        t.label += ']';
    }
    return t;
}

// The checks and steps both kinds of shader share.
template <class T> Result Device::MakeShader(T** out, bool pixel, const void* code, uint32_t size)
{
    uint32_t version = 0;
    const uint32_t supported = pixel ? m_Caps.pixelShaderVersion : m_Caps.vertexShaderVersion;
    if (out)
        *out = nullptr;
    if (!out || !CheckBlob(static_cast<const uint8_t*>(code), size, pixel, &version) ||
        (version & 0xFFFF) > (supported & 0xFFFF))
        return ERR_INVALIDCALL;
    Result r = OK;
    if (ScriptedFailure(pixel ? CreateKind::PixelShader : CreateKind::VertexShader, &r))
        return r;
    T* shader = new T(this);
    const uint8_t* bytes = static_cast<const uint8_t*>(code);
    shader->m_Code.assign(bytes, bytes + size);
    shader->m_iVersion = version;
    ++m_Counters.shadersMade;
    *out = shader;
    return OK;
}

void Device::BindShadersForDraw()
{
    Shader* shaders[2] = {m_pVertexShader, m_pPixelShader};
    for (Shader* shader : shaders) {
        if (!shader || shader->m_bBound)
            continue;
        shader->m_bBound = true;
        shader->Translated();
        ++m_Counters.shadersBound;
    }
}

void Device::CountShaderDraw()
{
    if (m_pVertexShader)
        ++m_pVertexShader->m_iDraws;
    if (m_pPixelShader)
        ++m_pPixelShader->m_iDraws;
}

uint64_t Device::CountShaderDraws(ObjectKind kind, const char* name) const
{
    if (!name || (kind != ObjectKind::VertexShader && kind != ObjectKind::PixelShader))
        return 0;
    std::lock_guard<std::mutex> lock(m_RegistryMutex);
    uint64_t draws = 0;
    for (const Object* object = m_pLive; object; object = object->m_pNextLive) {
        if (object->GetKind() != kind)
            continue;
        const auto* shader = static_cast<const Shader*>(object);
        // A shader no draw bound has no name read yet, and no draws.
        if (shader->m_iDraws && shader->GetName() == name)
            draws += shader->m_iDraws;
    }
    return draws;
}

Result Device::CreateVertexShader(const void* code, uint32_t size, VertexShader** out)
{
    CallScope scope(this, Call::CreateVertexShader);
    Result r = MakeShader(out, false, code, size);
    Record(Call::CreateVertexShader, r, size);
    return r;
}

Result Device::CreatePixelShader(const void* code, uint32_t size, PixelShader** out)
{
    CallScope scope(this, Call::CreatePixelShader);
    Result r = MakeShader(out, true, code, size);
    Record(Call::CreatePixelShader, r, size);
    return r;
}

} // namespace plat::gfx9
