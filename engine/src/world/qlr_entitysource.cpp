#include "world/qlr_entitysource.h"

#include <cstdlib>
#include <cstring>

#include "core/qlr_logseam.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_xml.h"

namespace qlr {

namespace {

const Vector3 kZero(0.0f, 0.0f, 0.0f);
const EntityDef::Key kNoKey{};
// What an undeclared key answers for its definition key: a string key.
const EntityDef::Key kUndeclaredKey{nullptr, nullptr, VT_STRING, nullptr, nullptr, nullptr};

} // namespace

Vector3 VectorFromText(const char* text)
{
    float out[3] = {0.0f, 0.0f, 0.0f};
    if (!text)
        return Vector3(0.0f, 0.0f, 0.0f);
    const char* p = text;
    for (int i = 0; i < 3; ++i) {
        while (*p == ' ' || *p == '\t' || *p == ',')
            ++p;
        if (!*p)
            break;
        char component[52];
        int n = 0;
        while (*p && *p != ' ' && *p != '\t' && *p != ',') {
            if (n < 51)
                component[n++] = *p;
            ++p;
        }
        component[n] = 0;
        out[i] = static_cast<float>(std::atof(component));
    }
    return Vector3(out[0], out[1], out[2]);
}

// ---------------------------------------------------------------------------
// EntitySource

bool EntitySource::IsKeySet(CStr name) const
{
    if (KeyIndex(name) != NONE)
        return true;
    return m_pTemplate && m_pTemplate->IsKeySet(name);
}

bool EntitySource::IsKeyFromTemplate(CStr name) const
{
    return KeyIndex(name) == NONE && m_pTemplate && m_pTemplate->IsKeySet(name);
}

const EntitySource* EntitySource::Locate(uint position, const EntitySource* tmpl, uint tmplPosition, VType type,
                                         uint& at) const
{
    if (position != NONE) {
        at = position;
        return GetKeyType(position) == type ? this : nullptr;
    }
    if (tmpl && tmplPosition != NONE && tmpl->GetKeyType(tmplPosition) == type) {
        at = tmplPosition;
        return tmpl;
    }
    return nullptr;
}

#define QLR_TYPED_READS(Name, Type, ArgType, VTYPE)                                                                 \
    Type EntitySource::Get##Name##Def(CStr name, ArgType def) const                                                 \
    {                                                                                                               \
        uint at = 0;                                                                                                \
        const uint own = KeyIndex(name);                                                                            \
        const EntitySource* s =                                                                                     \
            Locate(own, own == NONE ? m_pTemplate : nullptr,                                                        \
                   own == NONE && m_pTemplate ? m_pTemplate->KeyIndex(name) : NONE, VTYPE, at);                     \
        return s ? s->Get##Name(at) : def;                                                                          \
    }                                                                                                               \
    Type EntitySource::Get##Name##Def(uint defKeyIndex, ArgType def) const                                          \
    {                                                                                                               \
        uint at = 0;                                                                                                \
        const uint own = KeyIndex(defKeyIndex);                                                                     \
        const EntitySource* s =                                                                                     \
            Locate(own, own == NONE ? m_pTemplate : nullptr,                                                        \
                   own == NONE && m_pTemplate ? m_pTemplate->KeyIndex(defKeyIndex) : NONE, VTYPE, at);              \
        return s ? s->Get##Name(at) : def;                                                                          \
    }

QLR_TYPED_READS(String, CStr, CStr, VT_STRING)
QLR_TYPED_READS(Int, int, int, VT_INT)
QLR_TYPED_READS(Float, float, float, VT_FLOAT)
QLR_TYPED_READS(Vector, const Vector3&, const Vector3&, VT_VECTOR)

#undef QLR_TYPED_READS

// ---------------------------------------------------------------------------
// RTEntitySource

void RTEntitySource::ClearKeys()
{
    MemoryManager::Free(m_pKeys);
    m_pKeys = nullptr;
    m_iCount = 0;
}

void RTEntitySource::SetKeys(uint count, const RTValue* values, uint payloadSize)
{
    ClearKeys();
    if (count == 0)
        return;
    const size_t bytes = sizeof(Pair) * size_t(count) + payloadSize;
    auto* block = static_cast<Pair*>(MemoryManager::Alloc(static_cast<uint>(bytes)));
    if (!block)
        return;
    std::memset(block, 0, bytes);
    m_pKeys = block;
    m_iCount = count;
    char* payload = reinterpret_cast<char*>(block + count);
    uint offset = 0;
    for (uint i = 0; i < count; ++i) {
        const RTValue& v = values[i];
        Pair& pair = block[i];
        pair.defKeyIndex = v.defKeyIndex;
        const VType type = m_pDef && v.defKeyIndex < m_pDef->GetNumKeys() ? m_pDef->GetKeyType(v.defKeyIndex) : VT_VOID;
        switch (type) {
        case VT_INT: {
            const int value = v.text ? static_cast<int>(std::atol(v.text)) : 0;
            std::memcpy(&pair.value, &value, 4);
            break;
        }
        case VT_FLOAT: {
            const float value = v.text ? static_cast<float>(std::atof(v.text)) : 0.0f;
            std::memcpy(&pair.value, &value, 4);
            break;
        }
        case VT_VECTOR:
            if (v.payloadSize >= sizeof(Vector3) && offset + v.payloadSize <= payloadSize) {
                const Vector3 vec = VectorFromText(v.text);
                std::memcpy(payload + offset, &vec, sizeof vec);
                pair.value = offset;
                offset += v.payloadSize;
            } else {
                pair.value = NONE; // no room announced: reads as zero
            }
            break;
        case VT_STRING:
            if (v.payloadSize && offset + v.payloadSize <= payloadSize) {
                // The payload size leaves room for the text and its NUL;
                // a shorter text than announced stops at its NUL.
                const char* text = v.text ? v.text : "";
                const size_t length = std::strlen(text);
                const size_t n = length < v.payloadSize ? length : v.payloadSize - 1;
                std::memcpy(payload + offset, text, n);
                payload[offset + n] = 0;
                pair.value = offset;
                offset += v.payloadSize;
            } else {
                pair.value = NONE; // no text: reads as empty
            }
            break;
        default: break;
        }
    }
}

CStr RTEntitySource::GetKeyName(uint position) const
{
    return GetKeyDef(position).name;
}

VType RTEntitySource::GetKeyType(uint position) const
{
    return GetKeyDef(position).type;
}

const EntityDef::Key& RTEntitySource::GetKeyDef(uint position) const
{
    if (position >= m_iCount || !m_pDef || m_pKeys[position].defKeyIndex >= m_pDef->GetNumKeys())
        return kNoKey;
    return m_pDef->GetKey(m_pKeys[position].defKeyIndex);
}

CStr RTEntitySource::GetString(uint position) const
{
    if (position >= m_iCount || GetKeyType(position) != VT_STRING || m_pKeys[position].value == NONE)
        return CStr("");
    return CStr(Payload() + m_pKeys[position].value);
}

int RTEntitySource::GetInt(uint position) const
{
    int value = 0;
    if (position < m_iCount && GetKeyType(position) == VT_INT)
        std::memcpy(&value, &m_pKeys[position].value, 4);
    return value;
}

float RTEntitySource::GetFloat(uint position) const
{
    float value = 0.0f;
    if (position < m_iCount && GetKeyType(position) == VT_FLOAT)
        std::memcpy(&value, &m_pKeys[position].value, 4);
    return value;
}

const Vector3& RTEntitySource::GetVector(uint position) const
{
    if (position >= m_iCount || GetKeyType(position) != VT_VECTOR || m_pKeys[position].value == NONE)
        return kZero;
    return *reinterpret_cast<const Vector3*>(Payload() + m_pKeys[position].value);
}

#define QLR_READ_BY_NAME(Class, Name, Type, Fallback)                                                              \
    Type Class::Get##Name(CStr name) const                                                                          \
    {                                                                                                               \
        const uint at = KeyIndex(name);                                                                             \
        if (at != NONE)                                                                                             \
            return Get##Name(at);                                                                                   \
        return m_pTemplate ? m_pTemplate->Get##Name(name) : Fallback;                                               \
    }

QLR_READ_BY_NAME(RTEntitySource, String, CStr, CStr(""))
QLR_READ_BY_NAME(RTEntitySource, Int, int, 0)
QLR_READ_BY_NAME(RTEntitySource, Float, float, 0.0f)
QLR_READ_BY_NAME(RTEntitySource, Vector, const Vector3&, kZero)
QLR_READ_BY_NAME(RWEntitySource, String, CStr, CStr(""))
QLR_READ_BY_NAME(RWEntitySource, Int, int, 0)
QLR_READ_BY_NAME(RWEntitySource, Float, float, 0.0f)
QLR_READ_BY_NAME(RWEntitySource, Vector, const Vector3&, kZero)

#undef QLR_READ_BY_NAME

uint RTEntitySource::KeyIndex(uint defKeyIndex) const
{
    for (uint i = 0; i < m_iCount; ++i)
        if (m_pKeys[i].defKeyIndex == defKeyIndex)
            return i;
    return NONE;
}

uint RTEntitySource::KeyIndex(CStr name) const
{
    for (uint i = 0; i < m_iCount; ++i)
        if (GetKeyDef(i).name && CStr(GetKeyDef(i).name) == name)
            return i;
    return NONE;
}

// ---------------------------------------------------------------------------
// RWEntitySource

RWEntitySource::RWEntitySource(const EntityDef* def, CStr name) : EntitySource(def)
{
    SetName(name);
}

RWEntitySource::~RWEntitySource()
{
    ClearKeys();
    delete m_pElement;
}

RWEntitySource::KeyRecord* RWEntitySource::MakeRecord(uint defKeyIndex, const char* text, bool byString) const
{
    auto* record = new KeyRecord;
    if (!record)
        return nullptr;
    record->defKeyIndex = static_cast<int>(defKeyIndex);
    switch (m_pDef->GetKeyType(defKeyIndex)) {
    case VT_INT:
        record->i = byString ? CStr(text).ToInt(0) : (text ? static_cast<int>(std::atol(text)) : 0);
        break;
    case VT_FLOAT:
        record->f = byString ? CStr(text).ToFloat(0.0f) : (text ? static_cast<float>(std::atof(text)) : 0.0f);
        break;
    case VT_VECTOR: record->v = VectorFromText(text); break;
    default: record->s = CStr(text ? text : ""); break;
    }
    return record;
}

void RWEntitySource::ClearKeys()
{
    for (KeyRecord* record : m_Keys)
        delete record;
    m_Keys.Clear();
}

void RWEntitySource::SetKeys(uint count, const char* const* pairs)
{
    ClearKeys();
    if (!m_pDef)
        return;
    for (uint i = 0; i < count; ++i) {
        const uint index = m_pDef->GetKeyIndex(CStr(pairs[2 * i]));
        if (index == NONE)
            continue;
        if (KeyRecord* record = MakeRecord(index, pairs[2 * i + 1], false))
            if (m_Keys.Insert(record) < 0)
                delete record;
    }
}

void RWEntitySource::SetValue(CStr name, CStr text)
{
    const uint index = m_pDef ? m_pDef->GetKeyIndex(name) : NONE;
    KeyRecord* record;
    if (index != NONE) {
        record = MakeRecord(index, text.cstr(), true);
    } else {
        record = new KeyRecord;
        if (record) {
            record->defKeyIndex = -1;
            record->s = CStr(text.cstr() ? text.cstr() : "");
            record->name = CStr(name.cstr() ? name.cstr() : "");
        }
    }
    if (!record)
        return;
    const uint at = KeyIndex(name);
    if (at != NONE) {
        delete m_Keys[at];
        m_Keys[at] = record;
    } else if (m_Keys.Insert(record) < 0) {
        delete record;
    }
}

void RWEntitySource::ClearKey(uint position)
{
    if (position >= m_Keys.Count())
        return;
    delete m_Keys.RemoveAtSwap(position);
}

void RWEntitySource::ClearKey(CStr name)
{
    const uint at = KeyIndex(name);
    if (at != NONE)
        ClearKey(at);
}

const EntityDef::Key& RWEntitySource::GetKeyDef(uint position) const
{
    if (position >= m_Keys.Count())
        return kNoKey;
    const int index = m_Keys[position]->defKeyIndex;
    if (index < 0 || !m_pDef)
        return kUndeclaredKey;
    return m_pDef->GetKey(static_cast<uint>(index));
}

CStr RWEntitySource::GetKeyName(uint position) const
{
    if (position < m_Keys.Count() && m_Keys[position]->defKeyIndex < 0)
        return CStr(m_Keys[position]->name.cstr());
    return CStr(GetKeyDef(position).name);
}

VType RWEntitySource::GetKeyType(uint position) const
{
    return GetKeyDef(position).type;
}

CStr RWEntitySource::GetString(uint position) const
{
    if (position >= m_Keys.Count() || GetKeyType(position) != VT_STRING)
        return CStr("");
    return CStr(m_Keys[position]->s.cstr());
}

int RWEntitySource::GetInt(uint position) const
{
    return position < m_Keys.Count() && GetKeyType(position) == VT_INT ? m_Keys[position]->i : 0;
}

float RWEntitySource::GetFloat(uint position) const
{
    return position < m_Keys.Count() && GetKeyType(position) == VT_FLOAT ? m_Keys[position]->f : 0.0f;
}

const Vector3& RWEntitySource::GetVector(uint position) const
{
    return position < m_Keys.Count() && GetKeyType(position) == VT_VECTOR ? m_Keys[position]->v : kZero;
}

uint RWEntitySource::KeyIndex(uint defKeyIndex) const
{
    for (uint i = 0; i < m_Keys.Count(); ++i)
        if (m_Keys[i]->defKeyIndex >= 0 && static_cast<uint>(m_Keys[i]->defKeyIndex) == defKeyIndex)
            return i;
    return NONE;
}

uint RWEntitySource::KeyIndex(CStr name) const
{
    for (uint i = 0; i < m_Keys.Count(); ++i)
        if (GetKeyName(i) == name)
            return i;
    return NONE;
}

void RWEntitySource::Copy(const EntitySource* other)
{
    if (!other || other == this)
        return;
    ClearKeys();
    for (uint i = 0; i < other->GetNumKeys(); ++i) {
        const CStr name = other->GetKeyName(i);
        const uint index = m_pDef ? m_pDef->GetKeyIndex(name) : NONE;
        auto* record = new KeyRecord;
        if (!record)
            continue;
        if (index != NONE) {
            record->defKeyIndex = static_cast<int>(index);
            switch (m_pDef->GetKeyType(index)) {
            case VT_INT: record->i = other->GetInt(i); break;
            case VT_FLOAT: record->f = other->GetFloat(i); break;
            case VT_VECTOR: record->v = other->GetVector(i); break;
            default: record->s = other->GetString(i); break;
            }
        } else {
            record->defKeyIndex = -1;
            record->s = other->GetString(i);
            record->name = CStr(name.cstr() ? name.cstr() : "");
        }
        if (m_Keys.Insert(record) < 0)
            delete record;
    }
}

uint RWEntitySource::GetLayerID() const
{
    if (m_iLayer)
        return m_iLayer;
    // The template answers for its own chain.
    return m_pTemplate ? m_pTemplate->GetLayerID() : 0;
}

namespace {

// The XML nodes and attributes that editable sources and entity data keep
// beside their keys live in an element of their own, made on first use.
TiXmlNode* FirstChildOf(TiXmlElement* element, const char* name)
{
    if (!element)
        return nullptr;
    return name ? element->FirstChild(name) : element->FirstChild();
}

TiXmlNode* AddCloneTo(TiXmlElement*& element, const char* tag, const TiXmlNode& node)
{
    if (!element && !(element = new TiXmlElement(tag)))
        return nullptr;
    TiXmlNode* clone = node.Clone();
    return clone ? element->LinkEndChild(clone) : nullptr;
}

void AddAttributeTo(TiXmlElement*& element, const char* tag, const TiXmlAttribute& attribute)
{
    if (!element && !(element = new TiXmlElement(tag)))
        return;
    element->SetAttribute(attribute);
}

} // namespace

TiXmlNode* RWEntitySource::FirstXMLNode(const char* name) const
{
    return FirstChildOf(m_pElement, name);
}

TiXmlNode* RWEntitySource::AddXMLNode(const TiXmlNode& node)
{
    return AddCloneTo(m_pElement, "ent", node);
}

TiXmlAttribute* RWEntitySource::FirstXMLAttribute() const
{
    return m_pElement ? m_pElement->FirstAttribute() : nullptr;
}

void RWEntitySource::AddXMLAttribute(const TiXmlAttribute& attribute)
{
    AddAttributeTo(m_pElement, "ent", attribute);
}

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

void EntityData::EnterName(EntitySource* source)
{
    const CStr name = source->GetName();
    if (name.IsEmpty())
        return;
    if (!m_Names.Insert(name.cstr(), source) && FindByName(name) != source)
        LogSeamF(4, "Duplicate entity of type '%s' name '%s'", source->GetClass().cstr() ? source->GetClass().cstr() : "",
                 name.cstr());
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
    EnterName(source);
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
    if (m_Sources.Insert(source) < 0) {
        delete source;
        return nullptr;
    }
    EnterName(source);
    source->m_pTemplate = tmpl;
    source->m_iID = id;
    const uint at = LowerBound(m_ByID, id);
    if (at == m_ByID.Count() || m_ByID[at]->GetID() != id) {
        if (m_ByID.Insert(source) >= 0) {
            // Move it from the end to its place.
            for (uint i = m_ByID.Count() - 1; i > at; --i)
                m_ByID[i] = m_ByID[i - 1];
            m_ByID[at] = source;
        }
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
