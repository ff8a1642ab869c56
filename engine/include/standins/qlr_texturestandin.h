// Stand-ins of the renderer's textures until the renderer exists: a texture
// object whose "device contents" are a shared MemoryImageData, the renderer
// calls the texture cache makes (create by format, copy another texture,
// decode a stream), the material system's one-pixel colour textures and the
// texture load request. Identity, reference counting, flags, usage, swapping
// and flushing behave as the renderer's do.
#pragma once
#include <atomic>

#include "common/qlr_strings.h"
#include "files/qlr_imageloader.h"
#include "resources/qlr_resource.h"

namespace qlr {

class CInputStream;
class ResourceManager;

// Texture flags the cache and the loader use.
enum : uint {
    TEXFLAG_FIRSTLEVEL = 0x40,
    TEXFLAG_CUBE = 0x400,
    TEXFLAG_NOSIZELIMIT = 0x2000,
    TEXFLAG_FLUSHATONCE = 0x4000,
    TEXFLAG_NOTLOADED = 0x2000000,
    TEXFLAG_ASYNC = 0x4000000,
    TEXFLAG_RELOAD = 0x8000000,
    TEXFLAG_LOADED = 0x10000000,
};

// Shared device contents of one or more texture objects.
struct TextureContents {
    QLR_MEMORY_OPERATORS
    std::atomic<int> refs{1};
    MemoryImageData image;
};

class Renderer;

class QLR_API Texture : public ResourceRef {
public:
    QLR_MEMORY_OPERATORS

    Texture(Renderer* renderer, const char* name, TextureContents* contents, uint flags, TextureUsage usage);
    ~Texture() override;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int AddRef();
    // On reaching 0 the texture's size counts as unreferenced; without a
    // name or manager, or with flag 0x4000, it flushes itself at once.
    int Release();
    int RefCount() const { return m_iRefCount.load(); }
    // False while referenced; otherwise leaves its manager and is destroyed.
    bool Flush();
    using ResourceRef::Flush;

    void FillColor(uint argb, uint x, uint y, uint width, uint height);
    // Exchanges the contents of two texture objects.
    void Swap(Texture* other);
    uint GetMemorySize() const;
    uint GetSize() override { return GetMemorySize(); }
    CStr GetName() const override { return CStr(m_Name.cstr()); }

    uint GetFlags() const { return m_iFlags; }
    void SetFlags(uint flags) { m_iFlags = flags; }
    TextureUsage GetUsage() const { return m_iUsage; }
    // The top-level pixel (A8R8G8B8 textures); 0 outside.
    uint GetPixel(uint x, uint y) const;
    uint GetWidth() const;
    uint GetHeight() const;
    TextureContents* GetContents() const { return m_pContents; }
    Renderer* GetRenderer() const { return m_pRenderer; }

private:
    Renderer* m_pRenderer;
    std::atomic<int> m_iRefCount{1};
    BaseString<CStrTraits> m_Name;
    TextureContents* m_pContents;
    uint m_iFlags;
    ushort m_iUsage;
};

// The renderer calls the texture cache makes.
class QLR_API Renderer {
public:
    QLR_MEMORY_OPERATORS
    virtual ~Renderer() = default;

    Texture* CreateTextureWithFormat(CStr name, uint width, uint height, TextureFormat format, uint flags,
                                     TextureUsage usage);
    // A new texture object sharing the source's contents.
    Texture* CreateTexture(CStr name, Texture* source, uint flags);
    // Decodes the stream with the resource manager's image loader; null when
    // nothing recognises it or decoding fails.
    Texture* CreateTextureFromImage(CStr name, CInputStream& stream, uint flags);

    // The manager whose image loader and texture detail decode images.
    ResourceManager* m_pResources = nullptr;
    // Textures created so far (tests count device work with it).
    std::atomic<int> m_iCreated{0};
};

// The material system's shared one-pixel colour textures (kept per colour
// and flags & 0x500 until ReleaseColorTextures).
QLR_API Texture* GetColorTexture(Renderer* renderer, float r, float g, float b, float a, uint flags);
QLR_API void ReleaseColorTextures();

class QLR_API LoadTextureResource : public LoadResource {
public:
    static constexpr uint TYPE_ID = TYPEID_LOADTEXTURERESOURCE;
    bool HasType(uint id) const override { return id == TYPE_ID || LoadResource::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "LoadTextureResource"; }

    LoadTextureResource(Texture* texture, uint flags, TextureUsage usage, int priority, uint mipOffset);
    ~LoadTextureResource() override;

    CStr GetName() override { return CStr(m_Name.cstr()); }
    void SetName(CStr name) { m_Name = name.cstr(); }
    bool DoLoad() override;
    void Apply() override;
    uint GetDataSize() override { return m_Image.GetDataSize(); }
    Texture* GetTexture() const { return static_cast<Texture*>(m_pResource); }

private:
    uint m_iFlags;
    uint m_iMipOffset;
    TextureUsage m_iUsage;
    MemoryImageData m_Image;
    BaseString<CStrTraits> m_Name;
};

} // namespace qlr
