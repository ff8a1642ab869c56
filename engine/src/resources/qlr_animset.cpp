#include "resources/qlr_animset.h"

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

// The background load of an animation set or a lip-sync definition: reads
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

AnimRef::AnimRef(VObjectResource* animation) : m_pAnimation(animation)
{
    if (m_pAnimation)
        m_pAnimation->AddRef();
}

AnimRef::AnimRef(const AnimRef& other)
    : AnimInfo(other), m_iValue1(other.m_iValue1), m_iValue2(other.m_iValue2), m_pAnimation(other.m_pAnimation)
{
    if (m_pAnimation)
        m_pAnimation->AddRef();
}

AnimRef& AnimRef::operator=(const AnimRef& other)
{
    AnimInfo::operator=(other);
    m_iValue1 = other.m_iValue1;
    m_iValue2 = other.m_iValue2;
    if (m_pAnimation != other.m_pAnimation) {
        // The new one first: releasing the old may free what `other` holds.
        if (other.m_pAnimation)
            other.m_pAnimation->AddRef();
        if (m_pAnimation)
            m_pAnimation->Release();
        m_pAnimation = other.m_pAnimation;
    }
    return *this;
}

AnimRef::~AnimRef()
{
    if (m_pAnimation)
        m_pAnimation->Release();
}

int AnimsetDef::GetIndex(const char* name) const
{
    return name ? m_Defs.Find(Def{name}) : -1;
}

int AnimsetDef::GetAttributeIndex(const char* name) const
{
    return name ? m_Attributes.Find(AnimAttr{name, 0}) : -1;
}

const AnimsetDef::AnimAttr* AnimsetDef::GetAttribute(const char* name) const
{
    int i = GetAttributeIndex(name);
    return i >= 0 ? &m_Attributes[static_cast<uint>(i)] : nullptr;
}

const char* AnimsetDef::GetAttributeName(uint index) const
{
    return index < m_Attributes.Count() ? m_Attributes[index].name : nullptr;
}

const AnimsetDef::AnimAction* AnimsetDef::GetAction(uint index) const
{
    return index < m_Actions.Count() ? &m_Actions[index] : nullptr;
}

// ---- Animset ------------------------------------------------------------------------

Animset::Animset(const Animset& other) : VObjectResource(other), m_pParent(other.m_pParent), m_pDef(other.m_pDef)
{
    if (m_pDef)
        m_pDef->AddRef();
    CopyLists(other);
}

Animset& Animset::operator=(const Animset& other)
{
    if (this == &other)
        return *this;
    VObjectResource::operator=(other);
    if (other.m_pDef)
        other.m_pDef->AddRef();
    ReleaseRef(m_pDef);
    m_pDef = other.m_pDef;
    m_pParent = other.m_pParent;
    CopyLists(other);
    return *this;
}

Animset::~Animset()
{
    Animset::Unload();
}

bool Animset::CopyLists(const Animset& other)
{
    FreeBlock(m_pLists);
    m_iNumLists = 0;
    if (!other.m_iNumLists)
        return true;
    m_pLists = static_cast<AnimList*>(MemoryManager::Alloc(other.m_iNumLists * uint(sizeof(AnimList))));
    if (!m_pLists)
        return false;
    for (uint i = 0; i < other.m_iNumLists; ++i)
        m_pLists[i] = other.m_pLists[i];
    m_iNumLists = other.m_iNumLists;
    return true;
}

bool Animset::SetAnimsetDef(AnimsetDef* def)
{
    uint count = def ? def->GetDefs().Count() : 0;
    AnimList* lists = nullptr;
    if (count) {
        lists = static_cast<AnimList*>(MemoryManager::Alloc(count * uint(sizeof(AnimList))));
        if (!lists)
            return false;
        for (uint i = 0; i < count; ++i)
            lists[i] = AnimList();
    }
    if (def)
        def->AddRef();
    ReleaseRef(m_pDef);
    m_pDef = def;
    FreeBlock(m_pLists);
    m_pLists = lists;
    m_iNumLists = count;
    return true;
}

bool Animset::Load(CInputStream*)
{
    return true;
}

LoadResource* Animset::CreateResourceLoader()
{
    return new LoadSwappedResource<Animset>(this, "LoadAnimsetResource");
}

void Animset::Unload()
{
    ReleaseRef(m_pDef);
    FreeBlock(m_pLists);
    m_iNumLists = 0;
    m_pParent = nullptr;
}

uint Animset::GetSize()
{
    uint size = m_iNumLists * uint(sizeof(AnimList));
    for (uint i = 0; i < m_iNumLists; ++i)
        size += m_pLists[i].capacity * uint(sizeof(AnimRef));
    return size;
}

void Animset::SwapContents(Animset& other)
{
    std::swap(m_pLists, other.m_pLists);
    std::swap(m_iNumLists, other.m_iNumLists);
    std::swap(m_pParent, other.m_pParent);
    std::swap(m_pDef, other.m_pDef);
}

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
