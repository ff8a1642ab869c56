#include "script/qlr_watchpointer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace qlr {

const char* WatchPointer::GetValue(const void* address)
{
    static char text[32];
    std::uintptr_t word = 0;
    if (address)
        std::memcpy(&word, address, sizeof word);
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(word));
    return text;
}

} // namespace qlr
