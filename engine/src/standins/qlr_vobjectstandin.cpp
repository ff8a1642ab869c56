#include "standins/qlr_vobjectstandin.h"

#include <cstring>

#include "files/qlr_filesystem.h"
#include "common/qlr_stream.h"
#include "standins/qlr_standinvobjectloader.h"
#include "files/qlr_filestream.h"
#include "plat_sync.h"
#include "resources/qlr_resourcemanager.h"
#include "standins/qlr_standinvspriteinstance.h"

namespace qlr {

std::atomic<bool> StandInVObject::s_bBackground{true};

namespace {

// Reads the stand-in's file on the loader thread into a private object and
// hands its bytes to the target on the main thread.
class LoadStandInVObject : public LoadVObjectResource {
public:
    LoadStandInVObject(StandInVObject* target, const char* typeName, uint typeId)
        : LoadVObjectResource(target), m_pTarget(target), m_Private(typeName, typeId)
    {
        m_pTarget->AddRef();
    }
    ~LoadStandInVObject() override
    {
        m_pTarget->FinishLoading(this);
        m_pTarget->Release();
    }

    CStr GetName() override { return m_pTarget->GetName(); }
    bool DoLoad() override
    {
        FileSystem* fs = GetFileSystem();
        VFile* file = fs ? fs->Open(m_pTarget->GetFileHandle(), FILEMODE_READ) : nullptr;
        if (!file)
            return false;
        CFileInputStream stream(file, false);
        return m_Private.Load(&stream);
    }
    void Apply() override { m_pTarget->SwapContents(m_Private); }
    uint GetDataSize() override { return m_Private.GetSize(); }

private:
    StandInVObject* m_pTarget;
    StandInVObject m_Private;
};

} // namespace

bool StandInVObject::Load(CInputStream* stream)
{
    Unload();
    int size = stream ? stream->GetSize() : -1;
    if (size < 0)
        return false;
    m_pData = static_cast<uchar*>(MemoryManager::Alloc(static_cast<uint>(size ? size : 1)));
    if (!m_pData || stream->Read(m_pData, size) != size) {
        Unload();
        return false;
    }
    m_iSize = static_cast<uint>(size);
    m_iLoadThread = plat::GetCurrentThreadId();
    ++m_iLoadCount;
    return true;
}

LoadResource* StandInVObject::CreateResourceLoader()
{
    if (!s_bBackground.load())
        return nullptr;
    return new LoadStandInVObject(this, m_pTypeName, m_iTypeId);
}

void StandInVObject::Unload()
{
    if (m_pData)
        MemoryManager::Free(m_pData);
    m_pData = nullptr;
    m_iSize = 0;
}

void StandInVObject::SwapContents(StandInVObject& other)
{
    std::swap(m_pData, other.m_pData);
    std::swap(m_iSize, other.m_iSize);
    std::swap(m_iLoadThread, other.m_iLoadThread);
    m_iLoadCount += other.m_iLoadCount;
    other.m_iLoadCount = 0;
}

namespace {

// The item factories every manager registers; a module's collection owns
// none of its factories, so one set serves every manager.
InstanceFactory<StandInVSpriteInstance> g_SpriteInstances("VSpriteInstance");
InstanceFactory<VObjectInstance> g_ObjectInstances("VObjectInstance");

} // namespace

void RegisterStandInResourceClasses(ResourceManager& manager)
{
    // Sprites keep their file's bytes until their subsystem exists.
    manager.RegisterResourceLoader("spr", new StandInVObjectLoader("Sprite", VObjectResource::TYPE_ID));
    ItemFactory* const factories[] = {&g_SpriteInstances, &g_ObjectInstances};
    for (ItemFactory* factory : factories)
        manager.GetFactories().Register(*factory);
}

namespace {

// Entered when the library loads, before any manager exists.
[[maybe_unused]] const bool g_bStandInsEntered = AddResourceClassRegistrar(RegisterStandInResourceClasses);

} // namespace

} // namespace qlr
