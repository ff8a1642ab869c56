// The resource manager's textures: shared by lower-case name without
// extension, loaded at once on the main thread or in the background behind a
// placeholder, and reloaded when the texture detail changes.
#include <cstring>

#include "core/qlr_thread.h"
#include "files/qlr_filesystem.h"
#include "common/qlr_stream.h"
#include "files/qlr_filestream.h"
#include "resources/qlr_colortextures.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_texture.h"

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

bool IResourceManager::AddTexture(Texture* texture)
{
    ScopedLock lock(&m_TextureLock);
    if (!texture || texture->GetManager() == this)
        return false;
    if (ResourceManager* other = texture->GetManager())
        other->RemoveTexture(texture);
    m_Textures.Insert(texture);
    texture->SetManager(this);
    if (!texture->GetName().IsEmpty())
        m_TextureMap.Insert(texture->GetName(), texture);
    return true;
}

bool IResourceManager::RemoveTexture(Texture* texture)
{
    ScopedLock lock(&m_TextureLock);
    if (!texture || texture->GetManager() != this)
        return false;
    m_Textures.Remove(texture);
    if (!texture->GetName().IsEmpty())
        m_TextureMap.Remove(texture->GetName());
    return true;
}

Texture* IResourceManager::GetTextureInternal(const char* name)
{
    Texture* texture = m_TextureMap.Find(CStr(name));
    if (texture && texture->AddRef() == 1)
        MemoryManager::AddUsage(MEMUSAGE_UNREFERENCEDTEXTURES, -static_cast<int>(texture->GetSize()));
    return texture;
}

Texture* IResourceManager::GetTexture(CStr name)
{
    char fixed[kNameLength];
    FixName(name, fixed);
    ScopedLock lock(&m_TextureLock);
    return GetTextureInternal(fixed);
}

Texture* IResourceManager::CreateTextureFromFile(CStr name, uint flags, TextureUsage usage, int priority)
{
    char fixed[kNameLength];
    FixName(name, fixed);
    int length = CutExtension(fixed);
    ScopedLock lock(&m_TextureLock);
    if (Texture* texture = GetTextureInternal(fixed))
        return texture;
    Texture* texture = LoadAnyTextureInternal(fixed, length, flags, usage, priority);
    if (texture)
        AddTexture(texture);
    return texture;
}

Texture* IResourceManager::LoadAnyTexture(CStr name, uint flags, TextureUsage usage, int priority)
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
    return LoadAnyTextureInternal(copy, length, flags, usage, priority);
}

Texture* IResourceManager::LoadAnyTextureInternal(char* name, int length, uint flags, TextureUsage usage,
                                                  int priority)
{
    FileSystem* fs = GetFileSystem();
    if (!fs || !m_pRenderer || length < 0 || static_cast<uint>(length) + 5 >= kNameLength)
        return nullptr;
    if (!(flags & TEXFLAG_ASYNC) && !CheckMainThread())
        flags |= TEXFLAG_ASYNC; // device textures are made on the main thread only
    const bool async = (flags & TEXFLAG_ASYNC) != 0;
    VFile* file = nullptr;
    for (const char* extension : s_ImageExtensions) {
        std::strcpy(name + length, extension);
        file = fs->Open(name, async ? uint(FILEMODE_READ | FILEMODE_NOPREREAD) : uint(FILEMODE_READ));
        if (file)
            break;
    }
    name[length] = 0;
    if (!file)
        return nullptr;

    if (!async) {
        CFileInputStream stream(file, false);
        return m_pRenderer->CreateTextureFromImage(CStr(name), stream, flags);
    }

    Texture* texture = CreatePlaceholderTexture(name, flags, usage);
    if (!texture) {
        file->Close();
        return nullptr;
    }
    texture->SetPriority(priority);
    int handle = file->GetHandle();
    if (handle != texture->GetFileHandle())
        texture->SetFileHandle(handle);
    else if (handle != -1)
        fs->FreeHandle(handle);
    file->Close();
    LoadTextureResource* request = new LoadTextureResource(texture, flags, usage, priority, 0);
    if (request)
        AddLoadResource(request);
    AddManagedResource(texture);
    return texture;
}

Texture* IResourceManager::CreatePlaceholderTexture(const char* name, uint flags, TextureUsage usage)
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
    return m_pRenderer->CreateTexture(CStr(name), source, (flags & ~TEXFLAG_ASYNC) | 5);
}

bool IResourceManager::ReloadTexture(Texture* texture)
{
    ScopedLock lock(&m_TextureLock);
    if (!texture || texture->GetManager() != this || texture->GetName().IsEmpty())
        return false;
    char name[kNameLength];
    size_t n = std::strlen(texture->GetName().cstr());
    if (n + 5 >= kNameLength)
        return false;
    std::memcpy(name, texture->GetName().cstr(), n + 1);
    Texture* fresh =
        LoadAnyTextureInternal(name, static_cast<int>(n), texture->GetFlags() & ~TEXFLAG_ASYNC, 9, 0);
    if (!fresh)
        return false;
    texture->Swap(fresh);
    fresh->Release(); // it holds the old contents now
    return true;
}

void IResourceManager::SetReloadFlag()
{
    ScopedLock lock(&m_TextureLock);
    for (Texture* texture : m_Textures) {
        if (!(texture->GetFlags() & (TEXFLAG_FIRSTLEVEL | TEXFLAG_NOSIZELIMIT)))
            texture->SetFlags(texture->GetFlags() | TEXFLAG_RELOAD);
    }
    m_bReload = true;
}

void IResourceManager::ReloadTextures()
{
    ScopedLock lock(&m_TextureLock);
    for (uint i = 0; i < m_Textures.Count(); ++i) {
        Texture* texture = m_Textures[i];
        if (texture->IsLoading() || !(texture->GetFlags() & TEXFLAG_RELOAD))
            continue;
        texture->SetFlags(texture->GetFlags() & ~TEXFLAG_RELOAD);
        char physical[kNameLength];
        if (!GetPhysicalTextureName(texture->GetName(), physical))
            continue;
        if (texture->GetFlags() & TEXFLAG_ASYNC) {
            LoadTextureResource* request =
                new LoadTextureResource(texture, texture->GetFlags(), texture->GetUsage(), 0, 0);
            if (!request)
                continue;
            request->SetName(physical);
            Texture* placeholder =
                CreatePlaceholderTexture(texture->GetName().cstr(), texture->GetFlags(), texture->GetUsage());
            if (placeholder) {
                texture->Swap(placeholder);
                placeholder->Release(); // holds the old contents
            }
            AddLoadResource(request);
        } else {
            ReloadTexture(texture);
        }
    }
}

Texture* LoadTexture(RendererService* renderer, CStr name, uint flags, TextureUsage)
{
    char fixed[kNameLength];
    ResourceManager::FixName(name, fixed);
    FileSystem* fs = GetFileSystem();
    VFile* file = fs && renderer ? fs->Open(fixed, FILEMODE_READ) : nullptr;
    if (!file)
        return nullptr;
    CFileInputStream stream(file, false);
    return renderer->CreateTextureFromImage(CStr(fixed), stream, flags);
}

} // namespace qlr
