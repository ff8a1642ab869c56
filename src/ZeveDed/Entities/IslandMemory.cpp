#include "ZeveDed/Entities/IslandMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "ZeveDed/Entities/IslandMemoryWorld.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"

namespace game {

namespace {

uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

IslandMemoryRecord* IslandMemory::Find(int island)
{
    for (IslandMemoryRecord& record : m_records)
        if (record.island == island)
            return &record;
    return nullptr;
}

const IslandMemoryRecord* IslandMemory::FindRecord(int island) const
{
    for (const IslandMemoryRecord& record : m_records)
        if (record.island == island)
            return &record;
    return nullptr;
}

IslandMemoryRecord& IslandMemory::FindOrCreate(int island)
{
    if (IslandMemoryRecord* record = Find(island))
        return *record;
    m_records.emplace_back();
    m_records.back().island = island;
    return m_records.back();
}

bool IslandMemory::MakeRecord(GameEntity* entity, RememberedEntity& record) const
{
    MemoryEntityView view;
    if (!m_world || !entity || !m_world->DescribeEntity(entity, view))
        return false;
    record.entity = view.id;
    record.destroyed = view.destroyed;
    record.regenerating = view.regenerating;
    record.buildingType = view.buildingType;
    record.templateId = view.templateId;
    record.owner = view.owner;
    record.remaining = (1.0f - view.health) * view.repairMinutes * 60.0f;
    return true;
}

void IslandMemory::RememberEntity(GameEntity* entity)
{
    const int island = m_world ? m_world->GetCurrentIsland() : -1;
    RememberedEntity record;
    if (island >= 0 && MakeRecord(entity, record))
        FindOrCreate(island).entities.push_back(record);
}

void IslandMemory::RecordOnLeave()
{
    const int island = m_world ? m_world->GetCurrentIsland() : -1;
    if (island < 0)
        return;
    FindOrCreate(island);
    std::unordered_set<GameEntity*> grouped;
    const float multiplier = m_world->GetGlobalForceMultiplier();
    for (const IslandMemoryWorld::ForceGroup& group : m_world->GetForceGroups()) {
        const float expected = std::round(group.nominalStrength * multiplier);
        float current = 0.0f;
        for (GameEntity* member : group.members) {
            grouped.insert(member);
            MemoryEntityView view;
            if (member && m_world->DescribeEntity(member, view))
                current += view.defense + static_cast<float>(view.attackPower);
        }
        // A group expected to have no strength cannot have lost any.
        if (expected > 0.0f && current / expected < kDepletedShare)
            FindOrCreate(island).groups.push_back({group.name, expected, current});
    }
    for (const IslandMemoryWorld::AIObject& object : m_world->GetAIObjects()) {
        if (object.type == 7 || !object.entity || grouped.count(object.entity))
            continue;
        MemoryEntityView view;
        if (!m_world->DescribeEntity(object.entity, view) || view.carrier || !(view.health < 1.0f))
            continue;
        RememberedEntity record;
        if (MakeRecord(object.entity, record))
            FindOrCreate(island).entities.push_back(record);
    }
    m_world->RunCustomData("SaveCustomData");
}

GameEntity* IslandMemory::FindRemembered(const RememberedEntity& remembered, MemoryEntityView& view) const
{
    GameEntity* entity = remembered.entity == 0xFFFFFFFFu && remembered.buildingType == 1
                             ? m_world->GetCommandCenter()
                             : m_world->FindEntity(remembered.entity);
    return entity && m_world->DescribeEntity(entity, view) ? entity : nullptr;
}

void IslandMemory::RestoreOnEnter()
{
    const int island = m_world ? m_world->GetCurrentIsland() : -1;
    if (island < 0)
        return;
    // What the island built again while away stands again, whole and for
    // its builder; a building its world does not hold is forgotten.
    for (RememberedEntity rebuilt : m_world->TakeRebuiltBuildings()) {
        MemoryEntityView view;
        rebuilt.destroyed = false;
        if (GameEntity* entity = FindRemembered(rebuilt, view)) {
            rebuilt.regenerating = view.regenerating;
            m_world->RestoreEntity(entity, rebuilt, 1.0f);
        }
    }
    IslandMemoryRecord* record = Find(island);
    if (!record)
        return;
    // The world's answers may add records, which moves them: the record is
    // found again after each, and its entries are copied out.
    for (size_t i = 0; (record = Find(island)) != nullptr && i < record->entities.size();) {
        const RememberedEntity remembered = record->entities[i];
        MemoryEntityView view;
        GameEntity* entity = FindRemembered(remembered, view);
        if (!entity) {
            ++i;
            continue;
        }
        if (remembered.destroyed && view.unit) {
            m_world->DeactivateUnit(entity);
            ++i;
            continue;
        }
        const float full = view.repairMinutes * 60.0f;
        const float fraction = full > 0.0f ? std::clamp(1.0f - remembered.remaining / full, 0.0f, 1.0f) : 1.0f;
        m_world->RestoreEntity(entity, remembered, fraction);
        if ((record = Find(island)) == nullptr)
            return;
        record->entities.erase(record->entities.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (!record)
        return;
    for (const NamedRecovery& recovery : std::vector<NamedRecovery>(record->recoveries))
        m_world->ApplyNamedRecovery(recovery.name, recovery.first, recovery.second);
    if ((record = Find(island)) != nullptr)
        record->recoveries.clear();
    RewindValues();
    m_world->RunCustomData("LoadCustomData");
    if ((record = Find(island)) != nullptr)
        record->values.clear();
}

void IslandMemory::Recover(float step)
{
    if (!m_world || !(step > 0.0f))
        return;
    const int current = m_world->GetCurrentIsland();
    const float groupRate = m_world->GetGameParameter(kGroupRecoveryRow);
    const float firstRate = m_world->GetGameParameter(kFirstLevelRow);
    const float secondRate = m_world->GetGameParameter(kSecondLevelRow);
    for (size_t r = 0; r < m_records.size();) {
        if (m_records[r].island == current) {
            ++r;
            continue;
        }
        const int island = m_records[r].island;
        const float rate = m_world->GetRepairRateMultiplier(island);
        std::vector<RememberedEntity> rebuilt;
        auto& entities = m_records[r].entities;
        for (size_t i = 0; i < entities.size();) {
            RememberedEntity& entity = entities[i];
            if (entity.regenerating)
                entity.remaining = std::max(entity.remaining - step * rate, 0.0f);
            if (entity.regenerating && entity.remaining <= 0.0f) {
                // A destroyed building is built again; a unit's record
                // only stops holding the unit down.
                if (entity.destroyed && entity.buildingType >= 0) {
                    entity.destroyed = false;
                    rebuilt.push_back(entity);
                }
                entities.erase(entities.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
        auto& groups = m_records[r].groups;
        for (ForceGroupRecord& group : groups)
            group.current += groupRate * rate * step;
        groups.erase(std::remove_if(groups.begin(), groups.end(),
                                    [](const ForceGroupRecord& g) { return g.current >= g.expected; }),
                     groups.end());
        auto& recoveries = m_records[r].recoveries;
        for (NamedRecovery& recovery : recoveries) {
            recovery.first += firstRate * rate * step * 0.001f;
            recovery.second += secondRate * rate * step * 0.00066666666f;
        }
        recoveries.erase(std::remove_if(recoveries.begin(), recoveries.end(),
                                        [](const NamedRecovery& n) { return n.first >= 1.0f && n.second >= 1.0f; }),
                         recoveries.end());
        const bool empty = entities.empty() && groups.empty() && m_records[r].values.empty();
        if (empty)
            m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(r));
        else
            ++r;
        // The island's rebuilds run once the records are consistent again.
        for (const RememberedEntity& entity : rebuilt)
            m_world->RebuildBuilding(island, entity);
    }
}

void IslandMemory::StartCommandCenterBuild(int island, uint8_t player, int templateId)
{
    IslandMemoryRecord& record = FindOrCreate(island);
    float minutes = 0.0f;
    if (!m_world || !m_world->GetCommandCenterBuildMinutes(minutes))
        return;
    const float buildTime = minutes * 60.0f;
    for (RememberedEntity& entity : record.entities)
        if (entity.buildingType == 1) {
            entity.owner = player;
            entity.remaining = buildTime;
            entity.regenerating = true;
            return;
        }
    RememberedEntity build;
    build.entity = 0xFFFFFFFFu;
    build.buildingType = 1;
    build.owner = player;
    build.templateId = templateId;
    build.remaining = buildTime;
    build.regenerating = true;
    build.destroyed = true;
    record.entities.push_back(build);
}

const RememberedEntity* IslandMemory::FindCommandCenterBuild(int island) const
{
    const int current = m_world ? m_world->GetCurrentIsland() : -1;
    for (const IslandMemoryRecord& record : m_records) {
        if (record.island == current || record.island != island)
            continue;
        for (const RememberedEntity& entity : record.entities)
            if (entity.buildingType == 1)
                return &entity;
    }
    return nullptr;
}

float IslandMemory::GetBuildProgress(const RememberedEntity& build) const
{
    float minutes = 0.0f;
    if (!m_world || !m_world->GetCommandCenterBuildMinutes(minutes) || !(minutes > 0.0f))
        return 0.0f;
    const float full = minutes * 60.0f;
    return (full - build.remaining) / full;
}

float IslandMemory::GetGroupStrength(const char* name) const
{
    const int island = m_world ? m_world->GetCurrentIsland() : -1;
    const IslandMemoryRecord* record = island >= 0 ? FindRecord(island) : nullptr;
    if (!record || !name)
        return 1.0f;
    for (const ForceGroupRecord& group : record->groups)
        if (group.name == name)
            return group.expected > 0.0f ? group.current / group.expected : 1.0f;
    return 1.0f;
}

void IslandMemory::SaveInt(int island, int32_t value)
{
    FindOrCreate(island).values.push_back(static_cast<uint32_t>(value));
}

void IslandMemory::SaveFloat(int island, float value)
{
    FindOrCreate(island).values.push_back(FloatBits(value));
}

void IslandMemory::RewindValues()
{
    m_cursor = 0;
    m_pastEndLogged = false;
}

bool IslandMemory::Next(int island, uint32_t& bits)
{
    const IslandMemoryRecord* record = FindRecord(island);
    if (!record)
        return false;
    if (m_cursor >= record->values.size()) {
        if (!m_pastEndLogged)
            qlr::LogSeamF(2, "Island %d keeps %u persistent values; a read past them answers 0", island,
                          static_cast<unsigned>(record->values.size()));
        m_pastEndLogged = true;
        return false;
    }
    bits = record->values[m_cursor++];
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

size_t IslandMemory::GetValueCount(int island) const
{
    const IslandMemoryRecord* record = FindRecord(island);
    return record ? record->values.size() : 0;
}

void IslandMemory::Clear()
{
    m_records.clear();
    RewindValues();
}

void RememberedEntity::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteUInt32(entity);
    out.WriteUInt32(static_cast<qlr::uint>(buildingType));
    out.WriteUInt32(static_cast<qlr::uint>(templateId));
    out.WriteUInt8(owner);
    out.WriteFloat(remaining);
    out.WriteBool(regenerating);
    out.WriteBool(destroyed);
}

void RememberedEntity::Read(qlr::SerializeInputAdapter& in)
{
    entity = in.ReadUInt32();
    buildingType = static_cast<int>(in.ReadUInt32());
    templateId = static_cast<int>(in.ReadUInt32());
    owner = in.ReadUInt8();
    remaining = in.ReadFloat();
    regenerating = in.ReadBool();
    destroyed = in.ReadBool();
}

void IslandMemory::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteUInt32(static_cast<qlr::uint>(m_records.size()));
    for (const IslandMemoryRecord& record : m_records) {
        out.WriteUInt32(static_cast<qlr::uint>(record.island));
        out.WriteUInt32(static_cast<qlr::uint>(record.values.size()));
        for (uint32_t value : record.values)
            out.WriteInt32(static_cast<int>(value));
        out.WriteUInt32(static_cast<qlr::uint>(record.entities.size()));
        for (const RememberedEntity& entity : record.entities)
            entity.Write(out);
        out.WriteUInt32(static_cast<qlr::uint>(record.groups.size()));
        for (const ForceGroupRecord& group : record.groups) {
            out.WriteString(qlr::CStr(group.name.c_str()));
            out.WriteFloat(group.expected);
            out.WriteFloat(group.current);
        }
        out.WriteUInt32(static_cast<qlr::uint>(record.recoveries.size()));
        for (const NamedRecovery& recovery : record.recoveries) {
            out.WriteString(qlr::CStr(recovery.name.c_str()));
            out.WriteFloat(recovery.first);
            out.WriteFloat(recovery.second);
        }
    }
}

bool IslandMemory::Read(qlr::SerializeInputAdapter& in)
{
    Clear();
    std::vector<IslandMemoryRecord> read;
    // No stored element takes less than two bytes: a count past what the
    // stream holds is a broken save, not a reason to reserve.
    const int size = in.GetStream() ? in.GetStream()->GetSize() : 0;
    const qlr::uint limit = static_cast<qlr::uint>(std::max(size, 0) / 2);
    auto count = [&in, limit]() {
        const qlr::uint n = in.ReadUInt32();
        if (n > limit)
            in.SetReadError();
        return in.HasReadError() ? 0u : n;
    };
    const qlr::uint records = count();
    for (qlr::uint r = 0; r < records && !in.HasReadError(); ++r) {
        IslandMemoryRecord record;
        record.island = static_cast<int>(in.ReadUInt32());
        const qlr::uint values = count();
        for (qlr::uint i = 0; i < values && !in.HasReadError(); ++i)
            record.values.push_back(static_cast<uint32_t>(in.ReadInt32()));
        const qlr::uint entities = count();
        for (qlr::uint i = 0; i < entities && !in.HasReadError(); ++i) {
            RememberedEntity entity;
            entity.Read(in);
            record.entities.push_back(entity);
        }
        const qlr::uint groups = count();
        for (qlr::uint i = 0; i < groups && !in.HasReadError(); ++i) {
            ForceGroupRecord group;
            const char* name = in.ReadString();
            group.name = name ? name : "";
            group.expected = in.ReadFloat();
            group.current = in.ReadFloat();
            record.groups.push_back(group);
        }
        const qlr::uint recoveries = count();
        for (qlr::uint i = 0; i < recoveries && !in.HasReadError(); ++i) {
            NamedRecovery recovery;
            const char* name = in.ReadString();
            recovery.name = name ? name : "";
            recovery.first = in.ReadFloat();
            recovery.second = in.ReadFloat();
            record.recoveries.push_back(recovery);
        }
        read.push_back(std::move(record));
    }
    if (in.HasReadError())
        return false;
    m_records = std::move(read);
    return true;
}

} // namespace game
