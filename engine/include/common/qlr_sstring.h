// A fixed text of at most N - 1 characters kept in place with its
// terminator; characters past the room are dropped.
#pragma once
#include <cstring>

#include "qlr_api.h"

namespace qlr {

template <uint N> class SString {
    static_assert(N > 0, "room for the terminator");

public:
    static constexpr uint ROOM = N - 1;

    SString() = default;
    explicit SString(const char* text) { Set(text); }

    // The first ROOM characters of text (null empties).
    void Set(const char* text)
    {
        m_iLength = 0;
        if (text) {
            while (m_iLength < ROOM && text[m_iLength])
                ++m_iLength;
            std::memcpy(m_Text, text, m_iLength);
        }
        m_Text[m_iLength] = 0;
    }
    // False, with nothing kept, once the text is full.
    bool Append(char c)
    {
        if (m_iLength >= ROOM)
            return false;
        m_Text[m_iLength++] = c;
        m_Text[m_iLength] = 0;
        return true;
    }
    void Empty()
    {
        m_iLength = 0;
        m_Text[0] = 0;
    }
    const char* cstr() const { return m_Text; }
    uint Length() const { return m_iLength; }
    bool IsEmpty() const { return m_iLength == 0; }
    bool operator==(const char* text) const { return text && std::strcmp(m_Text, text) == 0; }
    bool operator!=(const char* text) const { return !(*this == text); }

private:
    char m_Text[N] = {};
    uint m_iLength = 0;
};

} // namespace qlr
