#include "ZeveDed/Entities/Records/UnitRandomizerInstance.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "AILib/Pathfinding/GameRandom.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Records/UnitRandomizerServices.h"
#include "ZeveDed/Shell/RunTimeTables.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/TemplateBase.h"
#include "datalib/generated/TemplateRecords.h"
#include "script/qlr_scriptcontext.h"

namespace game {

namespace {

std::vector<UnitRandomizerInstance::Pending>& PendingList()
{
    static std::vector<UnitRandomizerInstance::Pending> list;
    return list;
}

GameEntity* Live(const qlr::EntityRef& ref)
{
    return dynamic_cast<GameEntity*>(ref.Get());
}

qlr::EntityRef RefOf(GameEntity* entity)
{
    return qlr::EntityRef(entity);
}

const void* SavedAddress(GameEntity* entity)
{
    return entity ? static_cast<const qlr::Instance*>(entity) : nullptr;
}

// A point count from a product of the force: its whole part, held within
// the int range (none for a value that is no number).
int Points(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<float>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<float>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// A defence of nothing (or less) would leave the force as it was: every unit
// costs at least one point.
int AfterDefence(int force, float defence)
{
    return Points(static_cast<float>(force) - std::max(defence, 1.0f));
}

bool Finite(const UnitRandomizerInstance::Force& force)
{
    return std::isfinite(force.fraction) && std::isfinite(force.weight0) && std::isfinite(force.weight2);
}

float DrawSkill(UnitRandomizerServices& services)
{
    const float skill = services.GetUnitSkill();
    const float range = services.GetUnitSkillRange();
    return std::clamp(RandomFloat(2.0f * range) + (skill - range), 0.0f, 1.0f);
}

float Attack(const CItemDataTemplate& data, int column)
{
    switch (column) {
    case UnitRandomizerInstance::FocusAA:
        return data.FAttackAA;
    case UnitRandomizerInstance::FocusAT:
        return data.FAttackAT;
    default:
        return data.FAttackAL;
    }
}

const std::vector<EquipTableEntry>* EquipSetOf(UnitRandomizerServices::UnitKind kind)
{
    const RunTimeTables* tables = GetRunTimeTables();
    if (!tables)
        return nullptr;
    switch (kind) {
    case UnitRandomizerServices::UnitKind::Rizir:
        return &tables->GetRizirEquipment();
    case UnitRandomizerServices::UnitKind::Roridu:
        return &tables->GetRoriduEquipment();
    default:
        return &tables->GetSoldierEquipment();
    }
}

const CItemDataTemplate* UsableData(const EquipTableEntry& entry, bool mainMount, int tech)
{
    const CItemTemplate* item = entry.item;
    if (entry.mainMount != mainMount || !item || item->ID < 0 || IsDummyRecord(*item))
        return nullptr;
    const CItemDataTemplate* data = item->DataRef;
    if (!data || float(tech) < data->FTechLevel)
        return nullptr;
    return data;
}

// One pick among the entries of a mount kind: by the attack column, else by
// the area attack; the largest weight times a draw wins (the first on equal
// values). The winner is equipped and its cost taken off force and budget.
// False when the budget is spent afterwards.
bool EquipOne(GameEntity* unit, const std::vector<EquipTableEntry>& set, bool mainMount, int column, int tech,
              int& force, int& budget, UnitRandomizerServices& services)
{
    struct Candidate {
        const CItemTemplate* item;
        const CItemDataTemplate* data;
    };
    std::vector<Candidate> candidates;
    auto gather = [&](int by) {
        for (const EquipTableEntry& entry : set)
            if (const CItemDataTemplate* data = UsableData(entry, mainMount, tech)) {
                const float attack = Attack(*data, by);
                if (attack > 0.0f && attack <= float(budget))
                    candidates.push_back({entry.item, data});
            }
    };
    gather(column);
    if (candidates.empty())
        gather(UnitRandomizerInstance::FocusAL);
    if (candidates.empty())
        return true;
    const Candidate* best = nullptr;
    float bestValue = 0.0f;
    for (const Candidate& candidate : candidates) {
        const float value = (candidate.data->FTechLevel * 2.0f + 1.0f) * RandomUnit();
        if (!best || value > bestValue) {
            best = &candidate;
            bestValue = value;
        }
    }
    services.EquipItem(unit, best->item->ID);
    const int cost = Points(best->data->FAttackAA + best->data->FAttackAT + best->data->FAttackAL);
    force -= cost;
    budget -= cost;
    return budget > 0;
}

} // namespace

// ---------------------------------------------------------------------------
// The force description and the natives

void UnitRandomizerInstance::SetGroups(const Groups& groups)
{
    m_a = RefOf(groups.a);
    m_b = RefOf(groups.b);
    m_c = RefOf(groups.c);
}

UnitRandomizerInstance::Groups UnitRandomizerInstance::GetGroups() const
{
    return Groups{Live(m_a), Live(m_b), Live(m_c)};
}

int UnitRandomizerInstance::Spawn(int amount)
{
    Force queued = m_force;
    queued.force = amount;
    QueueSpawn(GetGroups(), queued);
    const std::int64_t left = std::int64_t(m_force.force) - amount;
    m_force.force = static_cast<std::int32_t>(std::clamp<std::int64_t>(left, INT_MIN, INT_MAX));
    return m_force.force;
}

void UnitRandomizerInstance::Serialize(qlr::SerializeOutputAdapter& out)
{
    const Groups groups = GetGroups();
    out.WriteReference(qlr::Entity::INSTANCE_TAG, SavedAddress(groups.a));
    out.WriteReference(qlr::Entity::INSTANCE_TAG, SavedAddress(groups.b));
    out.WriteReference(qlr::Entity::INSTANCE_TAG, SavedAddress(groups.c));
    out.WriteInt32(m_force.force);
    out.WriteInt32(m_force.mask);
    out.WriteInt32(m_force.focus);
    out.WriteInt32(m_force.tech);
    out.WriteFloat(m_force.fraction);
    out.WriteFloat(m_force.weight0);
    out.WriteFloat(m_force.weight2);
}

void UnitRandomizerInstance::Serialize(qlr::SerializeInputAdapter& in)
{
    auto entity = [&in]() {
        auto* instance = static_cast<qlr::Instance*>(in.ReadReference(qlr::Entity::INSTANCE_TAG));
        return instance && qlr::ScriptContext::IsRegisteredInstance(instance) ? dynamic_cast<GameEntity*>(instance)
                                                                             : nullptr;
    };
    Groups groups;
    groups.a = entity();
    groups.b = entity();
    groups.c = entity();
    Force force;
    force.force = in.ReadInt32();
    force.mask = in.ReadInt32();
    force.focus = in.ReadInt32();
    force.tech = in.ReadInt32();
    force.fraction = in.ReadFloat();
    force.weight0 = in.ReadFloat();
    force.weight2 = in.ReadFloat();
    if (!in.HasReadError() && !Finite(force))
        in.SetReadError();
    if (in.HasReadError())
        return;
    SetGroups(groups);
    m_force = force;
}

// ---------------------------------------------------------------------------
// The choices

int UnitRandomizerInstance::ChooseCategory(int mask, int remaining, int total, float weightA, float weightB,
                                           float weightC)
{
    const float share = total != 0 ? float(remaining) / float(total) : 0.0f;
    const float a = RandomFloat((mask & 1) ? weightA : 0.0f);
    const float b = RandomFloat((mask & 2) ? weightB : 0.0f);
    const float c = RandomFloat((mask & 4) ? share * weightC : 0.0f);
    if (b > 0.0f && b > a && b > c)
        return CategoryB;
    if (a > 0.0f && a > b && a > c)
        return CategoryA;
    if (c > 0.0f)
        return CategoryC;
    return CategoryNone;
}

int UnitRandomizerInstance::ChooseTier(int n, int tech, float weight0, float weight2)
{
    float w0 = weight0, w1 = 1.0f, w2 = weight2;
    if (n < 2)
        w1 = w2 = 0.0f;
    else if (n < 3)
        w2 = 0.0f;
    if (tech <= 0) {
        w1 = w2 = 0.0f;
    } else if (tech == 1) {
        w2 = 0.0f;
        w1 *= 2.0f;
    } else {
        w0 = 0.0f;
        w2 *= 2.0f;
    }
    const float r0 = RandomFloat(w0);
    const float r1 = RandomFloat(w1);
    const float r2 = RandomFloat(w2);
    if (r1 > r0)
        return r1 < r2 ? 2 : 1;
    return r0 < r2 ? 2 : 0;
}

// ---------------------------------------------------------------------------
// Queued forces

bool UnitRandomizerInstance::QueueSpawn(const Groups& groups, const Force& force)
{
    if ((!groups.a && !groups.b) || force.force <= 1)
        return false;
    const int category = ChooseCategory(force.mask, force.force, force.force, groups.a ? 1.0f : 0.0f,
                                        groups.b ? 1.0f : 0.0f, 0.0f);
    GameEntity* spawner = nullptr;
    switch (category) {
    case CategoryA:
        spawner = groups.a;
        break;
    case CategoryB:
        spawner = groups.b;
        break;
    case CategoryC:
        spawner = groups.c;
        break;
    default:
        return false;
    }
    if (!spawner || !UnitRandomizerServices::Get().PrepareUnit(spawner, UnitTypes[category][0]))
        return false;
    PendingList().push_back(Pending{RefOf(groups.a), RefOf(groups.b), RefOf(groups.c), force});
    return true;
}

void UnitRandomizerInstance::OnUnitBuilt(GameEntity* spawner, GameEntity* unit)
{
    if (!spawner)
        return;
    std::vector<Pending>& list = PendingList();
    const auto it = std::find_if(list.begin(), list.end(), [spawner](const Pending& pending) {
        return Live(pending.a) == spawner || Live(pending.b) == spawner || Live(pending.c) == spawner;
    });
    if (it == list.end())
        return;
    const Groups groups{Live(it->a), Live(it->b), Live(it->c)};
    Force force = it->force;
    list.erase(it);
    if (!unit)
        return;
    UnitRandomizerServices& services = UnitRandomizerServices::Get();
    int n = Points(float(force.force) * force.fraction);
    if (n <= 0)
        n = 1;
    else if (std::int64_t(force.force) - n <= 0)
        n = std::max(1, n - 1);
    const int tier = ChooseTier(n, force.tech, force.weight0, force.weight2);
    if (tier > 0) {
        const UnitRandomizerServices::UnitKind kind = services.GetUnitKind(unit);
        if (kind == UnitRandomizerServices::UnitKind::Rizir)
            services.EquipItem(unit, RizirArmour[tier - 1]);
        else if (kind == UnitRandomizerServices::UnitKind::Roridu)
            services.EquipItem(unit, RoriduArmour[tier - 1]);
    }
    force.force = AfterDefence(force.force, services.GetDefense(unit));
    int left = force.force;
    EquipRandom(unit, left, force.focus, force.fraction, force.tech);
    force.force = left;
    services.EnableItems(unit);
    services.SetSkill(unit, DrawSkill(services));
    QueueSpawn(groups, force);
}

// ---------------------------------------------------------------------------
// A force at once

bool UnitRandomizerInstance::SpawnForceNow(const Groups& groups, qlr::Instance* squad, const Force& force,
                                           std::vector<GameEntity*>* spawnedUnits)
{
    UnitRandomizerServices& services = UnitRandomizerServices::Get();
    GameEntity* spawners[3] = {groups.a, groups.b, groups.c};
    int q = force.force;
    int spawned = 0;
    while (q > 0) {
        if (spawned >= MaxUnitsAtOnce) {
            qlr::LogSeamF(3, "WARNING: a force spawned at once stops after %d units with %d points left", spawned, q);
            break;
        }
        const int category = ChooseCategory(force.mask, q, force.force, 1.0f, 1.0f, 1.0f);
        if (category == CategoryNone) {
            q -= 2;
            continue;
        }
        const int tier = ChooseTier(Points(float(q) * (1.0f - force.fraction)), force.tech,
                                    force.weight0, force.weight2);
        GameEntity* spawner = spawners[category];
        GameEntity* unit = spawner ? services.SpawnUnit(spawner, UnitTypes[category][tier]) : nullptr;
        if (!unit) {
            q -= 2;
            continue;
        }
        ++spawned;
        if (spawnedUnits)
            spawnedUnits->push_back(unit);
        EquipRandom(unit, q, force.focus, force.fraction, force.tech);
        services.EnableItems(unit);
        services.GiveToIslandOwner(unit);
        services.JoinSquad(squad, unit);
        services.SetSkill(unit, DrawSkill(services));
        q = AfterDefence(q, services.GetDefense(unit));
    }
    return spawned > 0;
}

void UnitRandomizerInstance::EquipRandom(GameEntity* unit, int& force, int focus, float fraction, int tech)
{
    int budget = std::max(1, Points(float(force) * fraction));
    int column = FocusAA;
    float best = 0.0f;
    for (int i = FocusAA; i <= FocusAL; ++i) {
        const float draw = RandomFloat(i == focus ? 1.0f : 0.3f);
        if (i == FocusAA || draw > best) {
            column = i;
            best = draw;
        }
    }
    if (!unit)
        return;
    UnitRandomizerServices& services = UnitRandomizerServices::Get();
    const UnitRandomizerServices::UnitKind kind = services.GetUnitKind(unit);
    const std::vector<EquipTableEntry>* set = EquipSetOf(kind);
    if (!set)
        return;
    if (!EquipOne(unit, *set, true, column, tech, force, budget, services))
        return;
    if (kind == UnitRandomizerServices::UnitKind::Rizir)
        EquipOne(unit, *set, false, column, tech, force, budget, services);
}

// ---------------------------------------------------------------------------
// The pending list

const std::vector<UnitRandomizerInstance::Pending>& UnitRandomizerInstance::GetPendingList()
{
    return PendingList();
}

void UnitRandomizerInstance::ClearPendingList()
{
    PendingList().clear();
}

void UnitRandomizerInstance::WritePendingList(qlr::SerializeOutputAdapter& out)
{
    const std::vector<Pending>& list = PendingList();
    out.WriteUInt32(static_cast<std::uint32_t>(list.size()));
    for (const Pending& pending : list) {
        out.WriteReference(qlr::Entity::INSTANCE_TAG, SavedAddress(Live(pending.a)));
        out.WriteReference(qlr::Entity::INSTANCE_TAG, SavedAddress(Live(pending.b)));
        out.WriteReference(qlr::Entity::INSTANCE_TAG, SavedAddress(Live(pending.c)));
        out.WriteInt32(pending.force.force);
        out.WriteInt32(pending.force.mask);
        out.WriteInt32(pending.force.focus);
        out.WriteInt32(pending.force.tech);
        out.WriteFloat(pending.force.fraction);
        out.WriteFloat(pending.force.weight0);
        out.WriteFloat(pending.force.weight2);
    }
}

bool UnitRandomizerInstance::ReadPendingList(qlr::SerializeInputAdapter& in, std::vector<SavedPending>& read)
{
    const std::uint32_t count = in.ReadUInt32();
    // The count comes from the file: room is made only for what the bytes
    // left can hold.
    qlr::CInputStream* stream = in.GetStream();
    const int left = stream ? stream->GetSize() : -1;
    if (in.HasReadError() || left < 0 || count > static_cast<std::uint32_t>(left) / LeastPendingRecordSize) {
        in.SetReadError();
        return false;
    }
    std::vector<SavedPending> records;
    records.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        SavedPending record;
        record.a = in.ReadPointer();
        record.b = in.ReadPointer();
        record.c = in.ReadPointer();
        record.force.force = in.ReadInt32();
        record.force.mask = in.ReadInt32();
        record.force.focus = in.ReadInt32();
        record.force.tech = in.ReadInt32();
        record.force.fraction = in.ReadFloat();
        record.force.weight0 = in.ReadFloat();
        record.force.weight2 = in.ReadFloat();
        // A share or weight that is no number would make every count of
        // the force meaningless.
        if (!in.HasReadError() && !Finite(record.force))
            in.SetReadError();
        if (in.HasReadError())
            return false;
        records.push_back(record);
    }
    read = std::move(records);
    return true;
}

void UnitRandomizerInstance::TakePendingList(const std::vector<SavedPending>& read, const KeyResolver& resolve)
{
    std::vector<Pending>& list = PendingList();
    list.clear();
    list.reserve(read.size());
    auto find = [&resolve](std::uint32_t key) { return key && resolve ? resolve(key) : nullptr; };
    for (const SavedPending& record : read)
        list.push_back(Pending{RefOf(find(record.a)), RefOf(find(record.b)), RefOf(find(record.c)), record.force});
}

} // namespace game
