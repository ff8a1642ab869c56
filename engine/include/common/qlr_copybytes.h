// Copying the short runs of bytes the memory streams carry.
#pragma once

#include <cstring>

#include "qlr_api.h"

namespace qlr {

// Copies n bytes; the few sizes a serialised value takes (a tag with up to
// eight bytes) are copied in place rather than through the library call.
inline void CopyBytes(void* destination, const void* source, uint n)
{
    switch (n) {
    case 1: std::memcpy(destination, source, 1); break;
    case 2: std::memcpy(destination, source, 2); break;
    case 4: std::memcpy(destination, source, 4); break;
    case 5: std::memcpy(destination, source, 5); break;
    case 8: std::memcpy(destination, source, 8); break;
    case 9: std::memcpy(destination, source, 9); break;
    default: std::memcpy(destination, source, n); break;
    }
}

} // namespace qlr
