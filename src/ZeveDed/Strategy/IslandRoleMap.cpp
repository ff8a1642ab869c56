#include "ZeveDed/Strategy/IslandRoleMap.h"

#include <algorithm>

namespace {

bool KeyLess(const IslandRoleMap::Entry& entry, float key)
{
    return entry.key < key;
}

} // namespace

bool IslandRoleMap::Contains(float key) const
{
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key, KeyLess);
    return it != m_entries.end() && it->key == key;
}

void IslandRoleMap::Insert(float key, int value, float& ties)
{
    while (Contains(key)) {
        ties += 0.001f;
        key += ties;
    }
    m_entries.insert(std::lower_bound(m_entries.begin(), m_entries.end(), key, KeyLess), Entry{key, value});
}

int IslandRoleMap::FindValue(int value) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].value == value)
            return int(i);
    return -1;
}

void IslandRoleMap::RemoveFront(size_t count)
{
    m_entries.erase(m_entries.begin(), m_entries.begin() + std::ptrdiff_t(std::min(count, m_entries.size())));
}
