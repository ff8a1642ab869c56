// The texts of material sources (names, descriptions, values as written in
// a material file): a text of fewer than N characters lives inside the
// object, a longer one in a block of the memory manager. Most of a file's
// texts are short, so most sources and variables hold theirs without an
// allocation of their own.
#pragma once
#include <cstring>

#include "common/qlr_memory.h"
#include "common/qlr_strings.h"

namespace qlr {

template <uint N> class MaterialSourceText {
    static_assert(N >= sizeof(char*), "room for the pointer of a long text");

public:
    MaterialSourceText() { m_Inline[0] = 0; }
    MaterialSourceText(CStr text) : MaterialSourceText() { Assign(text.cstr(), text.Length()); }
    MaterialSourceText(const MaterialSourceText& other) : MaterialSourceText() { *this = other; }
    ~MaterialSourceText() { FreeHeap(); }

    // Copies; the text stays as it was when memory refuses a long one (a
    // new text is empty).
    MaterialSourceText& operator=(const MaterialSourceText& other)
    {
        if (this != &other)
            Assign(other.cstr(), other.m_iLength);
        return *this;
    }
    MaterialSourceText& operator=(const char* text)
    {
        Assign(text, text ? static_cast<uint>(std::strlen(text)) : 0);
        return *this;
    }
    MaterialSourceText& operator=(CStr text) { return *this = text.cstr(); }

    // The first length characters of text; false, the text unchanged, when
    // memory refuses the room.
    bool Assign(const char* text, uint length)
    {
        if (!text)
            length = 0;
        char* to = m_iCapacity ? m_pHeap : m_Inline;
        const uint room = m_iCapacity ? m_iCapacity : N;
        if (length >= room) {
            auto* heap = static_cast<char*>(MemoryManager::Alloc(length + 1));
            if (!heap)
                return false;
            // text may lie in the old room: copy before giving it back.
            std::memcpy(heap, text, length);
            FreeHeap();
            m_pHeap = heap;
            m_iCapacity = length + 1;
            to = heap;
        } else if (length) {
            std::memmove(to, text, length);
        }
        to[length] = 0;
        m_iLength = length;
        return true;
    }
    void Empty()
    {
        (m_iCapacity ? m_pHeap : m_Inline)[0] = 0;
        m_iLength = 0;
    }

    const char* cstr() const { return m_iCapacity ? m_pHeap : m_Inline; }
    uint Length() const { return m_iLength; }
    bool IsEmpty() const { return m_iLength == 0; }
    // Whether the text took a block of its own.
    bool IsOnHeap() const { return m_iCapacity != 0; }

private:
    void FreeHeap()
    {
        if (m_iCapacity) {
            MemoryManager::Free(m_pHeap);
            m_iCapacity = 0;
            m_Inline[0] = 0;
        }
    }

    uint m_iLength = 0;
    uint m_iCapacity = 0; // 0: the text is inline
    union {
        char m_Inline[N];
        char* m_pHeap;
    };
};

// Whether two texts are equal (case-sensitive; null equals only null).
// Material names are compared many times against few candidates: the
// first characters decide most comparisons without a call.
inline bool MaterialTextEquals(const char* a, const char* b)
{
    if (a == b)
        return true;
    return a && b && a[0] == b[0] && std::strcmp(a, b) == 0;
}

} // namespace qlr
