// The last eight (world time, value) pairs the AI's time budgeting keeps.
// Get(i) is the entry i places after the write position: Get(0) is the
// oldest, Get(7) the newest.
#pragma once

#include <cstddef>

class TimedValueRing {
public:
    struct Entry {
        float time = 0.0f;
        float value = 0.0f;
    };
    static constexpr std::size_t kSize = 8;

    void Push(const Entry& entry)
    {
        m_entries[m_next] = entry;
        m_next = (m_next + 1) % kSize;
    }
    const Entry& Get(std::size_t i) const { return m_entries[(m_next + i) % kSize]; }
    static constexpr std::size_t Size() { return kSize; }

private:
    Entry m_entries[kSize] = {};
    std::size_t m_next = 0;
};
