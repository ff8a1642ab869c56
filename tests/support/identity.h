// Which object a test sees, told by the serial the object carries (see
// HandleSerial) rather than by its address: an object made later in the
// memory of one that went has a serial of its own. 0 for none. Objects
// without a serial are told by a value written through one handle and read
// through the other.
#pragma once

#include <initializer_list>
#include <string>
#include <type_traits>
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

// Whether found is the object expected, for objects that carry no serial:
// the complement of what found holds in a plain member, written into the
// expected one's, is read in found. The member is put back after.
template <class Found, class Expected, class Owner, class Member>
bool IsSameByMember(const Found* found, Expected* expected, Member Owner::*member)
{
    if (!found || !expected)
        return false;
    const Owner* seenIn = found;
    Owner* writtenIn = expected;
    const Member kept = writtenIn->*member;
    writtenIn->*member = static_cast<Member>(~(seenIn->*member));
    const bool seen = seenIn->*member == writtenIn->*member;
    writtenIn->*member = kept;
    return seen;
}

// The same through a getter and a setter of an integral value.
template <class Found, class Expected, class Get, class Set>
bool IsSameBySetting(const Found* found, Expected* expected, Get get, Set set)
{
    if (!found || !expected)
        return false;
    const auto kept = (expected->*get)();
    (expected->*set)(~(found->*get)());
    const bool seen = (found->*get)() == (expected->*get)();
    (expected->*set)(kept);
    return seen;
}

// Whether a user-data slot reaches the block itself rather than a copy of
// it (a draw item's record of plain values): a byte flipped in the block is
// read through the slot. The byte is flipped back.
template <class Block>
requires std::is_trivially_copyable_v<Block>
bool HoldsBlock(const void* slot, const Block& block)
{
    if (!slot)
        return false;
    auto* written = const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(&block));
    const auto* read = static_cast<const unsigned char*>(slot);
    written[0] = static_cast<unsigned char>(written[0] ^ 0x5Au);
    const bool seen = read[0] == written[0];
    written[0] = static_cast<unsigned char>(written[0] ^ 0x5Au);
    return seen;
}

// The same for objects that keep a camera mask behind a getter and a
// setter (the instances of visual objects).
template <class T>
requires requires(T* object)
{
    object->SetCameraMask(object->GetCameraMask());
}
bool IsSameByCameraMask(const T* found, T* expected)
{
    if (!found || !expected)
        return false;
    const auto kept = expected->GetCameraMask();
    expected->SetCameraMask(~found->GetCameraMask());
    const bool seen = found->GetCameraMask() == expected->GetCameraMask();
    expected->SetCameraMask(kept);
    return seen;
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
