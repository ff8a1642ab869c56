#include "ZeveDed/Strategy/StandIns/GameStorage.h"

#include "core/qlr_serialize.h"

std::uint32_t GameStorage::Remove(int item, std::uint32_t count)
{
    const auto found = m_items.find(item);
    if (found == m_items.end())
        return 0;
    const std::uint32_t taken = count < found->second ? count : found->second;
    found->second -= taken;
    if (found->second == 0)
        m_items.erase(found);
    return taken;
}

std::uint32_t GameStorage::MoveAllTo(GameStorage& destination)
{
    if (&destination == this)
        return 0;
    std::uint32_t moved = 0;
    for (const auto& [item, count] : m_items) {
        destination.AddItem(int(m_kind), item, count);
        moved += count;
    }
    m_items.clear();
    return moved;
}

void GameStorage::AddItemScript(int item, int count)
{
    if (count > 0)
        AddItem(SourceScript, item, std::uint32_t(count));
}

int GameStorage::RemoveItemScript(int item, int count)
{
    return count > 0 ? int(Remove(item, std::uint32_t(count))) : 0;
}

std::uint32_t GameStorage::GetCount(int item) const
{
    const auto found = m_items.find(item);
    return found == m_items.end() ? 0 : found->second;
}

void GameStorage::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteUInt32(m_kind);
    out.WriteUInt32(std::uint32_t(m_items.size()));
    for (const auto& [item, count] : m_items) {
        out.WriteInt32(item);
        out.WriteUInt32(count);
    }
}

bool GameStorage::Read(qlr::SerializeInputAdapter& in)
{
    if (in.ReadUInt32() != m_kind)
        return false;
    const std::uint32_t rows = in.ReadUInt32();
    if (rows > MaxItems || in.HasReadError())
        return false;
    std::map<int, std::uint32_t> items;
    for (std::uint32_t i = 0; i < rows; ++i) {
        const int item = in.ReadInt32();
        items[item] = in.ReadUInt32();
    }
    if (in.HasReadError() || items.size() != rows)
        return false;
    m_items.swap(items);
    return true;
}
