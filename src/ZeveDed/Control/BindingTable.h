// A fixed table of 128 runtime bindings with its count; it never grows.
#pragma once

#include "ZeveDed/Control/RuntimeBinding.h"

class BindingTable {
public:
    static constexpr unsigned Capacity = 128;

    // False, with the table unchanged, when it is full.
    bool Add(const RuntimeBinding& binding)
    {
        if (m_count >= Capacity)
            return false;
        m_slots[m_count++] = binding;
        return true;
    }
    void Clear() { m_count = 0; }
    unsigned Count() const { return m_count; }
    bool IsFull() const { return m_count >= Capacity; }
    RuntimeBinding& operator[](unsigned i) { return m_slots[i]; }
    const RuntimeBinding& operator[](unsigned i) const { return m_slots[i]; }
    // The first entry of that action, or null.
    const RuntimeBinding* FindAction(int action) const
    {
        for (unsigned i = 0; i < m_count; ++i)
            if (m_slots[i].action == action)
                return &m_slots[i];
        return nullptr;
    }
    // Drops the first entry (later ones move up); false when empty.
    bool RemoveFirst()
    {
        if (m_count == 0)
            return false;
        for (unsigned i = 1; i < m_count; ++i)
            m_slots[i - 1] = m_slots[i];
        --m_count;
        return true;
    }
    // Drops the last entry; false when empty.
    bool RemoveLast()
    {
        if (m_count == 0)
            return false;
        --m_count;
        return true;
    }

private:
    unsigned m_count = 0;
    RuntimeBinding m_slots[Capacity];
};
