#include "script/qlr_instance.h"

#include "script/qlr_scriptclass.h"

namespace qlr {

Instance::Instance() : m_pClass(nullptr), m_iSizeof(0)
{
    m_Link.threads = nullptr;
}

Instance::Instance(const Class* cls) : m_pClass(const_cast<Class*>(cls)), m_iSizeof(cls ? cls->GetNativeSize() : 0)
{
    m_Link.threads = nullptr;
}

Instance::Instance(const Instance& other)
    : m_pClass(other.m_pClass), m_iSizeof(other.m_iSizeof), m_Link(other.m_Link)
{
}

Instance& Instance::operator=(const Instance& other)
{
    m_pClass = other.m_pClass;
    m_iSizeof = other.m_iSizeof;
    m_Link = other.m_Link;
    return *this;
}

Instance::~Instance() = default;

int Instance::AddInstanceRef()
{
    return 0;
}

int Instance::ReleaseInstance()
{
    return 0;
}

void Instance::Delete()
{
    if (m_pClass)
        m_pClass->Delete(this);
}

void Instance::Init(const Class* cls)
{
    m_pClass = const_cast<Class*>(cls);
    m_iSizeof = cls ? cls->GetNativeSize() : 0;
    m_Link.threads = nullptr;
}

IVariable* Instance::GetIVariable(const char* name)
{
    if (!m_pClass)
        return nullptr;
    const Variable* member = m_pClass->GetVariable(name);
    if (!member || member->memberIndex < 0)
        return nullptr;
    return GetIVariable(static_cast<uint>(member->memberIndex));
}

bool Instance::InstanceOf(const Class* cls) const
{
    for (const Class* c = m_pClass; c; c = c->GetSuper()) {
        if (c == cls)
            return true;
    }
    return false;
}

} // namespace qlr
