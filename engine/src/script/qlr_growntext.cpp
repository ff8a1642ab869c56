#include "qlr_growntext.h"

namespace qlr {

std::atomic<const char*> GrownText::s_pText{nullptr};

bool GrownText::Keep(char* text, uint length, uint capacity)
{
    if (uint64(length) + 1 + sizeof(uint) > capacity) {
        Forget(text);
        return false;
    }
    std::memcpy(text + capacity - sizeof(uint), &length, sizeof(uint));
    s_pText.store(text, std::memory_order_relaxed);
    return true;
}

} // namespace qlr
