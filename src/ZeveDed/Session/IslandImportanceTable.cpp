#include "ZeveDed/Session/IslandImportanceTable.h"

#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"

void IslandImportanceTable::Build(size_t islands, const std::vector<VHPlayer*>& players)
{
    m_records.assign(islands, Record());
    for (size_t i = 0; i < islands; ++i) {
        Record& record = m_records[i];
        record.island = std::uint32_t(i);
        for (size_t p = 1; p < players.size(); ++p) {
            PlayerEntry entry;
            entry.player = players[p];
            record.players.push_back(entry);
        }
    }
}

const IslandImportanceTable::Record* IslandImportanceTable::Find(int island) const
{
    return island >= 0 && size_t(island) < m_records.size() ? &m_records[size_t(island)] : nullptr;
}

IslandImportanceTable::Record* IslandImportanceTable::GetRecord(int island)
{
    return const_cast<Record*>(Find(island));
}

std::uint32_t IslandImportanceTable::GetIslandImportance(int island) const
{
    const Record* record = Find(island);
    return record ? record->importance : 0;
}

std::uint32_t IslandImportanceTable::GetIslandImportanceEx(int island, float& a, float& b) const
{
    const Record* record = Find(island);
    a = record ? record->detailA : 0.0f;
    b = record ? record->detailB : 0.0f;
    return record ? record->importance : 0;
}

std::int32_t IslandImportanceTable::GetBestIslandType(int island) const
{
    const Record* record = Find(island);
    return record ? record->bestType : 0;
}

std::uint32_t IslandImportanceTable::GetIslandCapImportance(int island, const VHPlayer* player) const
{
    if (const Record* record = Find(island))
        for (const PlayerEntry& entry : record->players)
            if (entry.player && entry.player == player)
                return entry.capImportance;
    return 0;
}

namespace {

bool OwnedAndEnabled(const IslandModel* island, const VHPlayer* player)
{
    return island && player && island->IsEnabledInGame() &&
           island->GetOwner() == static_cast<const IslandOwner*>(player);
}

} // namespace

int IslandImportanceTable::GetBestStockpile(const VHPlayer* player, const std::vector<IslandModel*>& islands) const
{
    for (size_t i = 0; i < islands.size() && i < m_records.size(); ++i)
        if (OwnedAndEnabled(islands[i], player) && m_records[i].stockpileCandidate)
            return int(i);
    return -1;
}

int IslandImportanceTable::GetMostImportantIslandToChange(const VHPlayer* player,
                                                         const std::vector<IslandModel*>& islands) const
{
    int best = -1;
    float bestPriority = 0.0f;
    for (size_t i = 0; i < islands.size() && i < m_records.size(); ++i) {
        if (!OwnedAndEnabled(islands[i], player))
            continue;
        if (m_records[i].changePriority > bestPriority) {
            best = int(i);
            bestPriority = m_records[i].changePriority;
        }
    }
    return best;
}

void IslandImportanceTable::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteUInt32(qlr::uint(m_records.size()));
    for (const Record& record : m_records) {
        out.WriteUInt32(record.island);
        out.WriteUInt32(record.importance);
        out.WriteInt32(record.bestType);
        out.WriteFloat(record.detailA);
        out.WriteFloat(record.detailB);
        out.WriteFloat(record.valueC);
        out.WriteFloat(record.changePriority);
        out.WriteBool(record.stockpileCandidate);
        out.WriteUInt32(qlr::uint(record.players.size()));
        for (const PlayerEntry& entry : record.players) {
            out.WriteFloat(entry.a);
            out.WriteFloat(entry.b);
            out.WriteUInt32(entry.capImportance);
        }
    }
}

bool IslandImportanceTable::Read(qlr::SerializeInputAdapter& in, size_t islands, const std::vector<VHPlayer*>& players)
{
    const qlr::uint count = in.ReadUInt32();
    // A table saved before its first fill comes back empty, as it was; an
    // empty one that takes saved records is built from the game first.
    std::vector<Record> records = m_records;
    if (records.empty() && count > 0) {
        IslandImportanceTable built;
        built.Build(islands, players);
        records = std::move(built.m_records);
    }
    if (in.HasReadError() || count > records.size()) {
        qlr::LogSeamF(3, "Island importance: %u saved islands do not fit the game's %u", count,
                      unsigned(records.size()));
        return false;
    }
    for (qlr::uint i = 0; i < count; ++i) {
        Record& record = records[i];
        record.island = in.ReadUInt32();
        record.importance = in.ReadUInt32();
        record.bestType = in.ReadInt32();
        record.detailA = in.ReadFloat();
        record.detailB = in.ReadFloat();
        record.valueC = in.ReadFloat();
        record.changePriority = in.ReadFloat();
        record.stockpileCandidate = in.ReadBool();
        const qlr::uint entries = in.ReadUInt32();
        if (in.HasReadError() || entries > record.players.size()) {
            qlr::LogSeamF(3, "Island importance: island %u has %u saved players, the game %u", i, entries,
                          unsigned(record.players.size()));
            return false;
        }
        for (qlr::uint e = 0; e < entries; ++e) {
            PlayerEntry& entry = record.players[e];
            entry.a = in.ReadFloat();
            entry.b = in.ReadFloat();
            entry.capImportance = in.ReadUInt32();
        }
    }
    if (in.HasReadError())
        return false;
    m_records = std::move(records);
    return true;
}
