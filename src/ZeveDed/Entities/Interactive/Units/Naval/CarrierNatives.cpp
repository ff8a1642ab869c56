// The carrier's script natives and the island operations of the strategy
// layer and the island AI.
#include <algorithm>
#include <cstdio>

#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"

#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierGameServices.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/RepairSystem.h"
#include "ZeveDed/Entities/UnitOwner.h"

namespace game {

namespace {

// The record's side (null without a record or a side).
UnitOwner* SideOf(const Carrier& carrier)
{
    const EntityBasic* record = carrier.GetOwner();
    return record ? record->GetPlayer() : nullptr;
}

} // namespace

int Carrier::AssemblyDeployIndex(int slot)
{
    AssemblyDeploy(slot);
    const std::vector<int>& pending = GetPendingDeploys();
    return int(std::find(pending.begin(), pending.end(), slot) - pending.begin());
}

int Carrier::DockToIsland(qlr::Instance* island)
{
    auto* record = dynamic_cast<CarrierBasic*>(GetOwner());
    if (!island || !record)
        return 0;
    const int area = CarrierGameServices::Get().GetIslandArea(island);
    record->SetStrategyTarget(area);
    return area;
}

int Carrier::OnToDockPoint(qlr::Instance* island)
{
    CarrierGameServices& services = CarrierGameServices::Get();
    EntityBasic* record = GetOwner();
    if (!record)
        return 0;
    if (!island)
        island = services.GetIsland(record->GetIsland());
    if (!island)
        return 0;
    qlr::Instance* dockPoint = services.FindDockPoint(island, SideOf(*this), record->GetCenter());
    if (!dockPoint)
        return 0;
    services.PlaceAt(record, dockPoint);
    return 1;
}

void Carrier::LaunchAssault()
{
    CarrierGameServices& services = CarrierGameServices::Get();
    UnitOwner* owner = SideOf(*this);
    qlr::Instance* island = owner ? services.GetCurrentIsland(owner) : nullptr;
    if (!island)
        return;
    // The loaded island is taken by its assault only for the player who
    // fights it.
    if (island == services.GetGameCurrentIsland() && !services.IsControlledPlayer(owner))
        return;
    services.AssignToPlayer(island, owner, 1);
}

bool Carrier::IsAtHarbour()
{
    const EntityBasic* record = GetOwner();
    return record && record->IsDocked(nullptr);
}

qlr::Instance* Carrier::GetLocalRepairZone(int index)
{
    if (index < 0 || index >= int(RepairZoneCount))
        return nullptr;
    if (const RepairSystem* repairs = GetZoneSystem())
        return repairs->GetZoneObject(RepairZoneKind(unsigned(index)));
    return CarrierGameServices::Get().GetRepairZone(this, RepairZoneKind(unsigned(index)));
}

float Carrier::GetCarrierTelemetry()
{
    const auto* record = dynamic_cast<const CarrierBasic*>(GetOwner());
    return record ? record->GetRadarRange() * (1.0f / CarrierBasic::UnitScale) : 0.0f;
}

bool Carrier::IsAtStockpile()
{
    const EntityBasic* record = GetOwner();
    qlr::Instance* stockpile = CarrierGameServices::Get().GetStockpileIsland(SideOf(*this));
    return record && stockpile && record->IsDocked(stockpile);
}

bool Carrier::LaunchAssaultAt()
{
    CarrierGameServices& services = CarrierGameServices::Get();
    const EntityBasic* record = GetOwner();
    UnitOwner* owner = SideOf(*this);
    qlr::Instance* island = services.GetGameCurrentIsland();
    if (!record || !island)
        return false;
    qlr::Instance* dockPoint = services.FindDockPoint(island, nullptr, record->GetCenter());
    if (!dockPoint || services.IsIslandOwnedBy(island, owner))
        return false;
    char name[160];
    std::snprintf(name, sizeof name, "%s_Assault", services.GetDockPointName(dockPoint));
    return services.StartAIObject(owner, name);
}

} // namespace game
