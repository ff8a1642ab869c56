#include "ZeveDed/Session/SessionNavalMap.h"

#include <cmath>
#include <strings.h>

#include "ZeveDed/Entities/Records/BarqueBasic.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/CampaignEvents.h"
#include "ZeveDed/Shell/EnvironmentManager.h"
#include "ZeveDed/Shell/TimeWarpController.h"
#include "ZeveDed/Strategy/CarrierStorage.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "ZeveDed/World/RadioProtocol.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "math/qlr_vector.h"
#include "world/qlr_entity.h"

namespace {

// The radio message of a barque come alongside the carrier.
constexpr int RadioBarqueArrived = 53;
// The time warp's states of its end.
constexpr int TimeWarpEnding = 3;
constexpr int TimeWarpEnded = 4;

const char* IslandName(const IslandModel* island)
{
    return island ? island->GetName().c_str() : "none";
}

// The spawn scale of the island's template row (found by the template's
// name, as the session finds its world); an island without a row of its own
// takes the table's dummy row's. 1 without the table.
float IslandSpawnScale(const IslandModel& island)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CIslandTemplateList* list = store ? store->GetIslandList() : nullptr;
    if (!list)
        return 1.0f;
    for (const CIslandTemplate* record : list->GetRecords())
        if (record && strcasecmp(record->Name.c_str(), island.GetTemplateName().c_str()) == 0)
            return record->SpawnScale;
    return list->Dummy ? list->Dummy->SpawnScale : 1.0f;
}

} // namespace

SessionNavalMap::SessionNavalMap(CGame& game) : m_game(game)
{
    game::NavalMapSession::Install(this);
}

SessionNavalMap::~SessionNavalMap()
{
    if (game::NavalMapSession::Get() == this)
        game::NavalMapSession::Install(nullptr);
}

VHPlayer* SessionNavalMap::FindPlayer(const game::UnitOwner* owner) const
{
    for (unsigned i = 0; owner && i < m_game.GetPlayerCount(); ++i)
        if (VHPlayer* player = m_game.GetPlayer(i); player && static_cast<const game::UnitOwner*>(player) == owner)
            return player;
    return nullptr;
}

bool SessionNavalMap::GetIsland(int area, Island& island)
{
    const IslandModel* model = area >= 0 ? m_game.GetIsland(area) : nullptr;
    if (!model)
        return false;
    island.position = model->GetPosition();
    island.radius = model->GetRadius();
    island.spawnScale = IslandSpawnScale(*model);
    return true;
}

bool SessionNavalMap::FindNearestDockPoint(int area, const qlr::Vector3& from, DockPoint& dock)
{
    const IslandModel* model = area >= 0 ? m_game.GetIsland(area) : nullptr;
    const int index = model ? model->FindNearestDockPoint(from) : -1;
    if (index < 0 || std::size_t(index) >= model->GetDockPoints().size())
        return false;
    dock.position = model->GetDockPoints()[std::size_t(index)];
    dock.heading = 0.0f;
    return true;
}

int SessionNavalMap::FindIslandAt(int startArea, const qlr::Vector3& point)
{
    return m_game.FindNearestIsland2D(startArea, qlr::Vector2(point.x, point.y));
}

int SessionNavalMap::GetStockpileIsland(const game::UnitOwner* owner)
{
    const VHPlayer* player = FindPlayer(owner);
    const IslandModel* stockpile = player ? player->GetStockpile() : nullptr;
    return stockpile ? stockpile->GetArea() : -1;
}

bool SessionNavalMap::PlanNavalPath(game::NavalBasic& record, const qlr::Vector3& target, bool append, bool issue)
{
    NavalUnit* unit = record.GetNavalUnit();
    if (!unit)
        return false;
    return m_game.GetSubsystems().carrierOrders.PathProcessNaval(unit, qlr::Vector2(target.x, target.y), append, issue);
}

int SessionNavalMap::GetPlayerCount()
{
    return int(m_game.GetPlayerCount());
}

bool SessionNavalMap::IsGameState1()
{
    return m_game.GetGameState() == 1;
}

game::NavalMapSession::TimeWarp SessionNavalMap::GetTimeWarp()
{
    TimeWarp warp;
    const TimeWarpController* controller = m_game.GetTimeWarpController();
    if (!controller)
        return warp;
    const TimeWarpController::SavedState state = controller->GetSavedState();
    warp.running = controller->GetFactor() > 1.0f;
    warp.stopping = state.state == TimeWarpEnding || state.state == TimeWarpEnded;
    warp.target = state.otherIsland;
    return warp;
}

void SessionNavalMap::StopTimeWarp(bool arrival)
{
    if (arrival)
        qlr::LogSeamF(1, "Naval: the time warp ends on arrival");
    // A stop the carrier's course asked for is marked as such.
    TimeWarpController* warp = m_game.GetTimeWarpController();
    if (m_game.TimeWarp(false, true) && arrival && warp)
        warp->SetCourseFlag();
}

void SessionNavalMap::RaiseGameEvent(const char* name)
{
    qlr::LogSeamF(1, "Naval: game event \"%s\"", name);
    m_game.OnGameEvent(name);
}

void SessionNavalMap::OnCarrierArrived(game::CarrierBasic& carrier, const qlr::Vector3& position, int island)
{
    const VHPlayer* owner = FindPlayer(carrier.GetPlayer());
    qlr::LogSeamF(1, "Naval: carrier of %s arrived at island %s (%.1f, %.1f)",
                  owner ? owner->GetName().c_str() : "none", IslandName(m_game.GetIsland(island)),
                  double(position.x), double(position.y));
    m_game.OnGameEvent("carrierarrived");
}

bool SessionNavalMap::AcceptCarrierArrival(int currentIsland, int island)
{
    const IslandModel* current = currentIsland >= 0 ? m_game.GetIsland(currentIsland) : nullptr;
    const IslandModel* reached = island >= 0 ? m_game.GetIsland(island) : nullptr;
    return CampaignEvents::OnCarrierReachedDestination(current ? current->GetEntity() : nullptr,
                                                       reached ? reached->GetEntity() : nullptr);
}

void SessionNavalMap::ShowArrival(int area, bool accepted, bool stopping, unsigned viewFlags)
{
    const IslandModel* island = area >= 0 ? m_game.GetIsland(area) : nullptr;
    qlr::LogSeamF(1, "Naval: the carrier reached island %s (%s%s, view 0x%x)", IslandName(island),
                  accepted ? "accepted" : "refused", stopping ? ", time warp ending" : "", viewFlags);
    if (accepted && island)
        if (auto* entity = dynamic_cast<qlr::Entity*>(island->GetEntity()))
            m_game.CenterMapTo(entity);
}

void SessionNavalMap::OnBarqueArrived(game::BarqueBasic& barque)
{
    const game::UnitOwner* owner = barque.GetPlayer();
    const VHPlayer* player = FindPlayer(owner);
    qlr::LogSeamF(1, "Naval: barque of %s alongside the carrier", player ? player->GetName().c_str() : "none");
    if (!owner || !owner->IsLocalOwner())
        return;
    barque.BeginUnloading();
    if (RadioProtocol* radio = m_game.GetRadio())
        radio->QueueMessage(RadioBarqueArrived);
}

void SessionNavalMap::UnloadBarque(game::BarqueBasic& barque)
{
    const VHPlayer* owner = FindPlayer(barque.GetPlayer());
    GameStorage* cargo = owner ? owner->GetBarqueStorage() : nullptr;
    GameStorage* carrier = owner ? owner->GetCarrierStorage() : nullptr;
    const int moved = cargo && carrier ? cargo->MoveAllTo(*carrier) : 0;
    qlr::LogSeamF(0, "Naval: barque of %s unloaded %d items at the carrier", owner ? owner->GetName().c_str() : "none",
                  moved);
    // The bodies it brought may rebuild the side's lost units.
    if (VHPlayer* side = FindPlayer(barque.GetPlayer()))
        side->RebuildDestroyedUnits();
    CampaignEvents::OnBarqueDockToCarrier();
}

void SessionNavalMap::LoadBarque(game::BarqueBasic& barque)
{
    const VHPlayer* owner = FindPlayer(barque.GetPlayer());
    GameStorage* stockpile = owner ? owner->GetStockpileStorage() : nullptr;
    GameStorage* cargo = owner ? owner->GetBarqueStorage() : nullptr;
    const int moved = stockpile && cargo ? stockpile->MoveAllTo(*cargo) : 0;
    qlr::LogSeamF(0, "Naval: barque of %s loaded %d items at the stockpile", owner ? owner->GetName().c_str() : "none",
                  moved);
}

bool SessionNavalMap::GetVisibilityRange(const game::UnitOwner* owner, const qlr::Vector3& at, float& range)
{
    const VHPlayer* player = FindPlayer(owner);
    const EnvironmentManager* environment = GetEnvironmentManager();
    return player && environment && environment->GetVisibilityRange(player->GetID(), at, range);
}

float SessionNavalMap::GetWorldTimeSlice()
{
    const double slice = m_game.GetWorldTimeSlice();
    return std::isfinite(slice) && slice > 0.0 ? float(slice) : 0.0f;
}
