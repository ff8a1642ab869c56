// The arguments of a hint or a balloon text: up to four strings taken in
// order and stopping at the first empty one, as the null-terminated list
// the rich text expands (null when there is none).
#pragma once

#include <array>

class HintArguments {
public:
    HintArguments(const char* a1, const char* a2, const char* a3, const char* a4);
    const char* const* Get() const { return m_count ? m_values.data() : nullptr; }
    int GetCount() const { return m_count; }

private:
    std::array<const char*, 5> m_values{};
    int m_count = 0;
};
