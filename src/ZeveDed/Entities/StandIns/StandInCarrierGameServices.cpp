#include "ZeveDed/Entities/StandIns/StandInCarrierGameServices.h"

#include <algorithm>

#include "ZeveDed/Entities/GameEntity.h"

namespace game {

const StandInCarrierGameServices::Island* StandInCarrierGameServices::Find(const qlr::Instance* island) const
{
    if (!island)
        return nullptr;
    for (const Island& entry : islands)
        if (entry.object == island)
            return &entry;
    return nullptr;
}

int StandInCarrierGameServices::GetIslandArea(qlr::Instance* island)
{
    const Island* entry = Find(island);
    return entry ? entry->area : -1;
}

qlr::Instance* StandInCarrierGameServices::GetIsland(int area)
{
    for (const Island& entry : islands)
        if (area >= 0 && entry.area == area)
            return entry.object;
    return nullptr;
}

qlr::Instance* StandInCarrierGameServices::GetCurrentIsland(const UnitOwner* owner)
{
    for (const SideIsland& side : currentIslands)
        if (owner && side.owner == owner)
            return side.island;
    return nullptr;
}

bool StandInCarrierGameServices::IsIslandOwnedBy(qlr::Instance* island, const UnitOwner* owner)
{
    const Island* entry = Find(island);
    return entry && owner && entry->owner == owner;
}

void StandInCarrierGameServices::AssignToPlayer(qlr::Instance* island, UnitOwner* owner, int mode)
{
    assignments.push_back({island, owner, mode});
}

qlr::Instance* StandInCarrierGameServices::GetStockpileIsland(const UnitOwner* owner)
{
    for (const SideIsland& side : stockpiles)
        if (owner && side.owner == owner)
            return side.island;
    return nullptr;
}

qlr::Instance* StandInCarrierGameServices::FindDockPoint(qlr::Instance* island, const UnitOwner* owner,
                                                         const qlr::Vector3& near)
{
    const Island* entry = Find(island);
    if (!entry)
        return nullptr;
    const DockPointEntry* best = nullptr;
    float bestDistance = 0.0f;
    for (const DockPointEntry& point : entry->dockPoints) {
        if (owner && point.owner && point.owner != owner)
            continue;
        const float distance = (point.position - near).Length();
        if (!best || distance < bestDistance) {
            best = &point;
            bestDistance = distance;
        }
    }
    return best ? best->object : nullptr;
}

const char* StandInCarrierGameServices::GetDockPointName(qlr::Instance* dockPoint)
{
    for (const Island& entry : islands)
        for (const DockPointEntry& point : entry.dockPoints)
            if (dockPoint && point.object == dockPoint)
                return point.name.c_str();
    return "";
}

void StandInCarrierGameServices::PlaceAt(EntityBasic* record, qlr::Instance* dockPoint)
{
    placings.push_back({record, dockPoint});
}

bool StandInCarrierGameServices::StartAIObject(const UnitOwner* owner, const char* name)
{
    if (!name || std::find(aiObjects.begin(), aiObjects.end(), name) == aiObjects.end())
        return false;
    started.push_back({owner, name});
    return true;
}

qlr::Instance* StandInCarrierGameServices::GetRepairZone(const GameEntity* carrier, int kind)
{
    for (const Zone& zone : zones)
        if (carrier && zone.carrier == carrier->GetSerial() && zone.kind == kind)
            return zone.object;
    return nullptr;
}

void StandInCarrierGameServices::LinkMapObject(StrategyMapObject* object, GameEntity* entity)
{
    links.push_back({object, entity ? entity->GetSerial() : 0u});
}

void StandInCarrierGameServices::FinishAfterLoad(GameEntity* entity)
{
    if (entity && std::find(finished.begin(), finished.end(), entity->GetSerial()) == finished.end())
        finished.push_back(entity->GetSerial());
}

void StandInCarrierGameServices::Reset()
{
    *this = StandInCarrierGameServices();
}

} // namespace game
