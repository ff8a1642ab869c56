// What the document parser and the element table share, as they must agree
// on every byte: the classes of a byte in XML text, looked up (names and
// white space are scanned a byte at a time over the whole text), and the
// line ends of a file's text.
#pragma once
#include <array>
#include <cstddef>

#include "qlr_api.h"

namespace qlr::xmlbytes {

enum : uchar { kWhiteSpace = 1, kNameStart = 2, kNameChar = 4 };

inline constexpr auto kByteClasses = [] {
    std::array<uchar, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool space = (c >= 9 && c <= 13) || c == ' ';
        const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x7F;
        const bool name = start || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
        classes[static_cast<size_t>(c)] =
            static_cast<uchar>((space ? kWhiteSpace : 0) | (start ? kNameStart : 0) | (name ? kNameChar : 0));
    }
    return classes;
}();

inline bool IsWhiteSpace(char c)
{
    return kByteClasses[static_cast<uchar>(c)] & kWhiteSpace;
}

inline bool IsNameStart(uchar c)
{
    return kByteClasses[c] & kNameStart;
}

inline bool IsNameChar(uchar c)
{
    return kByteClasses[c] & kNameChar;
}

// The end of the name that starts at p; null when none starts there.
inline const char* NameEnd(const char* p)
{
    if (!p || !IsNameStart(static_cast<uchar>(*p)))
        return nullptr;
    while (*p && IsNameChar(static_cast<uchar>(*p)))
        ++p;
    return p;
}

// Line ends of a file's text become LF: CR LF and a lone CR alike; the text
// (size bytes, zero-terminated after them) ends at its first zero byte. What
// a document does to a file before it parses it.
void NormaliseLineEnds(char* text, uint size);

} // namespace qlr::xmlbytes
