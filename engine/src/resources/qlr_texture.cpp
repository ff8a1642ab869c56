#include "resources/qlr_texture.h"

#include <cstring>

#include "core/qlr_services.h"
#include "common/qlr_containers.h"
#include "common/qlr_endian.h"
#include "core/qlr_thread.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_filestream.h"
#include "resources/qlr_resourcemanager.h"

namespace qlr {

namespace {

// Copies every level of every face the two images share.
void CopyImage(MemoryImageData& from, MemoryImageData& to)
{
    uint faces = from.GetNumFaces() < to.GetNumFaces() ? from.GetNumFaces() : to.GetNumFaces();
    uint levels = from.GetNumLevels() < to.GetNumLevels() ? from.GetNumLevels() : to.GetNumLevels();
    for (uint face = 0; face < faces; ++face)
        for (uint level = 0; level < levels; ++level) {
            uint n = from.GetLevelSize(level) < to.GetLevelSize(level) ? from.GetLevelSize(level)
                                                                       : to.GetLevelSize(level);
            std::memcpy(to.GetLevelData(face, level), from.GetLevelData(face, level), n);
        }
}

} // namespace

// ---- Texture ------------------------------------------------------------------------

Texture::Texture(RendererService* renderer, const char* name, TextureContents* contents, uint flags,
                 TextureUsage usage)
    : m_pRenderer(renderer), m_pContents(contents), m_iFlags(flags), m_iUsage(static_cast<ushort>(usage))
{
    if (name && *name)
        m_Name = name;
}

Texture::~Texture()
{
    if (m_pContents)
        m_pContents->Release();
}

int Texture::AddRef()
{
    int count = m_iRefCount.fetch_add(1) + 1;
    return count;
}

int Texture::Release()
{
    int count = m_iRefCount.fetch_sub(1) - 1;
    if (count == 0) {
        MemoryManager::AddUsage(MEMUSAGE_UNREFERENCEDTEXTURES, static_cast<int>(GetMemorySize()));
        if (m_Name.IsEmpty() || !m_pManager || (m_iFlags & TEXFLAG_FLUSHATONCE))
            Flush();
    }
    return count;
}

bool Texture::Flush()
{
    if (m_iRefCount.load() > 0)
        return false;
    MemoryManager::AddUsage(MEMUSAGE_UNREFERENCEDTEXTURES, -static_cast<int>(GetMemorySize()));
    if (ResourceManager* manager = m_pManager) {
        manager->RemoveManagedResource(this);
        manager->RemoveTexture(this);
        m_pManager = nullptr;
    } else if (m_pRenderer && m_pRenderer->m_pResources) {
        // A background load outside the tables (LoadAnyTexture) entered the
        // record with its renderer's manager without becoming its texture:
        // the record must leave that list before the texture goes.
        m_pRenderer->m_pResources->RemoveManagedResource(this);
    }
    delete this;
    return true;
}

void Texture::FillColor(uint argb, uint x, uint y, uint width, uint height)
{
    if (!m_pContents)
        return;
    MemoryImageData& image = m_pContents->image;
    uchar* top = image.GetLevelData(0, 0);
    if (!top || image.GetFormat() != TEXFMT_A8R8G8B8)
        return;
    for (uint row = y; row < y + height && row < image.GetHeight(); ++row)
        for (uint col = x; col < x + width && col < image.GetWidth(); ++col)
            StoreLE32(top + (static_cast<size_t>(row) * image.GetWidth() + col) * 4, argb);
}

void Texture::Swap(Texture* other)
{
    if (other && other != this)
        std::swap(m_pContents, other->m_pContents);
}

uint Texture::GetMemorySize() const
{
    return m_pContents ? m_pContents->image.GetDataSize() : 0;
}

uint Texture::GetPixel(uint x, uint y) const
{
    if (!m_pContents || m_pContents->image.GetFormat() != TEXFMT_A8R8G8B8)
        return 0;
    MemoryImageData& image = m_pContents->image;
    const uchar* top = image.GetLevelData(0, 0);
    if (!top || x >= image.GetWidth() || y >= image.GetHeight())
        return 0;
    return LoadLE32(top + (static_cast<size_t>(y) * image.GetWidth() + x) * 4);
}

uint Texture::GetWidth() const
{
    return m_pContents ? m_pContents->image.GetWidth() : 0;
}

uint Texture::GetHeight() const
{
    return m_pContents ? m_pContents->image.GetHeight() : 0;
}

// ---- LoadTextureResource --------------------------------------------------------------

LoadTextureResource::LoadTextureResource(Texture* texture, uint flags, TextureUsage usage, int priority,
                                         uint mipOffset)
    : LoadResource(texture), m_iFlags(flags), m_iMipOffset(mipOffset), m_iUsage(usage)
{
    m_iPriority = priority;
    if (texture)
        texture->AddRef();
}

LoadTextureResource::~LoadTextureResource()
{
    if (Texture* texture = GetTexture()) {
        texture->FinishLoading(this);
        texture->Release();
    }
}

bool LoadTextureResource::DoLoad()
{
    Texture* texture = GetTexture();
    ResourceManager* manager = texture ? texture->GetManager() : nullptr;
    if (!manager)
        manager = g_pResources;
    FileSystem* fs = GetFileSystem();
    if (!texture || !manager || !fs || !manager->GetImageLoader())
        return false;
    // A reload of a texture that was loaded at once has no handle but its
    // file's name, which came from data: only a name inside the mounts.
    int handle = texture->GetFileHandle();
    VFile* file = handle != -1 ? fs->Open(handle, FILEMODE_READ)
                               : (m_Name.IsEmpty() ? nullptr : fs->OpenChecked(m_Name.cstr(), FILEMODE_READ));
    if (!file)
        return false;
    CFileInputStream stream(file, false);
    ImageInfo info{};
    return manager->GetImageLoader()->Load(stream, info, manager->GetTextureDetail() + m_iMipOffset,
                                           (m_iFlags >> 6) & 1, m_iFlags, &m_Image) == 0;
}

void LoadTextureResource::Apply()
{
    Texture* target = GetTexture();
    if (!target || m_Image.GetNumLevels() == 0)
        return; // a failed load keeps the placeholder
    RendererService* renderer = nullptr;
    if (auto* manager = dynamic_cast<IResourceManager*>(target->GetManager() ? target->GetManager() : g_pResources))
        renderer = manager->GetRenderer();
    if (!renderer)
        return;
    uint flags = m_iFlags | (m_Image.GetNumLevels() == 1 ? uint(TEXFLAG_FIRSTLEVEL) : 0u);
    Texture* fresh = renderer->CreateTextureWithFormat(CStr(), m_Image.GetWidth(), m_Image.GetHeight(),
                                                       m_Image.GetFormat(), flags, m_iUsage);
    if (fresh) {
        CopyImage(m_Image, fresh->GetContents()->image);
        target->Swap(fresh);
        target->SetFlags((target->GetFlags() | TEXFLAG_LOADED) & ~TEXFLAG_NOTLOADED);
        fresh->Release();
    }
    m_Image.Free();
}

} // namespace qlr
