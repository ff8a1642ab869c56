#include "world/qlr_entitysource.h"

#include <cstdlib>
#include <cstring>

#include "core/qlr_logseam.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_xml.h"
#include "qlr_entityxml.h"

namespace qlr {

using namespace entityxml;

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

bool RTEntitySource::SetKeys(uint count, const RTValue* values, uint payloadSize)
{
    ClearKeys();
    if (count == 0)
        return true;
    const size_t bytes = sizeof(Pair) * size_t(count) + payloadSize;
    auto* block = static_cast<Pair*>(MemoryManager::Alloc(static_cast<uint>(bytes)));
    if (!block)
        return false;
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
    return true;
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
    default: {
        const char* value = text ? text : "";
        if (!record->s.Assign(value, static_cast<uint>(std::strlen(value)))) {
            delete record;
            return nullptr;
        }
        break;
    }
    }
    return record;
}

void RWEntitySource::ClearKeys()
{
    for (KeyRecord* record : m_Keys)
        delete record;
    m_Keys.Clear();
}

bool RWEntitySource::SetKeys(uint count, const char* const* pairs)
{
    ClearKeys();
    if (!m_pDef)
        return true;
    for (uint i = 0; i < count; ++i) {
        const uint index = m_pDef->GetKeyIndex(CStr(pairs[2 * i]));
        if (index == NONE)
            continue;
        KeyRecord* record = MakeRecord(index, pairs[2 * i + 1], false);
        if (!record || m_Keys.Insert(record) < 0) {
            delete record;
            ClearKeys();
            return false;
        }
    }
    return true;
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

} // namespace qlr
