#include "resources/qlr_basesource.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

#include "common/qlr_memoryallocator.h"

namespace qlr {

using String = BaseString<CStrTraits>;

// ---------------------------------------------------------------------------
// BaseClass

bool BaseClass::IsVariableUsed(uint, const BaseSource*) const
{
    return true;
}

uint BaseClass::AddVariableDef(const BaseVariableDef& def)
{
    BaseVariableDef copy;
    def.CopyStatic(copy);
    copy.m_iIndex = m_Defs.Count();
    const int index = m_Defs.Insert(copy);
    QLR_ASSERT(index >= 0);
    if (copy.m_Name)
        m_Names.Insert(copy.m_Name, index);
    return static_cast<uint>(index);
}

void BaseClass::SetVariableEnums(uint index, const ParmEnum* const* enums)
{
    if (index < m_Defs.Count())
        m_Defs[index].m_pEnums = enums;
}

const BaseVariableDef* BaseClass::GetVariableDef(const char* name) const
{
    const int index = GetVariableIndex(name);
    return index >= 0 ? &m_Defs[static_cast<uint>(index)] : nullptr;
}

int BaseClass::GetVariableIndex(const char* name) const
{
    int index;
    return name && m_Names.Find(name, index) ? index : -1;
}

// ---------------------------------------------------------------------------
// BaseSource

namespace {

// Bytes of value storage a property of that type gets; 0 for none.
uint StorageSize(DataVarType type)
{
    if (type & DVT_ARRAY)
        return 0;
    switch (type) {
    case DVT_FLOAT:
    case DVT_INT:
        return 4;
    case DVT_VECTOR2:
        return sizeof(Vector2);
    case DVT_VECTOR:
        return sizeof(Vector4);
    case DVT_COLOR:
        return sizeof(FColor);
    case DVT_BOOL:
        return 1;
    case DVT_STRING:
        return sizeof(String);
    default:
        return 0;
    }
}

template <class T> const T& Read(const void* slot)
{
    return *static_cast<const T*>(slot);
}

} // namespace

BaseSource::BaseSource(const BaseClass* cls) : m_pClass(cls)
{
    MakeSlots();
}

BaseSource::BaseSource(const BaseClass* cls, const char* name) : m_pClass(cls)
{
    MakeSlots();
    SetName(name);
}

BaseSource::~BaseSource()
{
    FreeVariables();
}

void BaseSource::MakeSlots()
{
    m_iCount = m_pClass ? m_pClass->GetNumVariables() : 0;
    m_pValues = nullptr;
    if (m_iCount) {
        m_pValues = static_cast<void**>(MemoryManager::Alloc(m_iCount * static_cast<uint>(sizeof(void*))));
        if (m_pValues)
            std::memset(m_pValues, 0, m_iCount * sizeof(void*));
        else
            m_iCount = 0;
    }
}

void* BaseSource::AllocVariable(uint index)
{
    if (index >= m_iCount)
        return nullptr;
    if (m_pValues[index])
        return m_pValues[index];
    const DataVarType type = m_pClass->GetVariableType(index);
    const uint size = StorageSize(type);
    if (!size)
        return nullptr;
    void* storage = g_pSmallBlockAllocator->Alloc(size);
    if (!storage)
        return nullptr;
    if (type == DVT_STRING)
        ::new (storage) String();
    else
        std::memset(storage, 0, size);
    m_pValues[index] = storage;
    return storage;
}

void BaseSource::DeleteVariable(uint index)
{
    if (index >= m_iCount || !m_pValues[index])
        return;
    const DataVarType type = m_pClass->GetVariableType(index);
    void* storage = m_pValues[index];
    if (!(type & DVT_ARRAY) && type >= DVT_FLOAT && type <= 14 && type != DVT_TEXTURE && type != DVT_FLAGS) {
        if (type == DVT_STRING)
            static_cast<String*>(storage)->~String();
        g_pSmallBlockAllocator->Free(storage);
    }
    m_pValues[index] = nullptr;
}

void BaseSource::FreeVariables()
{
    for (uint i = 0; i < m_iCount; ++i)
        DeleteVariable(i);
    MemoryManager::Free(m_pValues);
    m_pValues = nullptr;
    m_iCount = 0;
}

namespace {

// Whether a plain decimal number ([sign] digits [. digits] [e [sign]
// digits], a digit at least before the exponent) starts at p and ends at
// the text's end or at white space.
bool IsPlainNumber(const char* p)
{
    if (*p == '+' || *p == '-')
        ++p;
    bool digits = false;
    while (*p >= '0' && *p <= '9')
        ++p, digits = true;
    if (*p == '.')
        for (++p; *p >= '0' && *p <= '9'; ++p)
            digits = true;
    if (!digits)
        return false;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (!(*p >= '0' && *p <= '9'))
            return false;
        while (*p >= '0' && *p <= '9')
            ++p;
    }
    return *p == 0 || std::isspace(static_cast<unsigned char>(*p));
}

// Up to n numbers of the text into out, as sscanf with "%f %f ..." reads
// them: each after any white space, until one is not there; the others
// keep their values. A plain decimal number is read by std::from_chars
// (both round correctly); any other form goes to sscanf itself.
void ReadFloats(const char* t, float* out, int n)
{
    for (int i = 0; i < n; ++i) {
        while (std::isspace(static_cast<unsigned char>(*t)))
            ++t;
        if (IsPlainNumber(t)) {
            const char* from = *t == '+' ? t + 1 : t; // from_chars takes no plus sign
            const char* end = from + std::strcspn(from, " \t\n\v\f\r");
            float value;
            const std::from_chars_result r = std::from_chars(from, end, value);
            if (r.ec == std::errc() && r.ptr == end) {
                out[i] = value;
                t = end;
                continue;
            }
        }
        int used = 0;
        if (std::sscanf(t, "%f%n", &out[i], &used) != 1)
            return;
        t += used;
    }
}

} // namespace

bool BaseSource::SetVariable(uint index, CStr text)
{
    void* storage = AllocVariable(index);
    if (!storage)
        return false;
    const BaseVariableDef& def = m_pClass->GetVariableDef(index);
    const char* t = text.cstr();
    switch (def.m_Type) {
    case DVT_FLOAT: {
        float value;
        if (!def.FindEnumScalar(t, value))
            value = text.ToFloat(0.0f);
        *static_cast<float*>(storage) = value;
        return true;
    }
    case DVT_VECTOR2: {
        // Components the text does not give read 0.
        auto* v = static_cast<Vector2*>(storage);
        *v = Vector2(0.0f, 0.0f);
        if (t) {
            float xy[2] = {0.0f, 0.0f};
            ReadFloats(t, xy, 2);
            *v = Vector2(xy[0], xy[1]);
        }
        return true;
    }
    case DVT_VECTOR:
    case DVT_COLOR: {
        auto* v = static_cast<float*>(storage);
        std::memset(v, 0, 4 * sizeof(float));
        if (t)
            ReadFloats(t, v, 4);
        return true;
    }
    case DVT_INT: {
        int value;
        if (!def.FindEnumInteger(t, value))
            value = text.ToInt(0);
        *static_cast<int*>(storage) = value;
        return true;
    }
    case DVT_BOOL:
        *static_cast<bool*>(storage) = t && text.cmpi(CStr("true")) == 0;
        return true;
    case DVT_STRING:
        *static_cast<String*>(storage) = CStr(t ? t : "");
        return true;
    default:
        return false;
    }
}

void* BaseSource::Find(const char* name) const
{
    if (!m_pClass)
        return nullptr;
    const int index = m_pClass->GetVariableIndex(name);
    return index >= 0 ? GetSlot(static_cast<uint>(index)) : nullptr;
}

// The four getters of one kind: by index or name, with or without a default
// (passed as DefType).
#define QLR_SOURCE_GETTERS(Name, Type, DefType, Stored, Convert)                                                    \
    Type BaseSource::Get##Name(uint index) const                                                                    \
    {                                                                                                               \
        const void* slot = GetSlot(index);                                                                          \
        return slot ? Convert(Read<Stored>(slot)) : Type();                                                         \
    }                                                                                                               \
    Type BaseSource::Get##Name##Def(uint index, DefType def) const                                                  \
    {                                                                                                               \
        const void* slot = GetSlot(index);                                                                          \
        return slot ? Convert(Read<Stored>(slot)) : def;                                                            \
    }                                                                                                               \
    Type BaseSource::Get##Name(const char* name) const                                                              \
    {                                                                                                               \
        const void* slot = Find(name);                                                                              \
        return slot ? Convert(Read<Stored>(slot)) : Type();                                                         \
    }                                                                                                               \
    Type BaseSource::Get##Name##Def(const char* name, DefType def) const                                            \
    {                                                                                                               \
        const void* slot = Find(name);                                                                              \
        return slot ? Convert(Read<Stored>(slot)) : def;                                                            \
    }

namespace {
template <class T> T Same(const T& v)
{
    return v;
}
CStr StringText(const String& s)
{
    return CStr(s.cstr());
}
} // namespace

QLR_SOURCE_GETTERS(Scalar, float, float, float, Same)
QLR_SOURCE_GETTERS(Integer, int, int, int, Same)
QLR_SOURCE_GETTERS(Boolean, bool, bool, bool, Same)
QLR_SOURCE_GETTERS(String, CStr, CStr, String, StringText)
QLR_SOURCE_GETTERS(Vector, Vector4, const Vector4&, Vector4, Same)
QLR_SOURCE_GETTERS(Vector2, Vector2, const Vector2&, Vector2, Same)
QLR_SOURCE_GETTERS(Color, FColor, const FColor&, FColor, Same)

#undef QLR_SOURCE_GETTERS

BaseSource* BaseSource::GetObjectA(uint index) const
{
    const void* slot = GetSlot(index);
    return slot ? Read<BaseSource*>(slot) : nullptr;
}
BaseSource* BaseSource::GetObjectDef(uint index, BaseSource* def) const
{
    const void* slot = GetSlot(index);
    return slot ? Read<BaseSource*>(slot) : def;
}
BaseSource* BaseSource::GetObjectA(const char* name) const
{
    const void* slot = Find(name);
    return slot ? Read<BaseSource*>(slot) : nullptr;
}
BaseSource* BaseSource::GetObjectDef(const char* name, BaseSource* def) const
{
    const void* slot = Find(name);
    return slot ? Read<BaseSource*>(slot) : def;
}

#define QLR_SOURCE_ARRAY_GETTERS(Name, Record)                                                                      \
    Array<Record>* BaseSource::Get##Name##Array(uint index) const                                                   \
    {                                                                                                               \
        return static_cast<Array<Record>*>(GetSlot(index));                                                         \
    }                                                                                                               \
    Array<Record>* BaseSource::Get##Name##Array(const char* name) const                                             \
    {                                                                                                               \
        return static_cast<Array<Record>*>(Find(name));                                                             \
    }

QLR_SOURCE_ARRAY_GETTERS(Scalar, BaseVariableScalar)
QLR_SOURCE_ARRAY_GETTERS(Integer, BaseVariableInteger)
QLR_SOURCE_ARRAY_GETTERS(Boolean, BaseVariableBoolean)
QLR_SOURCE_ARRAY_GETTERS(Vector, BaseVariableVector)
QLR_SOURCE_ARRAY_GETTERS(Vector2, BaseVariableVector2)
QLR_SOURCE_ARRAY_GETTERS(Color, BaseVariableColor)
QLR_SOURCE_ARRAY_GETTERS(String, BaseVariableString)
QLR_SOURCE_ARRAY_GETTERS(Object, BaseVariableObject)

#undef QLR_SOURCE_ARRAY_GETTERS

void BaseSource::CopyData(BaseSource* target) const
{
    if (!target || target == this)
        return;
    target->SetName(GetName().cstr());
    target->FreeVariables();
    target->m_pClass = m_pClass;
    target->MakeSlots();
    for (uint i = 0; i < m_iCount && i < target->m_iCount; ++i) {
        if (!m_pValues[i])
            continue;
        const DataVarType type = m_pClass->GetVariableType(i);
        uint bytes = 0;
        switch (type) {
        case DVT_FLOAT:
        case DVT_INT:
            bytes = 4;
            break;
        case DVT_VECTOR2:
            bytes = 8;
            break;
        case DVT_VECTOR:
        case DVT_COLOR:
            bytes = 16;
            break;
        case DVT_BOOL:
            bytes = 1;
            break;
        case DVT_STRING: {
            if (void* to = target->AllocVariable(i))
                *static_cast<String*>(to) = *static_cast<const String*>(m_pValues[i]);
            continue;
        }
        default:
            continue;
        }
        if (void* to = target->AllocVariable(i))
            std::memcpy(to, m_pValues[i], bytes);
    }
}

// ---------------------------------------------------------------------------
// BaseSourceCollection

BaseSourceCollection::~BaseSourceCollection()
{
    for (uint i = m_Sources.Count(); i-- > 0;)
        delete m_Sources[i];
    m_Sources.Clear();
    m_Names.Clear();
}

bool BaseSourceCollection::AddSource(BaseSource* source)
{
    if (!source)
        return false;
    const char* name = source->GetName().cstr();
    BaseSource* held;
    if (m_Names.Find(name, held))
        return false;
    m_Sources.Insert(source);
    m_Names.Insert(name, source);
    ChangeSource(source);
    return true;
}

bool BaseSourceCollection::RemoveSource(BaseSource* source)
{
    if (!source)
        return false;
    const char* name = source->GetName().cstr();
    BaseSource* held;
    // A name held by another source stays with that source.
    if (!m_Names.Find(name, held) || held != source)
        return false;
    m_Names.Remove(name);
    ChangeSource(source);
    return m_Sources.Remove(source);
}

bool BaseSourceCollection::DestroySource(BaseSource* source)
{
    const bool removed = RemoveSource(source);
    delete source;
    return removed;
}

bool BaseSourceCollection::RenameSource(BaseSource* source, const char* name)
{
    BaseSource* held;
    if (!source || m_Names.Find(name, held))
        return false;
    RemoveSource(source);
    source->SetName(name);
    AddSource(source);
    return true;
}

BaseSource* BaseSourceCollection::FindSource(const char* name) const
{
    BaseSource* held = nullptr;
    return m_Names.Find(name, held) ? held : nullptr;
}

} // namespace qlr
