#include "world/qlr_entitydef.h"

#include "common/qlr_staticbuffer.h"

namespace qlr {

const char* EntityDef::Intern(const char* text)
{
    if (!text || !g_pStatic)
        return text;
    const char* pooled = g_pStatic->AddString(text);
    return pooled ? pooled : text;
}

EntityDef::EntityDef(CStr cls, const EntityDef* parent, bool superDef)
    : m_Class(Intern(cls.cstr())), m_pParent(parent), m_bSuperDef(superDef)
{
}

uint EntityDef::AddKey(const Key& key)
{
    Key copy = key;
    copy.name = Intern(key.name);
    copy.defaultValue = Intern(key.defaultValue);
    copy.gui = Intern(key.gui);
    copy.params = Intern(key.params);
    const int index = m_Keys.Insert(copy);
    QLR_ASSERT(index >= 0);
    if (copy.name)
        m_KeyMap.Insert(copy.name, static_cast<uint>(index));
    return static_cast<uint>(index);
}

uint EntityDef::AddMethod(const MethodDef& method)
{
    MethodDef copy{Intern(method.name), Intern(method.params), 0, method.element};
    const int index = m_Methods.Insert(copy);
    QLR_ASSERT(index >= 0);
    return static_cast<uint>(index);
}

uint EntityDef::GetKeyIndex(CStr name) const
{
    uint index;
    return !name.IsNull() && m_KeyMap.Find(name.cstr(), index) ? index : NONE;
}

bool EntityDef::IsInheritedFrom(const char* cls) const
{
    for (const EntityDef* d = this; d; d = d->m_pParent)
        if (CStr(d->m_Class) == CStr(cls))
            return true;
    return false;
}

bool EntityDef::IsInheritedFrom(const EntityDef* def) const
{
    for (const EntityDef* d = this; d; d = d->m_pParent)
        if (d == def)
            return true;
    return false;
}

} // namespace qlr
