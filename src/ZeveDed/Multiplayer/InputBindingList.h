// Up to 128 bindings and their count: all the controller's bindings, or the
// ones that fired this poll. Nothing is appended past the capacity.
#pragma once

#include "ZeveDed/Multiplayer/InputBinding.h"

class InputBindingList {
public:
    static constexpr unsigned Capacity = 128;

    InputBinding* Get(unsigned i) { return i < m_count ? &m_entries[i] : nullptr; }
    // The index it was stored at; -1 when the list is full.
    int Append(const InputBinding& binding)
    {
        if (m_count >= Capacity)
            return -1;
        m_entries[m_count] = binding;
        return int(m_count++);
    }
    // The entry at i, whose place the last entry takes; a cleared binding
    // for an index past the count.
    InputBinding RemoveAt(unsigned i)
    {
        if (i >= m_count)
            return InputBinding();
        const InputBinding removed = m_entries[i];
        m_entries[i] = m_entries[--m_count];
        m_entries[m_count].Clear();
        return removed;
    }
    unsigned GetCount() const { return m_count; }

private:
    InputBinding m_entries[Capacity];
    unsigned m_count = 0;
};
