// Whether two texts (neither null) are equal, compared in line: for short
// words, most of which differ in their first letter, where a call would
// cost more than the compare.
#pragma once

namespace qlr {

inline bool TextEqualsInLine(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

} // namespace qlr
