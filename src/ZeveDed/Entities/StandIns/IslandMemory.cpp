#include "ZeveDed/Entities/StandIns/IslandMemory.h"

#include <cstring>

namespace game {

void IslandMemory::SaveInt(int island, int32_t value)
{
    m_values[island].push_back(static_cast<uint32_t>(value));
}

void IslandMemory::SaveFloat(int island, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    m_values[island].push_back(bits);
}

bool IslandMemory::Next(int island, uint32_t& bits)
{
    const auto it = m_values.find(island);
    if (it == m_values.end() || m_cursor >= it->second.size())
        return false;
    bits = it->second[m_cursor++];
    return true;
}

int32_t IslandMemory::LoadInt(int island)
{
    uint32_t bits = 0;
    return Next(island, bits) ? static_cast<int32_t>(bits) : 0;
}

float IslandMemory::LoadFloat(int island)
{
    uint32_t bits = 0;
    if (!Next(island, bits))
        return 0.0f;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void IslandMemory::DropValues(int island)
{
    m_values.erase(island);
}

size_t IslandMemory::GetValueCount(int island) const
{
    const auto it = m_values.find(island);
    return it == m_values.end() ? 0 : it->second.size();
}

void IslandMemory::Clear()
{
    m_values.clear();
    m_cursor = 0;
}

} // namespace game
