// A fixed table of 128 runtime bindings: the controller's registered
// bindings and the pending events of a frame. It never grows; an append to
// a full table is refused.
#pragma once

#include <array>
#include <cstddef>

#include "ZeveDed/Control/RuntimeBinding.h"

namespace control {

class BindingTable {
public:
    static constexpr std::size_t CAPACITY = 128;

    // False (and nothing stored) when the table is full.
    bool Add(const RuntimeBinding& binding);
    void Clear() { m_count = 0; }
    std::size_t Count() const { return m_count; }
    bool IsFull() const { return m_count == CAPACITY; }
    RuntimeBinding& operator[](std::size_t index) { return m_slots[index]; }
    const RuntimeBinding& operator[](std::size_t index) const { return m_slots[index]; }
    // The index of the first binding with that action, or -1.
    int FindAction(std::int32_t action) const;
    // The index of the first binding with that input code, or -1.
    int FindCode(std::int32_t code) const;

private:
    std::size_t m_count = 0;
    std::array<RuntimeBinding, CAPACITY> m_slots{};
};

} // namespace control
