#include "ZeveDed/Entities/StandIns/IslandMemory.h"

#include <cstring>

#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"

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

void IslandMemory::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteUInt32(static_cast<qlr::uint>(m_values.size()));
    for (const auto& [island, values] : m_values) {
        out.WriteInt32(island);
        out.WriteUInt32(static_cast<qlr::uint>(values.size()));
        for (uint32_t value : values)
            out.WriteUInt32(value);
    }
}

bool IslandMemory::Read(qlr::SerializeInputAdapter& in)
{
    std::map<int, std::vector<uint32_t>> read;
    const qlr::uint records = in.ReadUInt32();
    // Every record and value takes at least five bytes of the stream.
    for (qlr::uint i = 0; i < records && !in.HasReadError(); ++i) {
        const int island = in.ReadInt32();
        const qlr::uint count = in.ReadUInt32();
        if (in.HasReadError() || count > static_cast<qlr::uint>(in.GetStream()->GetSize()) / 5) {
            in.SetReadError();
            break;
        }
        std::vector<uint32_t>& values = read[island];
        for (qlr::uint v = 0; v < count; ++v)
            values.push_back(in.ReadUInt32());
    }
    if (in.HasReadError())
        return false;
    m_values = std::move(read);
    m_cursor = 0;
    return true;
}

} // namespace game
