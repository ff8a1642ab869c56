#include "world/qlr_entitydata.h"

#include <cstring>

#include "core/qlr_logseam.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_xml.h"
#include "qlr_entityxml.h"

namespace qlr {

using namespace entityxml;

// ---------------------------------------------------------------------------
// EntityData

EntityData::EntityData(EntityManager* manager, CStr name) : m_pManager(manager), m_Name(name.cstr() ? name : CStr(""))
{
}

EntityData::~EntityData()
{
    delete m_pElement;
}

TiXmlNode* EntityData::FirstXMLNode(const char* name) const
{
    return FirstChildOf(m_pElement, name);
}

TiXmlNode* EntityData::AddXMLNode(const TiXmlNode& node)
{
    return AddCloneTo(m_pElement, "data", node);
}

TiXmlAttribute* EntityData::FirstXMLAttribute() const
{
    return m_pElement ? m_pElement->FirstAttribute() : nullptr;
}

void EntityData::AddXMLAttribute(const TiXmlAttribute& attribute)
{
    AddAttributeTo(m_pElement, "data", attribute);
}

bool EntityData::RemoveChild(EntitySource* parent, EntitySource* child)
{
    if (!parent || !child || !child->m_iID)
        return false;
    uint* link = &parent->m_iChildID;
    // Bounded by the number of sources, so a chain that loops ends.
    for (uint steps = 0; *link && steps <= GetNumEntities(); ++steps) {
        if (*link == child->m_iID) {
            *link = child->m_iSiblingID;
            child->m_iParentID = 0;
            child->m_iSiblingID = 0;
            return true;
        }
        EntitySource* next = FindEntityByID(*link);
        if (!next)
            return false;
        link = &next->m_iSiblingID;
    }
    return false;
}

bool EntityData::AddChild(EntitySource* parent, EntitySource* child)
{
    if (!parent || !child || parent == child)
        return false;
    if (child->m_iParentID)
        RemoveChild(FindEntityByID(child->m_iParentID), child);
    child->m_iParentID = parent->m_iID;
    uint* link = &parent->m_iChildID;
    for (uint steps = 0; *link && steps <= GetNumEntities(); ++steps) {
        EntitySource* next = FindEntityByID(*link);
        if (!next)
            break;
        link = &next->m_iSiblingID;
    }
    *link = child->m_iID;
    child->m_iSiblingID = 0;
    return true;
}

void EntityData::UnlinkFamily(EntitySource* source)
{
    if (source->m_iParentID)
        RemoveChild(FindEntityByID(source->m_iParentID), source);
    source->m_iParentID = 0;
    source->m_iSiblingID = 0;
    uint id = source->m_iChildID;
    source->m_iChildID = 0;
    // Bounded by the number of sources, so a chain that loops ends.
    for (uint steps = 0; id && steps <= GetNumEntities(); ++steps) {
        EntitySource* child = FindEntityByID(id);
        if (!child || child == source)
            break;
        id = child->m_iSiblingID;
        if (child->m_iParentID == source->m_iID) {
            child->m_iParentID = 0;
            child->m_iSiblingID = 0;
        }
    }
}

uint EntityData::FindByClass(uint start, const EntityDef* def, CStr className) const
{
    for (uint i = start; i < m_Sources.Count(); ++i) {
        const EntityDef* d = m_Sources[i]->GetDefinition();
        if (def ? d == def : (d && d->GetClass() == className))
            return i;
    }
    return NONE;
}

EntitySource* EntityData::FindByName(CStr name) const
{
    EntitySource* source = nullptr;
    return !name.IsEmpty() && m_Names.Find(name.cstr(), source) ? source : nullptr;
}

bool EntityData::EnterName(EntitySource* source)
{
    const CStr name = source->GetName();
    if (name.IsEmpty() || m_Names.Insert(name.cstr(), source))
        return true;
    const EntitySource* holder = FindByName(name);
    if (!holder)
        return false; // not taken: the map could not grow
    if (holder != source)
        LogSeamF(4, "Duplicate entity of type '%s' name '%s'", source->GetClass().cstr() ? source->GetClass().cstr() : "",
                 name.cstr());
    return true;
}

void EntityData::LeaveName(EntitySource* source)
{
    const CStr name = source->GetName();
    if (!name.IsEmpty() && FindByName(name) == source)
        m_Names.Remove(name.cstr());
}

void EntityData::DeleteSources()
{
    for (uint i = m_Sources.Count(); i-- > 0;)
        delete m_Sources[i];
    m_Sources.Clear();
    m_Names.Clear();
}

// ---------------------------------------------------------------------------
// RTEntityData

RTEntityData::RTEntityData(EntityManager* manager, CStr name, char* text, uint length)
    : EntityData(manager, name), m_pText(text), m_iLength(length)
{
}

RTEntityData::~RTEntityData()
{
    DeleteSources();
    ReleaseText();
}

void RTEntityData::ReleaseText()
{
    if (!m_pText)
        return;
    if (FileSystem* fs = GetFileSystem())
        fs->UnloadFile(m_pText);
    else
        MemoryManager::Free(m_pText);
    m_pText = nullptr;
    m_iLength = 0;
}

bool RTEntityData::Lock()
{
    if (m_iLockCount)
        return false;
    ++m_iLockCount;
    return true;
}

EntitySource* RTEntityData::FindEntityByID(uint id)
{
    if (!id)
        return nullptr;
    // Sources take their IDs in creation order, so the source with ID n
    // sits at n - 1 until one is destroyed; then search by ID.
    if (id - 1 < m_Sources.Count() && m_Sources[id - 1]->GetID() == id)
        return m_Sources[id - 1];
    for (EntitySource* s : m_Sources)
        if (s->GetID() == id)
            return s;
    return nullptr;
}

EntitySource* RTEntityData::CreateEntity(const EntityDef* def, CStr name, uint id, const EntitySource* tmpl)
{
    if (!id)
        id = CreateID();
    auto* source = new RTEntitySource(def, name);
    if (!source)
        return nullptr;
    if (m_Sources.Insert(source) < 0) {
        delete source;
        return nullptr;
    }
    if (!EnterName(source)) {
        m_Sources.RemoveAt(m_Sources.Count() - 1);
        delete source;
        return nullptr;
    }
    source->m_pTemplate = tmpl;
    source->m_iID = id;
    return source;
}

bool RTEntityData::DestroyEntity(EntitySource* source)
{
    const int at = m_Sources.Find(source);
    if (at < 0)
        return false;
    UnlinkFamily(source);
    m_Sources.RemoveAt(static_cast<uint>(at));
    LeaveName(source);
    delete source;
    return true;
}

// ---------------------------------------------------------------------------
// RWEntityData

RWEntityData::RWEntityData(EntityManager* manager, CStr name) : EntityData(manager, name) {}

RWEntityData::~RWEntityData()
{
    DeleteSources();
}

bool RWEntityData::Lock()
{
    if (m_iLockCount)
        return false;
    ++m_iLockCount;
    return true;
}

bool RWEntityData::IsWritableName(CStr name)
{
    if (name.IsNull())
        return true;
    if (name == CStr("_layer"))
        return false;
    for (const char* p = name.cstr(); *p; ++p)
        if (static_cast<signed char>(*p) <= 32 || *p == '{' || *p == '}')
            return false;
    return true;
}

namespace {

// Halving over the ID index: the position of the first source whose ID is
// not below id.
uint LowerBound(const Array<EntitySource*>& index, uint id)
{
    uint lo = 0, hi = index.Count();
    while (lo < hi) {
        const uint mid = (lo + hi) / 2;
        if (index[mid]->GetID() < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

EntitySource* RWEntityData::FindEntityByID(uint id)
{
    if (!id)
        return nullptr;
    const uint at = LowerBound(m_ByID, id);
    return at < m_ByID.Count() && m_ByID[at]->GetID() == id ? m_ByID[at] : nullptr;
}

EntitySource* RWEntityData::CreateEntity(const EntityDef* def, CStr name, uint id, const EntitySource* tmpl)
{
    if (!IsLocked())
        return nullptr;
    if (!IsWritableName(name)) {
        LogSeamF(4, "Entity name '%s' cannot be written to an entity file", name.cstr());
        return nullptr;
    }
    return Create(def, name, id, tmpl);
}

EntitySource* RWEntityData::Create(const EntityDef* def, CStr name, uint id, const EntitySource* tmpl)
{
    if (!IsLocked())
        return nullptr;
    if (!id)
        id = CreateID();
    auto* source = new RWEntitySource(def, name);
    if (!source)
        return nullptr;
    const uint at = LowerBound(m_ByID, id);
    const bool indexed = at == m_ByID.Count() || m_ByID[at]->GetID() != id;
    // The name's copy comes out empty when memory refuses it.
    const bool named = source->GetName().Length() == (name.cstr() ? std::strlen(name.cstr()) : 0);
    if (!named || !m_Sources.SetCapacity(m_Sources.Count() + 1) ||
        (indexed && !m_ByID.SetCapacity(m_ByID.Count() + 1)) || !EnterName(source)) {
        delete source;
        return nullptr;
    }
    m_Sources.Insert(source);
    source->m_pTemplate = tmpl;
    source->m_iID = id;
    if (indexed) {
        // Room was made above: moved from the end to its place.
        m_ByID.Insert(source);
        for (uint i = m_ByID.Count() - 1; i > at; --i)
            m_ByID[i] = m_ByID[i - 1];
        m_ByID[at] = source;
    }
    return source;
}

bool RWEntityData::RenameEntity(EntitySource* source, CStr name)
{
    if (!IsLocked() || !source || m_Sources.Find(source) < 0)
        return false;
    if (!IsWritableName(name)) {
        LogSeamF(4, "Entity name '%s' cannot be written to an entity file", name.cstr());
        return false;
    }
    LeaveName(source);
    static_cast<RWEntitySource*>(source)->SetName(name);
    if (!name.IsEmpty())
        m_Names.Insert(source->GetName().cstr(), source);
    return true;
}

bool RWEntityData::DestroyEntity(EntitySource* source)
{
    if (!IsLocked())
        return false;
    const int at = m_Sources.Find(source);
    if (at < 0)
        return false;
    UnlinkFamily(source);
    m_Sources.RemoveAt(static_cast<uint>(at));
    const int indexed = m_ByID.Find(source);
    if (indexed >= 0)
        m_ByID.RemoveAt(static_cast<uint>(indexed));
    LeaveName(source);
    delete source;
    return true;
}

void RWEntityData::Clear()
{
    DeleteSources();
    m_ByID.Clear();
}

} // namespace qlr
