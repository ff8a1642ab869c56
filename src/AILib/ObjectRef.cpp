#include "AILib/ObjectRef.h"

#include <utility>

#include "AILib/Object.h"

ObjectRef::ObjectRef(Object* object) : m_object(object)
{
    if (m_object)
        m_object->AddReference();
}

ObjectRef& ObjectRef::operator=(const ObjectRef& other)
{
    if (this != &other) {
        ObjectRef copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ObjectRef& ObjectRef::operator=(ObjectRef&& other) noexcept
{
    if (this != &other) {
        Reset();
        m_object = other.m_object;
        other.m_object = nullptr;
    }
    return *this;
}

void ObjectRef::Reset()
{
    Object* object = m_object;
    m_object = nullptr;
    if (object)
        object->ReleaseReference();
}
