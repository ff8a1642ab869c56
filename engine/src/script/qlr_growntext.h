// The one text whose length the interpreter knows without counting: the
// last string grown in place by a join, its length kept in the last bytes
// of its block. Whoever asks a text block's size (every code that writes a
// text in place or frees it does, ScriptContext::MemSize) makes it
// forgotten, so that a kept length is never that of an older text.
#pragma once
#include <atomic>
#include <cstring>

#include "qlr_api.h"

namespace qlr {

class GrownText {
public:
    // The block of capacity bytes holds text of length characters; false
    // when there is no room past its terminator for the length.
    static bool Keep(char* text, uint length, uint capacity);
    // The length kept for the text, if it is the one kept.
    static bool Length(const char* text, uint& length)
    {
        if (s_pText.load(std::memory_order_relaxed) != text)
            return false;
        uint capacity; // the block's size word, as ScriptContext::MemSize reads it
        std::memcpy(&capacity, text - sizeof(uint), sizeof(uint));
        std::memcpy(&length, text + capacity - sizeof(uint), sizeof(uint));
        return true;
    }
    static void Forget(const void* block)
    {
        if (s_pText.load(std::memory_order_relaxed) == block)
            s_pText.store(nullptr, std::memory_order_relaxed);
    }

private:
    static std::atomic<const char*> s_pText;
};

} // namespace qlr
