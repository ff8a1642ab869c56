#include "resources/qlr_lipsyncdef.h"

#include <utility>

#include "files/qlr_filesystem.h"
#include "common/qlr_stream.h"
#include "files/qlr_filestream.h"

namespace qlr {

namespace {

// Free of a null block would still count one allocation less.
template <class T> void FreeBlock(T*& block)
{
    if (block)
        MemoryManager::Free(block);
    block = nullptr;
}

// The background load of a lip-sync definition: reads
// the file into a private object on the loader thread and hands its contents
// to the target on the main thread.
template <class T> class LoadSwappedResource : public LoadVObjectResource {
public:
    LoadSwappedResource(T* target, const char* typeName)
        : LoadVObjectResource(target), m_pTarget(target), m_pTypeName(typeName)
    {
        m_pTarget->AddRef();
    }
    ~LoadSwappedResource() override
    {
        m_pTarget->FinishLoading(this);
        m_pTarget->Release();
    }
    const char* GetTypeName() const override { return m_pTypeName; }

    CStr GetName() override { return m_pTarget->GetName(); }
    bool DoLoad() override
    {
        FileSystem* fs = GetFileSystem();
        VFile* file = fs ? fs->Open(m_pTarget->GetFileHandle(), FILEMODE_READ) : nullptr;
        if (!file)
            return false;
        CFileInputStream stream(file, false);
        m_bLoaded = m_Private.Load(&stream);
        return m_bLoaded;
    }
    // A failed load leaves the target as it was.
    void Apply() override
    {
        if (m_bLoaded)
            m_pTarget->SwapContents(m_Private);
    }
    uint GetDataSize() override { return m_bLoaded ? m_Private.GetSize() : 0; }

private:
    T* m_pTarget;
    const char* m_pTypeName;
    T m_Private;
    bool m_bLoaded = false;
};

} // namespace

// ---- LipsyncDef ---------------------------------------------------------------------

LipsyncDef::LipsyncDef(const LipsyncDef& other)
    : VObjectResource(other), m_Record(other.m_Record), m_iTimeLength(other.m_iTimeLength)
{
    CopyChannels(other);
}

LipsyncDef& LipsyncDef::operator=(const LipsyncDef& other)
{
    if (this == &other)
        return *this;
    VObjectResource::operator=(other);
    CopyChannels(other);
    m_Record = other.m_Record;
    m_iTimeLength = other.m_iTimeLength;
    return *this;
}

LipsyncDef::~LipsyncDef()
{
    LipsyncDef::Unload();
}

bool LipsyncDef::CopyChannels(const LipsyncDef& other)
{
    LipsyncChannel** channels = nullptr;
    if (other.m_iNumChannels) {
        channels = static_cast<LipsyncChannel**>(
            MemoryManager::Alloc(other.m_iNumChannels * uint(sizeof(LipsyncChannel*))));
        if (!channels)
            return false;
        for (uint i = 0; i < other.m_iNumChannels; ++i) {
            channels[i] = other.m_pChannels[i];
            channels[i]->AddRef();
        }
    }
    // The new references first: the old channels may be the same ones.
    uint count = other.m_iNumChannels;
    for (uint i = 0; i < m_iNumChannels; ++i)
        m_pChannels[i]->Release();
    FreeBlock(m_pChannels);
    m_pChannels = channels;
    m_iNumChannels = count;
    return true;
}

bool LipsyncDef::AddChannel(LipsyncChannel* channel)
{
    if (!channel)
        return false;
    auto* grown = static_cast<LipsyncChannel**>(
        MemoryManager::ReAlloc(m_pChannels, (m_iNumChannels + 1) * uint(sizeof(LipsyncChannel*))));
    if (!grown)
        return false;
    m_pChannels = grown;
    m_pChannels[m_iNumChannels++] = channel;
    return true;
}

bool LipsyncDef::Load(CInputStream*)
{
    return true;
}

LoadResource* LipsyncDef::CreateResourceLoader()
{
    return new LoadSwappedResource<LipsyncDef>(this, "LoadLipsyncDefResource");
}

void LipsyncDef::Unload()
{
    for (uint i = 0; i < m_iNumChannels; ++i)
        m_pChannels[i]->Release();
    FreeBlock(m_pChannels);
    m_iNumChannels = 0;
    m_Record = Record();
    m_iTimeLength = 0;
}

uint LipsyncDef::GetSize()
{
    return m_iNumChannels * uint(sizeof(LipsyncChannel*)) + uint(sizeof(Record));
}

void LipsyncDef::SwapContents(LipsyncDef& other)
{
    std::swap(m_pChannels, other.m_pChannels);
    std::swap(m_iNumChannels, other.m_iNumChannels);
    std::swap(m_Record, other.m_Record);
    std::swap(m_iTimeLength, other.m_iTimeLength);
}

} // namespace qlr
