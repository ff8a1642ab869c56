#include "render/qlr_rendtexturecache.h"

#include <cstring>

#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_services.h"
#include "core/qlr_thread.h"
#include "files/qlr_filestream.h"
#include "files/qlr_filesystem.h"
#include "render/qlr_colortextures.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_texture.h"
#include "resources/qlr_resourcemanager.h"

namespace qlr {

namespace {

constexpr uint kNameLength = 256;

// Cuts the name at its last '.'; answers the length kept.
int CutExtension(char* name)
{
    char* dot = std::strrchr(name, '.');
    if (dot)
        *dot = 0;
    return static_cast<int>(std::strlen(name));
}

} // namespace

RenderTextureCache::~RenderTextureCache()
{
    ReleasePlaceholders();
}

void RenderTextureCache::CreatePlaceholders()
{
    if (!m_pRenderer)
        return;
    static const struct {
        TextureUsage usage;
        uint colour;
    } kPlaceholders[4] = {{0, 0x007F7F7F}, {2, 0xFF7F7FFF}, {3, 0x7F007F00}, {9, 0x00000000}};
    for (int i = 0; i < 4; ++i) {
        m_pPlaceholders[i] = Texture::From(
            m_pRenderer->CreateTextureWithFormat(CStr(), 1, 1, TEXFMT_A8R8G8B8, 5, kPlaceholders[i].usage));
        if (m_pPlaceholders[i])
            m_pPlaceholders[i]->FillColor(kPlaceholders[i].colour, 0, 0, 1, 1);
    }
}

void RenderTextureCache::ReleasePlaceholders()
{
    for (Texture*& placeholder : m_pPlaceholders) {
        if (placeholder)
            placeholder->Release();
        placeholder = nullptr;
    }
}

bool RenderTextureCache::Add(TextureService* entered)
{
    Texture* texture = Texture::From(entered);
    ScopedLock lock(&m_TextureLock);
    if (!texture || texture->GetManager() == &m_Manager)
        return false;
    if (ResourceManager* other = texture->GetManager())
        other->RemoveTexture(texture);
    m_Textures.Insert(texture);
    texture->SetManager(&m_Manager);
    if (!CStr(texture->GetName()).IsEmpty())
        m_TextureMap.Insert(CStr(texture->GetName()), texture);
    return true;
}

bool RenderTextureCache::Remove(TextureService* entered)
{
    Texture* texture = Texture::From(entered);
    ScopedLock lock(&m_TextureLock);
    if (!texture || texture->GetManager() != &m_Manager)
        return false;
    m_Textures.Remove(texture);
    if (!CStr(texture->GetName()).IsEmpty())
        m_TextureMap.Remove(CStr(texture->GetName()));
    return true;
}

uint RenderTextureCache::Count()
{
    ScopedLock lock(&m_TextureLock);
    return m_Textures.Count();
}

Texture* RenderTextureCache::GetInternal(const char* name)
{
    Texture* texture = m_TextureMap.Find(CStr(name));
    if (texture && texture->AddRef() == 1)
        MemoryManager::AddUsage(MEMUSAGE_UNREFERENCEDTEXTURES, -static_cast<int>(texture->GetSize()));
    return texture;
}

Texture* RenderTextureCache::Get(CStr name)
{
    char fixed[kNameLength];
    ResourceManager::FixName(name, fixed);
    ScopedLock lock(&m_TextureLock);
    return GetInternal(fixed);
}

Texture* RenderTextureCache::CreateFromFile(CStr name, uint flags, TextureUsage usage, int priority)
{
    char fixed[kNameLength];
    ResourceManager::FixName(name, fixed);
    int length = CutExtension(fixed);
    ScopedLock lock(&m_TextureLock);
    if (Texture* texture = GetInternal(fixed))
        return texture;
    return LoadAnyInternal(fixed, length, flags, usage, priority, true);
}

Texture* RenderTextureCache::LoadAny(CStr name, uint flags, TextureUsage usage, int priority)
{
    if (name.IsEmpty())
        return nullptr;
    char copy[kNameLength];
    size_t n = std::strlen(name.cstr());
    if (n >= kNameLength - 5)
        return nullptr;
    std::memcpy(copy, name.cstr(), n + 1);
    int length = CutExtension(copy);
    ScopedLock lock(&m_TextureLock);
    return LoadAnyInternal(copy, length, flags, usage, priority);
}

Texture* RenderTextureCache::LoadAnyInternal(char* name, int length, uint flags, TextureUsage usage, int priority,
                                       bool enter)
{
    FileSystem* fs = GetFileSystem();
    if (!fs || !m_pRenderer || length < 0 || static_cast<uint>(length) + 5 >= kNameLength)
        return nullptr;
    if (!(flags & TEXFLAG_ONDEMAND) && !CheckMainThread())
        flags |= TEXFLAG_ONDEMAND; // device textures are made on the main thread only
    const bool async = (flags & TEXFLAG_ONDEMAND) != 0;
    // Texture names come from data (materials, models, scripts): only names
    // inside the mounts.
    VFile* file = nullptr;
    for (const char* extension : s_ImageExtensions) {
        std::strcpy(name + length, extension);
        file = fs->OpenChecked(name, async ? uint(FILEMODE_READ | FILEMODE_NOPREREAD) : uint(FILEMODE_READ));
        if (file)
            break;
    }
    name[length] = 0;
    if (!file)
        return nullptr;

    if (!async) {
        CFileInputStream stream(file, false);
        Texture* texture = Texture::From(m_pRenderer->CreateTextureFromImage(CStr(name), stream, flags));
        if (texture && enter)
            Add(texture);
        return texture;
    }

    Texture* texture = CreatePlaceholder(name, flags, usage);
    if (!texture) {
        file->Close();
        return nullptr;
    }
    if (enter)
        Add(texture);
    texture->SetPriority(priority);
    int handle = file->GetHandle();
    if (handle != texture->GetFileHandle())
        texture->SetFileHandle(handle);
    else if (handle != -1)
        fs->FreeHandle(handle);
    file->Close();
    LoadTextureResource* request = new LoadTextureResource(texture, flags, usage, priority, 0);
    if (request)
        m_Manager.AddLoadResource(request);
    m_Manager.AddManagedResource(texture);
    return texture;
}

Texture* RenderTextureCache::CreatePlaceholder(const char* name, uint flags, TextureUsage usage)
{
    if (!m_pRenderer)
        return nullptr;
    Texture* source;
    if (!(flags & TEXFLAG_CUBE)) {
        switch (usage) {
        case 0:
            source = m_pPlaceholders[0];
            break;
        case 2:
            source = m_pPlaceholders[1];
            break;
        case 3:
            source = m_pPlaceholders[2];
            break;
        default:
            source = m_pPlaceholders[3];
            break;
        }
    } else {
        switch (usage) {
        case 0:
            source = GetColorTexture(m_pRenderer, 0.5f, 0.5f, 0.5f, 0.0f, flags);
            break;
        case 2:
            source = GetColorTexture(m_pRenderer, 1.0f, 0.5f, 0.5f, 1.0f, flags);
            break;
        case 3:
            source = GetColorTexture(m_pRenderer, 0.0f, 0.5f, 0.0f, 0.5f, flags);
            break;
        default:
            source = GetColorTexture(m_pRenderer, 0.0f, 0.0f, 0.0f, 0.0f, flags);
            break;
        }
    }
    if (!source)
        return nullptr;
    return Texture::From(m_pRenderer->CreateTexture(CStr(name), source, (flags & ~TEXFLAG_ONDEMAND) | 5));
}

bool RenderTextureCache::Reload(TextureService* entered)
{
    Texture* texture = Texture::From(entered);
    ScopedLock lock(&m_TextureLock);
    if (!texture || texture->GetManager() != &m_Manager || CStr(texture->GetName()).IsEmpty())
        return false;
    char name[kNameLength];
    size_t n = std::strlen(texture->GetName());
    if (n + 5 >= kNameLength)
        return false;
    std::memcpy(name, texture->GetName(), n + 1);
    Texture* fresh = LoadAnyInternal(name, static_cast<int>(n), texture->GetFlags() & ~TEXFLAG_ONDEMAND, 9, 0);
    if (!fresh)
        return false;
    texture->Swap(fresh);
    fresh->Release(); // it holds the old contents now
    return true;
}

void RenderTextureCache::MarkForReload()
{
    ScopedLock lock(&m_TextureLock);
    for (Texture* texture : m_Textures) {
        if (!(texture->GetFlags() & (TEXFLAG_NOMIPMAPS | TEXFLAG_NOSIZELIMIT)))
            texture->SetFlags(texture->GetFlags() | TEXFLAG_RELOAD);
    }
    m_bReload = true;
}

void RenderTextureCache::ReloadMarked()
{
    if (!m_bReload)
        return;
    m_bReload = false;
    ReloadAll();
}

void RenderTextureCache::ReloadAll()
{
    ScopedLock lock(&m_TextureLock);
    for (uint i = 0; i < m_Textures.Count(); ++i) {
        Texture* texture = m_Textures[i];
        if (texture->IsLoading() || !(texture->GetFlags() & TEXFLAG_RELOAD))
            continue;
        texture->SetFlags(texture->GetFlags() & ~TEXFLAG_RELOAD);
        char physical[kNameLength];
        if (!ResourceManager::GetPhysicalTextureName(CStr(texture->GetName()), physical))
            continue;
        if (texture->GetFlags() & TEXFLAG_ONDEMAND) {
            LoadTextureResource* request =
                new LoadTextureResource(texture, texture->GetFlags(), texture->GetUsage(), 0, 0);
            if (!request)
                continue;
            request->SetName(physical);
            Texture* placeholder =
                CreatePlaceholder(texture->GetName(), texture->GetFlags(), texture->GetUsage());
            if (placeholder) {
                texture->Swap(placeholder);
                placeholder->Release(); // holds the old contents
            }
            m_Manager.AddLoadResource(request);
        } else {
            Reload(texture);
        }
    }
}

uint RenderTextureCache::Flush()
{
    uint total = 0;
    if (m_TextureLock.TryEnter()) {
        for (uint i = 0; i < m_Textures.Count();) {
            Texture* texture = m_Textures[i];
            uint size = texture->GetMemorySize();
            if (texture->Flush())
                total += size; // it left the set
            else
                ++i;
        }
        m_TextureLock.Leave();
    }
    return total;
}

void RenderTextureCache::ReleaseAll(bool& headerDone)
{
    ScopedLock textures(&m_TextureLock);
    while (m_Textures.Count()) {
        uint count = m_Textures.Count();
        Texture* texture = m_Textures[count - 1];
        if (texture->RefCount() > 0) {
            if (!headerDone) {
                LogSeamText(4, "==== Resource leaks ====");
                headerDone = true;
            }
            CStr name(texture->GetName());
            LogSeamF(4, "%s   %d", name.cstr() ? name.cstr() : "", texture->RefCount());
            while (texture->RefCount() > 1)
                texture->Release();
            texture->Release(); // an unnamed texture flushes itself here
        }
        if (m_Textures.Count() == count && !texture->Flush())
            m_Textures.RemoveAt(count - 1);
    }
}

Texture* LoadTexture(RendererService* renderer, CStr name, uint flags, TextureUsage)
{
    char fixed[kNameLength];
    ResourceManager::FixName(name, fixed);
    FileSystem* fs = GetFileSystem();
    VFile* file = fs && renderer ? fs->OpenChecked(fixed, FILEMODE_READ) : nullptr;
    if (!file)
        return nullptr;
    CFileInputStream stream(file, false);
    return Texture::From(renderer->CreateTextureFromImage(CStr(fixed), stream, flags));
}

} // namespace qlr

namespace qlr {

TextureCache* IRenderer::CreateTextureCache(ResourceManagerService& manager)
{
    auto* resources = dynamic_cast<ResourceManager*>(&manager);
    return resources ? new RenderTextureCache(this, *resources) : nullptr;
}

} // namespace qlr
