// Which render buffer, texture or grass material set a test sees, told by a mark
// made through one handle and read through another (and then undone). A
// buffer that is kept across a call keeps a mark made before it; one built
// anew does not.
#pragma once
#include "render/qlr_texture.h"

namespace marks {

constexpr unsigned kFlip = 0xA5u;

// The first byte of the buffer; -1 when it cannot be read.
template <class Buffer>
int FirstByte(Buffer* buffer)
{
    if (!buffer)
        return -1;
    const auto* data = static_cast<const unsigned char*>(buffer->Lock(0, 1, 0));
    if (!data)
        return -1;
    const int value = *data;
    buffer->Unlock();
    return value;
}

// Flips the first byte (a second flip puts it back); false when the buffer
// cannot be written.
template <class Buffer>
bool Flip(Buffer* buffer)
{
    if (!buffer)
        return false;
    auto* data = static_cast<unsigned char*>(buffer->Lock(0, 1, 0));
    if (!data)
        return false;
    *data = static_cast<unsigned char>(*data ^ kFlip);
    buffer->Unlock();
    return true;
}

// Whether the two handles name one buffer.
template <class A, class B>
bool SameBuffer(A* a, B* b)
{
    const int before = FirstByte(b);
    if (before < 0 || !Flip(a))
        return false;
    const int after = FirstByte(b);
    Flip(a);
    return after == static_cast<int>(static_cast<unsigned>(before) ^ kFlip);
}

// Whether the two handles name one material set: a change to one's use
// count shows in the other's.
template <class Set>
bool SameSet(Set* a, Set* b)
{
    if (!a || !b)
        return false;
    a->refs += 1000;
    const int seen = b->refs;
    a->refs -= 1000;
    return seen == a->refs + 1000;
}

// The first byte of a texture's top level; -1 when it cannot be locked.
inline int FirstTexelByte(qlr::Texture* texture)
{
    qlr::LockedRect locked{};
    if (!texture || !texture->Lock(0, nullptr, locked, nullptr, true))
        return -1;
    const int value = *static_cast<const unsigned char*>(locked.pBits);
    texture->Unlock(0);
    return value;
}

// Flips the first byte of a texture's top level (a second flip puts it
// back): a mark made through one handle and read through another, or made
// before a call that keeps the texture and seen after it.
inline bool FlipFirstTexel(qlr::Texture* texture)
{
    qlr::LockedRect locked{};
    if (!texture || !texture->Lock(0, nullptr, locked, nullptr, false))
        return false;
    auto* first = static_cast<unsigned char*>(locked.pBits);
    *first = static_cast<unsigned char>(*first ^ kFlip);
    texture->Unlock(0);
    return true;
}

// Whether the two handles name one texture.
inline bool SameTexture(qlr::Texture* a, qlr::Texture* b)
{
    const int before = FirstTexelByte(b);
    if (before < 0 || !FlipFirstTexel(a))
        return false;
    const int after = FirstTexelByte(b);
    FlipFirstTexel(a);
    return after == (before ^ static_cast<int>(kFlip));
}

} // namespace marks
