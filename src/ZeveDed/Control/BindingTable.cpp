#include "ZeveDed/Control/BindingTable.h"

namespace control {

bool BindingTable::Add(const RuntimeBinding& binding)
{
    if (m_count == CAPACITY)
        return false;
    m_slots[m_count++] = binding;
    return true;
}

int BindingTable::FindAction(std::int32_t action) const
{
    for (std::size_t i = 0; i < m_count; ++i)
        if (m_slots[i].action == action)
            return static_cast<int>(i);
    return -1;
}

int BindingTable::FindCode(std::int32_t code) const
{
    for (std::size_t i = 0; i < m_count; ++i)
        if (m_slots[i].code == code)
            return static_cast<int>(i);
    return -1;
}

} // namespace control
