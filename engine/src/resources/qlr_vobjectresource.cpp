#include "resources/qlr_vobjectresource.h"

#include <cstring>

#include "files/qlr_filestream.h"
#include "resources/qlr_resourcemanager.h"

namespace qlr {

void VObjectResource::SetName(const char* name)
{
    Item::SetName(name);
    const char* stored = Item::GetName().cstr();
    const char* slash = stored ? std::strrchr(stored, '/') : nullptr;
    m_iShortName = slash ? static_cast<uint>(slash + 1 - stored) : 0;
}

CStr VObjectResource::GetShortName() const
{
    const char* stored = Item::GetName().cstr();
    return stored ? CStr(stored + m_iShortName) : CStr();
}

void VObjectResource::Swap(VObjectResource& other)
{
    const bool loaded = m_bLoaded;
    m_bLoaded = other.m_bLoaded;
    other.m_bLoaded = loaded;
    const char* name = m_pObjectName;
    m_pObjectName = other.m_pObjectName;
    other.m_pObjectName = name;
}

bool VObjectResource::Reload(CInputStream* stream)
{
    Unload();
    if (stream)
        return Load(stream);
    CFileInputStream file(GetName().cstr() ? GetName().cstr() : "");
    if (!file.IsOpen())
        return false;
    return Load(&file);
}

int VObjectResource::Release(bool destroy)
{
    // A destruction asked for while others still hold the object is kept
    // for the last release.
    ResourceManager* manager = GetManager();
    if (destroy || GetName().IsEmpty() || !manager)
        m_bDestroyOnRelease = true;
    int count = Unref();
    if (count != 0)
        return count;
    if (m_bDestroyOnRelease) {
        if (manager)
            manager->RemoveVObject(this);
        Destroy();
    } else {
        manager->DisposeVObject(this);
    }
    return 0;
}

} // namespace qlr
