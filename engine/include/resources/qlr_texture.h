// Textures as the resource manager keeps them: the texture flags, the
// texture object (a resource record with a name, flags, usage and reference
// count over contents that texture objects can share and swap) and the
// background request that decodes a texture's file on the loader thread and
// swaps the result in on the main thread. Textures are made by the renderer
// (core/qlr_services.h); their contents are images in memory.
#pragma once
#include <atomic>

#include "common/qlr_strings.h"
#include "files/qlr_imageloader.h"
#include "resources/qlr_resource.h"

namespace qlr {

class RendererService;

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

// The contents of one or more texture objects; the last release deletes
// them.
struct TextureContents {
    QLR_MEMORY_OPERATORS
    std::atomic<int> refs{1};
    MemoryImageData image;

    void AddRef() { refs.fetch_add(1); }
    void Release()
    {
        if (refs.fetch_sub(1) == 1)
            delete this;
    }
};

class QLR_API Texture : public ResourceRef {
public:
    QLR_MEMORY_OPERATORS

    Texture(RendererService* renderer, const char* name, TextureContents* contents, uint flags, TextureUsage usage);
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
    RendererService* GetRenderer() const { return m_pRenderer; }

private:
    RendererService* m_pRenderer;
    std::atomic<int> m_iRefCount{1};
    BaseString<CStrTraits> m_Name;
    TextureContents* m_pContents;
    uint m_iFlags;
    ushort m_iUsage;
};

// A texture's background load: decodes its file (by the texture record's
// handle, or by name for a reload) and swaps the result into the texture.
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
