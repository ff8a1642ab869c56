// Device textures: a 2D or cube texture on the graphics device with a name,
// a size, a format and a flag word that says how it is created, whether it
// survives a device reset, whether it is shared, and whether the resource
// manager loads its data on demand. A texture is a device resource of the
// renderer and, at the same time, a managed resource of the resource
// manager, which keeps named textures cached after their last release,
// drops their data under memory pressure and loads them again when they are
// used. Also: the background load request of a texture, the holders engine
// code keeps device resources in, and the row converter from colours to
// packed pixels.
#pragma once
#include "files/qlr_imageloader.h"
#include "math/qlr_vector.h"
#include "render/qlr_renddeviceresource.h"
#include "render/qlr_renderer.h"
#include "resources/qlr_resource.h"

namespace plat::gfx9 {
class BaseTexture;
class Surface;
} // namespace plat::gfx9

namespace qlr {

class IRenderer;

// Texture flags. Bits not named here pass through to the image loader.
enum : uint {
    TEXFLAG_TRUECOLOR = 0x1,      // 32-bit format when none is given
    TEXFLAG_FORCE16 = 0x2,        // 16-bit format even with TRUECOLOR
    TEXFLAG_ALPHA16 = 0x4,        // 16-bit with alpha (A4R4G4B4)
    TEXFLAG_NOALPHA32 = 0x8,      // 32-bit without alpha (X8R8G8B8)
    TEXFLAG_DYNAMIC = 0x10,       // dynamic, default pool (cleared when the device has none)
    TEXFLAG_SYSTEMMEM = 0x20,     // system memory
    TEXFLAG_NOMIPMAPS = 0x40,     // a single level
    TEXFLAG_DEFAULTPOOL = 0x200,  // default pool: freed and made again around a reset
    TEXFLAG_CUBE = 0x400,         // cube texture
    TEXFLAG_AUTOMIPMAPS = 0x800,  // mipmaps made by the device
    TEXFLAG_RENDERTARGET = 0x1000,
    TEXFLAG_NOSIZELIMIT = 0x2000, // kept at full size: no reload on a detail change
    TEXFLAG_NOCACHE = 0x4000,     // destroyed at its last release even when a manager owns it
    TEXFLAG_STEREO = 0x100000,
    TEXFLAG_SHARED = 0x1000000,   // another texture uses this one's device texture
    TEXFLAG_BORROWED = 0x2000000, // uses another texture's device texture (a copy or a placeholder)
    TEXFLAG_ONDEMAND = 0x4000000, // data loaded by the resource manager in the background
    TEXFLAG_RELOAD = 0x8000000,   // marked for reloading after a detail change
    TEXFLAG_LOADED = 0x10000000,  // on-demand data are present
};

// A level's description.
struct SurfaceDesc {
    uint format;
    uint usage;
    uint pool;
    uint width;
    uint height;
};

enum CubeMapFaces : uint {
    CUBEFACE_POSITIVE_X = 0,
    CUBEFACE_NEGATIVE_X = 1,
    CUBEFACE_POSITIVE_Y = 2,
    CUBEFACE_NEGATIVE_Y = 3,
    CUBEFACE_POSITIVE_Z = 4,
    CUBEFACE_NEGATIVE_Z = 5,
};

// FilterMipMaps filters (bits 0-6) and the mirror bit.
enum : uint {
    TEXFILTER_POINT = 1,
    TEXFILTER_LINEAR = 2,
    TEXFILTER_BOX = 3,
    TEXFILTER_MIRROR = 0x100,
};

class QLR_API Texture : public DeviceResource, public ResourceRef {
public:
    static constexpr uint TYPE_ID = TYPEID_TEXTURE;
    // Attempts at a lock the device answers "not available" before the lock
    // fails.
    static constexpr uint MAX_LOCK_ATTEMPTS = 16;

    bool HasType(uint id) const override { return id == TYPE_ID || DeviceResource::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "Texture"; }

    // ---- Device resource ----------------------------------------------------------
    // Creates the device texture from the flags; 0, or 3 when it cannot be
    // made (after a bounded number of tries while the memory manager frees).
    uint Allocate() override;
    void Free() override;
    // The bytes of every level (times 6 for a cube); 0 without a device
    // texture.
    uint GetMemorySize() override;
    const char* GetName() override { return m_pName; }
    using DeviceResource::Swap;

    // The last release: counted as cached texture memory, and destroyed at
    // once without a name, without a manager or with TEXFLAG_NOCACHE.
    int Release() override;
    // Destroys an unreferenced texture (later on the render thread while
    // another thread owns the device); false while it is referenced.
    bool Flush();

    // ---- Resource record --------------------------------------------------------------
    // On-demand textures note the use, and one that lost its data starts a
    // new background load.
    void _Touch(uint value) override;
    uint GetSize() override { return GetMemorySize(); }
    CStr GetName() const override { return CStr(m_pName); }
    // Drops the data of a loaded on-demand texture for its placeholder;
    // answers the bytes given back (0 when nothing was dropped).
    uint Flush(uint level) override;

    // ---- Access ---------------------------------------------------------------------------
    uint GetWidth() const { return m_iWidth; }
    uint GetHeight() const { return m_iHeight; }
    TextureFormat GetFormat() const { return m_Format; }
    void SetFormat(TextureFormat format) { m_Format = format; }
    TextureUsage GetUsage() const { return m_iUsage; }
    uint GetFlags() const { return m_iFlags; }
    bool IsFlagSet(uint mask) const { return (m_iFlags & mask) != 0; }
    // Both answer the flags before the change.
    uint SetFlags(uint mask)
    {
        uint previous = m_iFlags;
        m_iFlags |= mask;
        return previous;
    }
    uint ClearFlags(uint mask)
    {
        uint previous = m_iFlags;
        m_iFlags &= ~mask;
        return previous;
    }
    bool IsLoaded() const { return !(m_iFlags & TEXFLAG_ONDEMAND) || (m_iFlags & TEXFLAG_LOADED); }
    bool IsCube() const;
    // The device texture's level count (0 without one).
    uint GetNumLevels() const;
    plat::gfx9::BaseTexture* GetD3DTexture() const { return m_pTexture; }
    // A level's surface (level 0 of face +X for a cube) with a reference for
    // the caller; null when there is none.
    plat::gfx9::Surface* GetSurface(uint level) const;
    // The coordinate moved to the texel centre.
    float GetU(float u) const { return u + 0.5f / float(m_iWidth); }
    float GetV(float v) const { return v + 0.5f / float(m_iHeight); }
    // 1 plus the halvings until every side is 1.
    static uint GetMaxMipmaps(uint width, uint height, uint depth);

    // ---- Data ------------------------------------------------------------------------------
    // 2D textures only: a rectangle of a level (null: the whole level). With
    // desc, level 0 is described too.
    bool Lock(uint level, const RRect* rect, LockedRect& out, SurfaceDesc* desc, bool readOnly);
    void Unlock(uint level);
    // Cube textures only.
    bool LockCubeFace(CubeMapFaces face, uint level, const RRect* rect, LockedRect& out, SurfaceDesc* desc,
                      bool readOnly);
    void UnlockCubeFace(CubeMapFaces face, uint level);
    // Copies rows packed without gaps into a rectangle of a level: 0, or 3
    // for an empty or inverted rectangle, one outside the level, a length
    // shorter than the rectangle's rows, or a failed lock. Block formats
    // count in rows of blocks.
    uint CopyData(uint level, const void* source, uint length, const RRect& rect);
    // Copies an image of the same size and format level by level; levels the
    // image lacks are filtered from the last one copied (not for block
    // formats). 0, or 3 for a size or format mismatch.
    uint CopyData(ImageData& image, uint flags);
    // Converts colours (rows of `width`, limited by the source rectangle)
    // into the rectangle at (x, y) of a level; 3 outside the level, for a
    // failed lock or a format without a converter.
    uint CopyRGBAData(uint level, uint x, uint y, const FColor* colors, uint width, uint height, const RRect& source);
    // Fills a rectangle of level 0 (every face of a cube); 3 when level 0
    // cannot be described or a render-target fill fails.
    uint FillColor(const FColor& color, uint x, uint y, uint width, uint height);
    uint FillColor(uint argb, uint x, uint y, uint width, uint height);
    // Rebuilds the levels below `level`: filter 1 point, 2 linear, 3 box,
    // other none; 0x100 mirrors. The device's result.
    int FilterMipMaps(uint level, uint filter);
    // Exchanges the device parts (ID, managed flag, device texture, size,
    // level count, flags, format); name, usage and the record stay.
    bool Swap(Texture* other);

protected:
    friend class IRenderer;
    Texture(IRenderer* renderer, CStr name, uint width, uint height, uint flags);
    Texture(IRenderer* renderer, CStr name);
    explicit Texture(IRenderer* renderer);
    ~Texture() override;

    // Takes the record out of the managed list that holds it and out of its
    // manager's tables.
    void LeaveManager();

    // Locks a level of a 2D texture or of a cube face, retrying a bounded
    // number of times while the device answers "not available".
    bool LockLevel(uint face, uint level, const RRect* rect, LockedRect& out, bool readOnly);
    void UnlockLevel(uint face, uint level);
    bool DescribeLevel(uint level, SurfaceDesc& desc) const;
    void SetName(CStr name);

    plat::gfx9::BaseTexture* m_pTexture = nullptr;
    const char* m_pName = nullptr; // pooled
    ushort m_iWidth = 0;
    ushort m_iHeight = 0;
    uint m_iFlags = 0;
    ushort m_iLevels = 0;
    ushort m_iUsage = 9;
    TextureFormat m_Format = TEXFMT_UNKNOWN;
    uint m_iCountedBytes = 0; // what Allocate added to the memory counter
};

// A texture's background load: decodes its file on the loader thread into
// image data in memory, then on the render thread makes a device texture of
// it and swaps that into the texture, which showed a placeholder until then.
class QLR_API LoadTextureResource : public LoadResource {
public:
    static constexpr uint TYPE_ID = TYPEID_LOADTEXTURERESOURCE;
    bool HasType(uint id) const override { return id == TYPE_ID || LoadResource::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "LoadTextureResource"; }

    // Holds a reference to the texture until the request goes.
    LoadTextureResource(Texture* texture, uint flags, TextureUsage usage, int priority, uint levelOffset);
    ~LoadTextureResource() override;

    // Empty, unless a reload gave the request its file's name.
    CStr GetName() override { return CStr(m_Name.cstr()); }
    void SetName(CStr name) { m_Name = name.cstr(); }
    // Opens the texture's file by its handle (by the given name when it has
    // none) and decodes it: false when that fails.
    bool DoLoad() override;
    // After a successful DoLoad: the new device texture goes into the
    // target; otherwise the placeholder stays.
    void Apply() override;
    uint GetDataSize() override { return m_Image.GetDataSize(); }
    Texture* GetTexture() const { return static_cast<Texture*>(m_pResource); }

private:
    uint m_iFlags;
    TextureUsage m_iUsage;
    uint m_iLevelOffset;
    bool m_bDecoded = false;
    MemoryImageData m_Image;
    BaseString<CStrTraits> m_Name;
};

// A pointer that holds a reference to a device resource (a texture, a
// shader, a buffer): taking or copying one adds a reference, assigning
// another object releases the old one, resetting or destroying releases it.
template <class T> class ResourceHolder {
public:
    ResourceHolder() = default;
    ResourceHolder(T* object) : m_pObject(object) { AddRef(); }
    ResourceHolder(const ResourceHolder& other) : m_pObject(other.m_pObject) { AddRef(); }
    ~ResourceHolder() { Reset(); }
    ResourceHolder& operator=(T* object)
    {
        if (object != m_pObject) {
            if (object)
                static_cast<RefCountObject*>(object)->AddRef();
            T* old = m_pObject;
            m_pObject = object;
            if (old)
                static_cast<RefCountObject*>(old)->Release();
        }
        return *this;
    }
    ResourceHolder& operator=(const ResourceHolder& other) { return *this = other.m_pObject; }
    // Takes over the caller's reference (no reference added).
    void Attach(T* object)
    {
        Reset();
        m_pObject = object;
    }
    void Reset()
    {
        if (T* old = m_pObject) {
            m_pObject = nullptr;
            static_cast<RefCountObject*>(old)->Release();
        }
    }
    T* Get() const { return m_pObject; }
    T* operator->() const { return m_pObject; }
    operator T*() const { return m_pObject; }

private:
    void AddRef()
    {
        if (m_pObject)
            static_cast<RefCountObject*>(m_pObject)->AddRef();
    }
    T* m_pObject = nullptr;
};

// Release routines of held resources: each releases and clears the pointer.
template <class T> void SafeReleaseDeviceResourceMember(T*& resource)
{
    SafeReleaseDeviceResource(resource);
}
inline void SafeReleaseTexture(Texture*& texture)
{
    SafeReleaseDeviceResource(texture);
}
template <class T> void SafeReleaseRefCounted(T*& object)
{
    ReleaseRef(object);
}

// The row converter: colours into packed pixels of `format`. Rows are the
// smaller of the destination height and the source rectangle's height, and
// pixels per row the smaller of the destination width and the rectangle's
// width; the source advances by `sourceStep` colours per row and the
// destination by its stride. False (nothing written) for a format without a
// converter.
QLR_API bool ConvertColorRows(TextureFormat format, const RRect& source, void* dest, uint destStride,
                              uint destWidth, uint destHeight, const FColor* colors, uint sourceStep);

} // namespace qlr
