// Which object a test sees, told by the serial the object carries (see
// HandleSerial) rather than by its address: an object made later in the
// memory of one that went has a serial of its own. 0 for none.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "core/qlr_item.h"

namespace identity {

// Entities, worlds, widgets, classes and the template store carry their
// own; objects that scripts hold by handle (visual objects and the
// resources built on them, decals) carry their handle's; the sides that own
// units carry their owner serial.
template <class T>
requires requires(const T* object)
{
    object->GetSerial();
} || requires(const T* object)
{
    object->GetHandleSerial();
} || requires(const T* object)
{
    object->GetOwnerSerial();
}
unsigned SerialOf(const T* object)
{
    if (!object)
        return 0u;
    if constexpr (requires { object->GetSerial(); })
        return object->GetSerial();
    else if constexpr (requires { object->GetHandleSerial(); })
        return object->GetHandleSerial();
    else
        return object->GetOwnerSerial();
}

// The serials of a list's objects, in the list's order.
template <class List> std::vector<unsigned> SerialsOf(const List& objects)
{
    std::vector<unsigned> serials;
    for (const auto* object : objects)
        serials.push_back(SerialOf(object));
    return serials;
}

template <class T> std::vector<unsigned> SerialsOf(std::initializer_list<T*> objects)
{
    return SerialsOf<std::initializer_list<T*>>(objects);
}

// Whether two handles reach one item (the engine's named objects that carry
// no serial, such as its modules): a name written through the one is read
// through the other. The old name is put back.
inline bool IsSameItem(qlr::Item* written, const qlr::Item* read)
{
    if (!written || !read)
        return false;
    const char* name = written->GetName().cstr();
    const std::string kept = name ? name : "";
    const char* const probe = "the item the test marked";
    written->SetName(probe);
    const char* seen = read->GetName().cstr();
    const bool same = seen && std::string(seen) == probe;
    written->SetName(kept.c_str());
    return same;
}

} // namespace identity
