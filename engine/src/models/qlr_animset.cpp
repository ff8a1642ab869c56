#include "models/qlr_animset.h"

#include <cstdlib>
#include <new>

#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "files/qlr_filestream.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_xml.h"
#include "models/qlr_animationsystem.h"
#include "resources/qlr_resourcemanager.h"

namespace qlr {

namespace {

CStr Attr(const TiXmlElement* element, const char* name)
{
    return element->Attribute(name, static_cast<const char*>(nullptr));
}

float NumberOr(const TiXmlElement* element, const char* name, float absent)
{
    CStr text = Attr(element, name);
    return text.cstr() ? static_cast<float>(std::atof(text.cstr())) : absent;
}

// The resource of that name as the type wanted, with the reference the
// manager gave; null (and no reference) for none or another type.
template <class T> T* GetResource(CStr name, uint flags)
{
    VObjectResource* object = g_pResources ? g_pResources->GetVObject(name, flags) : nullptr;
    T* typed = T::SafeCast(object);
    if (object && !typed)
        object->Release();
    return typed;
}

// Sets being read on this thread, and how many of those reads are background
// reads: a set read at once from inside a background read (a parent) keeps
// its hook texts too, for the main thread to resolve; and parents naming
// each other end at a fixed depth instead of reading on forever.
thread_local int t_iSetReads = 0;
thread_local int t_iBackgroundReads = 0;
constexpr int MAX_SET_DEPTH = 16;

struct SetReadScope {
    explicit SetReadScope(bool background) : m_bBackground(background)
    {
        ++t_iSetReads;
        if (background)
            ++t_iBackgroundReads;
    }
    ~SetReadScope()
    {
        --t_iSetReads;
        if (m_bBackground)
            --t_iBackgroundReads;
    }
    SetReadScope(const SetReadScope&) = delete;
    SetReadScope& operator=(const SetReadScope&) = delete;
    bool m_bBackground;
};

} // namespace

// ---- references ----------------------------------------------------------------------

AnimRef::AnimRef(CStr, Animation* animation) : m_pAnimation(animation) {}

AnimRef::AnimRef(const AnimRef& other) : AnimInfo(other), ListNode<AnimRef>(), m_pAnimation(other.m_pAnimation)
{
    if (m_pAnimation)
        m_pAnimation->AddRef();
}

AnimRef& AnimRef::operator=(const AnimRef& other)
{
    if (this == &other)
        return *this;
    AnimInfo::operator=(other);
    if (other.m_pAnimation)
        other.m_pAnimation->AddRef();
    if (m_pAnimation)
        m_pAnimation->Release();
    m_pAnimation = other.m_pAnimation;
    return *this;
}

AnimRef::~AnimRef()
{
    if (m_pAnimation)
        m_pAnimation->Release();
}

void AnimRef::SetAnimation(Animation* animation)
{
    if (animation == m_pAnimation)
        return;
    if (m_pAnimation)
        m_pAnimation->Release();
    m_pAnimation = animation;
}

// ---- the set -------------------------------------------------------------------------

Animset::Animset(AnimsetDef* def, Animset* parent) : m_pParent(parent), m_pDef(def)
{
    if (m_pDef)
        m_pDef->AddRef();
    // Unload releases the parent: the set holds a reference on it.
    if (m_pParent)
        m_pParent->AddRef();
    ResizeSlots(m_pDef ? m_pDef->GetDefs().Count() : 0);
}

Animset::~Animset()
{
    Animset::Unload();
}

void Animset::FreeSlots()
{
    for (uint i = 0; i < m_iNumSlots; ++i) {
        List<AnimRef>& slot = m_pSlots[i];
        while (AnimRef* ref = slot.GetFirst()) {
            slot.Remove(ref);
            delete ref;
        }
        slot.~List<AnimRef>();
    }
    if (m_pSlots)
        MemoryManager::Free(m_pSlots);
    m_pSlots = nullptr;
    m_iNumSlots = 0;
}

bool Animset::ResizeSlots(uint count)
{
    if (count == m_iNumSlots)
        return true;
    // Slots that go away give their references back.
    for (uint i = count; i < m_iNumSlots; ++i) {
        while (AnimRef* ref = m_pSlots[i].GetFirst()) {
            m_pSlots[i].Remove(ref);
            delete ref;
        }
    }
    if (count == 0) {
        FreeSlots();
        return true;
    }
    auto* slots = static_cast<List<AnimRef>*>(MemoryManager::Alloc(count * uint(sizeof(List<AnimRef>))));
    if (!slots)
        return false;
    for (uint i = 0; i < count; ++i)
        new (&slots[i]) List<AnimRef>();
    // Move the kept lists over by relinking their references.
    const uint kept = count < m_iNumSlots ? count : m_iNumSlots;
    for (uint i = 0; i < kept; ++i) {
        while (AnimRef* ref = m_pSlots[i].GetFirst()) {
            m_pSlots[i].Remove(ref);
            slots[i].Append(ref);
        }
    }
    if (m_pSlots)
        MemoryManager::Free(m_pSlots);
    m_pSlots = slots;
    m_iNumSlots = count;
    return true;
}

void Animset::Init()
{
    Unload();
}

void Animset::Unload()
{
    FreeSlots();
    ReleaseRef(m_pParent);
    ReleaseRef(m_pDef);
}

uint Animset::GetSize()
{
    uint size = 0;
    for (uint i = 0; i < m_iNumSlots; ++i)
        for (AnimRef* ref = m_pSlots[i].GetFirst(); ref; ref = ref->GetNext())
            if (ref->GetAnimation())
                size += ref->GetAnimation()->GetSize();
    return size;
}

uint Animset::GetIDIndex(CStr id) const
{
    return m_pDef ? m_pDef->GetIndex(id) : 0xFFFFFFFFu;
}

int Animset::GetNumAnims(CStr id) const
{
    uint slot = GetIDIndex(id);
    if (slot == 0xFFFFFFFFu)
        return -1;
    return GetNumAnims(slot);
}

const AnimRef* Animset::GetAnimation(uint slot, uint n) const
{
    if (slot >= m_iNumSlots)
        return nullptr;
    AnimRef* ref = m_pSlots[slot].GetFirst();
    for (uint i = 0; ref && i < n; ++i)
        ref = ref->GetNext();
    return ref;
}

AnimRef* Animset::GetAnimation(uint slot, uint n)
{
    return const_cast<AnimRef*>(static_cast<const Animset*>(this)->GetAnimation(slot, n));
}

const AnimRef* Animset::GetAnimation(CStr id, uint n) const
{
    uint slot = GetIDIndex(id);
    return slot == 0xFFFFFFFFu ? nullptr : GetAnimation(slot, n);
}

AnimRef* Animset::GetAnimation(CStr id, uint n)
{
    uint slot = GetIDIndex(id);
    return slot == 0xFFFFFFFFu ? nullptr : GetAnimation(slot, n);
}

List<AnimRef>* Animset::GetAnimations(CStr id)
{
    uint slot = GetIDIndex(id);
    return slot < m_iNumSlots ? &m_pSlots[slot] : nullptr;
}

void Animset::AddAnimation(uint slot, AnimRef* ref)
{
    if (slot < m_iNumSlots && ref)
        m_pSlots[slot].Append(ref);
}

void Animset::SetAnimation(uint slot, uint n, CStr, Animation* animation)
{
    AnimRef* ref = GetAnimation(slot, n);
    if (ref && ref->GetAnimation() != animation)
        ref->SetAnimation(animation);
}

void Animset::RemoveAnimation(uint slot, uint n)
{
    AnimRef* ref = GetAnimation(slot, n);
    if (!ref)
        return;
    m_pSlots[slot].Remove(ref);
    delete ref;
}

void Animset::Swap(Animset& other)
{
    std::swap(m_pSlots, other.m_pSlots);
    std::swap(m_iNumSlots, other.m_iNumSlots);
    std::swap(m_pParent, other.m_pParent);
    std::swap(m_pDef, other.m_pDef);
    std::swap(m_bHooksPending, other.m_bHooksPending);
}

void Animset::ResolveHooks()
{
    if (!m_bHooksPending)
        return;
    m_bHooksPending = false;
    for (uint i = 0; i < m_iNumSlots; ++i)
        for (AnimRef* ref = m_pSlots[i].GetFirst(); ref; ref = ref->GetNext())
            ref->ResolveAnimHooks(m_pDef);
}

bool Animset::Load(CInputStream* stream)
{
    return Load(stream, false);
}

bool Animset::Load(CInputStream* stream, bool background)
{
    if (!stream)
        return false;
    const bool deferHooks = background || t_iBackgroundReads > 0;
    SetReadScope scope(background);
    TiXmlDocument document;
    if (!document.LoadFile(*stream) || document.Error())
        return false;
    const TiXmlElement* root = document.FirstChildElement();
    if (!root)
        return false;
    CStr defName = Attr(root, "def");
    if (defName.IsEmpty())
        return false;
    AnimsetDef* def = g_pAnimationSystem ? g_pAnimationSystem->GetAnimsetDef(defName) : nullptr;
    if (def == m_pDef) {
        ReleaseRef(def);
    } else {
        ReleaseRef(m_pDef);
        m_pDef = def;
    }
    if (!m_pDef) {
        // The slots belonged to the definition that went.
        FreeSlots();
        return false;
    }
    const char* setName = GetName().cstr() ? GetName().cstr() : "";

    CStr parentName = Attr(root, "parent");
    if (!parentName.IsEmpty()) {
        Animset* parent = t_iSetReads < MAX_SET_DEPTH ? GetResource<Animset>(parentName, 0) : nullptr;
        if (!parent)
            LogSeamF(4, "Animset '%s' cannot found parent animset '%s'", setName, parentName.cstr());
        ReleaseRef(m_pParent);
        m_pParent = parent;
    }

    if (!ResizeSlots(m_pDef->GetDefs().Count()))
        return false;

    for (const TiXmlElement* anims = root->FirstChildElement("anims"); anims;
         anims = anims->NextSiblingElement("anims")) {
        CStr id = Attr(anims, "id");
        if (id.IsEmpty())
            continue;
        const uint slot = m_pDef->GetIndex(id);
        if (slot >= m_iNumSlots)
            continue;
        for (const TiXmlElement* anim = anims->FirstChildElement("anim"); anim;
             anim = anim->NextSiblingElement("anim")) {
            CStr name = Attr(anim, "name");
            if (name.IsEmpty())
                continue;
            Animation* animation = GetResource<Animation>(name, background ? uint(VOBJ_ASYNC) : 0u);
            auto* ref = new AnimRef(name, animation);
            m_pSlots[slot].Append(ref);
            ref->SetFPS(NumberOr(anim, "fps", -1.0f));
            ref->SetBlendIn(NumberOr(anim, "blendin", -1.0f));
            ref->SetBlendOut(NumberOr(anim, "blendout", -1.0f));
            for (const TiXmlElement* attr = anim->FirstChildElement("attr"); attr;
                 attr = attr->NextSiblingElement("attr")) {
                CStr attrName = Attr(attr, "name");
                uint index = m_pDef->GetAttributeIndex(attrName);
                if (index == 0xFFFFFFFFu) {
                    LogSeamF(4, "Animset '%s' has undefined attribute '%s' for anim-ID '%s'", setName,
                             attrName.cstr() ? attrName.cstr() : "", id.cstr());
                    continue;
                }
                ref->SetAttributeValue(index, Attr(attr, "value"));
            }
            for (const TiXmlElement* hookElement = anim->FirstChildElement("hook"); hookElement;
                 hookElement = hookElement->NextSiblingElement("hook")) {
                CStr action = Attr(hookElement, "action");
                uint index = m_pDef->GetActionIndex(action);
                if (index == 0xFFFFFFFFu) {
                    LogSeamF(4, "Animset '%s' has undefined action '%s' for anim-ID '%s'", setName,
                             action.cstr() ? action.cstr() : "", id.cstr());
                    continue;
                }
                AnimHook hook;
                // Read in the background, the hook keeps its texts: the main
                // thread resolves them before the set is swapped in.
                m_pDef->SetupAnimHook(hook, NumberOr(hookElement, "frame", 0.0f), index, Attr(hookElement, "param"),
                                      !deferHooks);
                m_bHooksPending |= deferHooks;
                ref->InsertAnimHook(hook);
            }
        }
    }
    return true;
}

LoadResource* Animset::CreateResourceLoader()
{
    return new LoadAnimsetResource(this);
}

// ---- background load -----------------------------------------------------------------

LoadAnimsetResource::LoadAnimsetResource(Animset* target) : LoadVObjectResource(target), m_pTarget(target)
{
    m_pTarget->AddRef();
    // Messages of the staging load name the set.
    m_Staging.SetName(target->GetName().cstr());
}

LoadAnimsetResource::~LoadAnimsetResource()
{
    m_pTarget->FinishLoading(this);
    m_pTarget->Release();
    m_Staging.Unload();
}

CStr LoadAnimsetResource::GetName()
{
    return m_pTarget->GetName();
}

bool LoadAnimsetResource::DoLoad()
{
    FileSystem* fs = GetFileSystem();
    VFile* file = fs ? fs->Open(m_pTarget->GetFileHandle(), FILEMODE_READ) : nullptr;
    if (!file)
        return false;
    CFileInputStream stream(file, false);
    m_bLoaded = m_Staging.Load(&stream, true);
    stream.Close();
    return m_bLoaded;
}

void LoadAnimsetResource::Apply()
{
    // A failed load leaves the target as it was.
    if (!m_bLoaded)
        return;
    m_Staging.ResolveHooks();
    for (Animset* parent = m_Staging.GetParent(); parent; parent = parent->GetParent())
        parent->ResolveHooks();
    m_pTarget->Swap(m_Staging);
}

uint LoadAnimsetResource::GetDataSize()
{
    return m_pTarget->GetSize();
}

} // namespace qlr
