// The orders of the strategic map: the carrier sent to a position or an
// island, its naval moves planned round the islands, docking, its path
// turned into waypoints, and the other units' moves and orders.
#include "ZeveDed/Session/SessionCarrierOrders.h"

#include <cmath>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/NavalUnit.h"
#include "ZeveDed/Entities/MapOrderQueries.h"
#include "ZeveDed/Entities/PlayerOrders.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/StandIns/StrategyObject.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/CampaignEvents.h"
#include "ZeveDed/Session/CoursePlanner.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/PointerController.h"
#include "ZeveDed/Shell/TimeWarpController.h"
#include "ZeveDed/Shell/UIManager.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "core/qlr_logseam.h"
#include "resources/qlr_vobject.h"

namespace {

NavalUnit* CarrierOf(const VHPlayer* player)
{
    game::EntityBasic* record = player ? const_cast<VHPlayer*>(player)->GetCarrierBasic() : nullptr;
    return record ? record->GetNavalUnit() : nullptr;
}

qlr::Vector2 MapPoint(const qlr::Vector3& point)
{
    return qlr::Vector2(point.x, point.y);
}

} // namespace

bool SessionCarrierOrders::SendCarrierToPosition(VHPlayer* player, const qlr::Vector3& position, float heading)
{
    NavalUnit* carrier = CarrierOf(player);
    if (!carrier || m_game.FindNearestIsland2D(position.x, position.y) < 0)
        return false;
    const qlr::Vector2 target = MapPoint(position);
    if (heading == -1.0f)
        return PathProcessNaval(carrier, target, false, true);
    const float radians = heading * 3.14159265358979f / 180.0f;
    const qlr::Vector2 d(10.0f * std::cos(radians), 10.0f * std::sin(radians));
    if (!PathProcessNaval(carrier, target - d, false, true))
        return false;
    PathProcessNaval(carrier, target + d, true, true);
    return true;
}

bool SessionCarrierOrders::SendCarrierToIsland(VHPlayer* player, int island)
{
    NavalUnit* carrier = CarrierOf(player);
    const IslandModel* target = m_game.GetIsland(island);
    if (!carrier || !target)
        return false;
    const qlr::Vector2 centre = carrier->GetMapCentre();
    const int dock = target->FindFreeDockPoint(qlr::Vector3(centre.x, centre.y, 0.0f), int(player->GetID()));
    if (dock < 0) {
        m_game.OnGameEvent("carriernofreedockpoint");
        return false;
    }
    return PathProcessNaval(carrier, MapPoint(target->GetDockPoints()[size_t(dock)]), false, true);
}

bool SessionCarrierOrders::SendControlledCarrierToIsland(int island)
{
    if (m_game.IsCampaignRunning()) {
        const IslandModel* target = m_game.GetIsland(island);
        if (!CampaignEvents::OnBeforeCarrierToIsland(target ? target->GetEntity() : nullptr))
            return false;
    }
    if (!SendCarrierToIsland(m_game.GetControlledPlayer(), island))
        return false;
    // The voyage a time warp may now carry the carrier on.
    if (TimeWarpController* warp = m_game.GetTimeWarpController())
        warp->SetRoute(m_game.GetIslandIndex(m_game.GetCurrentIsland()), island);
    return true;
}

bool SessionCarrierOrders::PathProcessNaval(NavalUnit* unit, const qlr::Vector2& target, bool append, bool issue)
{
    if (!unit)
        return false;
    CoursePlanner& planner = m_game.GetCoursePlanner();
    StrategyObject& path = unit->GetStrategyObject();
    const qlr::Vector2 centre = unit->GetMapCentre();
    const int targetIsland = planner.FindNearestIsland2D(target);
    const int unitIsland = planner.FindNearestIsland2D(centre);
    const int currentIsland = m_game.GetIslandIndex(m_game.GetCurrentIsland());
    if (targetIsland == -1 || unitIsland == -1 || currentIsland == -1) {
        qlr::LogSeamF(0, "!!! PathProcess() targetIslandID == %d || entityIslandID == %d || currentIslandID == %d",
                      targetIsland, unitIsland, currentIsland);
        return false;
    }
    qlr::Vector2 goal = target;
    int kind = CoursePlanner::RouteOpenSea;
    if (!unit->IsFlying()) {
        if (targetIsland == currentIsland && unitIsland == currentIsland) {
            const IslandModel& here = *m_game.GetIsland(currentIsland);
            const qlr::Vector2 c = MapPoint(here.GetPosition());
            const float r2 = here.GetRadius() * here.GetRadius();
            if (qlr::Vector2::DistanceSq(target, c) < r2 || qlr::Vector2::DistanceSq(centre, c) < r2)
                kind = RouteLocal;
        } else {
            int dock = -1;
            kind = planner.FindDockApproach(centre, path, targetIsland, goal, dock, append);
        }
    }
    if (kind == CoursePlanner::RouteNone)
        return false;
    if (!append) {
        path.Reset();
        unit->ClearWaypoints();
    }
    m_carrierOrderGiven = true;
    if (path.IsEmpty())
        path.AppendPoint(centre);
    auto detours = [&]() {
        const IslandModel* own = m_game.GetIsland(unit->GetIslandNumber());
        if (path.GetPointCount() < 2 && own)
            planner.PlanIslandExit(*own, centre, path, goal);
        planner.PlanCourse(path, goal, own, m_game.GetIsland(targetIsland), 0.0f);
    };
    if (kind == CoursePlanner::RouteDock) {
        unit->SetDestinationIsland(targetIsland);
        detours();
        DockNearbyIsland(unit, path, path.IsEmpty() ? goal : path.GetLastPoint(), targetIsland);
    } else if (kind == CoursePlanner::RouteOpenSea) {
        detours();
        path.AppendPoint(goal);
    } else {
        AddLocalMove(unit, goal);
    }
    unit->OnPathChanged();
    if (!append)
        CommandCarrier(unit, issue);
    return true;
}

void SessionCarrierOrders::AddLocalMove(NavalUnit* unit, const qlr::Vector2& target)
{
    const AIManager* ai = GetAIManager();
    const qlr::Vector3 action = m_game.Strategy2Action(qlr::Vector3(target.x, target.y, 0.0f));
    const float to[3] = {action.x, action.y, action.z};
    if (ai && !ai->CanCarrierReach(to)) {
        const game::UnitOwner* owner = unit->GetOwnerPlayer();
        if (owner && owner->IsLocalOwner())
            m_game.OnGameEvent("carriernoautosail");
        return;
    }
    unit->GetStrategyObject().AppendPoint(target);
}

bool SessionCarrierOrders::MoveUnitTo(game::EntityBasic* unit, const qlr::Vector2& position, bool append)
{
    if (!unit)
        return false;
    game::InteractiveEntity* entity = unit->GetEntity();
    const game::UnitOwner* owner = unit->GetPlayer();
    if (!owner && entity)
        owner = m_game.FindPlayerByObject(entity->GetPlayer());
    if (!(owner && owner->IsLocalOwner()))
        append = false;
    StrategyObject& course = unit->GetCourse();
    if (!append)
        course.Reset();
    m_carrierOrderGiven = true;
    const qlr::Vector3 action = m_game.Strategy2Action(qlr::Vector3(position.x, position.y, 0.0f));
    const AIManager* ai = GetAIManager();
    const AIManager::NavigationAgent* agent = nullptr;
    if (ai && ai->HasNavigationGraph()) {
        agent = ai->GetNavigationAgent(entity);
        if (!agent && unit->IsRoridu())
            agent = ai->GetDefaultAgent(1);
    }
    if (agent) {
        float radius = agent->radius;
        float depth = agent->depth;
        auto* pointed = m_game.GetPointedUnit() ? dynamic_cast<game::InteractiveEntity*>(m_game.GetPointedUnit()->GetShownEntity()) : nullptr;
        if (agent->kind == 1 && pointed && pointed->IsInteractive()) {
            // Near enough to the pointed unit's body, at any depth.
            const qlr::VObject* body = pointed->GetVObject();
            radius += 2.0f * (body ? body->GetBoundingSphere() : 0.0f);
            depth = -1.0f;
        }
        const qlr::Vector3 reached =
            ai->FindNearestReachable(*agent, action, radius, depth, AIManager::DefaultMoveRequest & ~2u);
        if (std::fabs(reached.x) < 0.001f && std::fabs(reached.y) < 0.001f && std::fabs(reached.z) < 0.001f)
            return true;
        course.AppendPoint(MapPoint(m_game.Action2Strategy(reached)));
    } else {
        course.AppendPoint(position);
    }
    CommandUnit(entity, action, append, true);
    return true;
}

void SessionCarrierOrders::CommandUnit(game::GameEntity* unit, const qlr::Vector3& position, bool replace, bool issue)
{
    auto* entity = dynamic_cast<game::InteractiveEntity*>(unit);
    game::EntityBasic* record = entity ? entity->GetOwner() : nullptr;
    NavalUnit* naval = record ? record->GetNavalUnit() : nullptr;
    // The unit's strategy object: a naval unit's course, else its marker on
    // the map.
    if (!entity || (!naval && !entity->GetMarker()))
        return;
    if (record && record->GetKind() == game::EntityBasic::KindCarrier) {
        CommandCarrier(naval, issue);
        return;
    }
    const UIManager* ui = GetUIManager();
    const int pointerState = PointerController::StateOf(ui ? ui->GetPointerController() : nullptr);
    if (pointerState == 0 || pointerState == 5 || !m_game.GetControlledPlayer())
        return;
    game::MapOrderQueries& queries = m_game.GetMapOrderQueries();
    game::PlayerOrders& orders = m_game.GetPlayerOrders();
    game::UnitOwner* player = m_game.GetControlledPlayer();
    const std::uint32_t appendFlag = replace ? 0u : 1u;
    if (m_game.GetPointedUnit()) {
        auto* target = dynamic_cast<game::InteractiveEntity*>(m_game.GetPointedUnit()->GetShownEntity());
        if (!target || !target->IsInteractive())
            return;
        if (queries.CanTakeAboard(target, entity))
            orders.OrderBoard(player, target);
        else if (queries.HangarTakes(target, entity))
            orders.OrderDock(player, target);
        else if (target->IsAttackable())
            orders.OrderAttack(player, target);
        return;
    }
    if (m_game.GetPointedMarker()) {
        game::GameEntity* target = m_game.GetPointedMarker()->GetShownEntity();
        if (!target)
            return;
        if (target == m_game.GetControlledPlayer()->GetCarrier() && m_game.IsControlModeFull())
            orders.OrderMove(player, game::PlayerOrders::MoveToCarrier, appendFlag, position);
        else if (queries.CanTakeAboard(target, entity))
            orders.OrderBoard(player, target);
        else if (queries.HangarTakes(target, entity))
            orders.OrderDock(player, target);
        return;
    }
    if (pointerState == 4) {
        orders.OrderMove(player, game::PlayerOrders::MoveToPoint, appendFlag, position);
        if (entity->IsCarrierUnit())
            m_game.OnCarrierUnitEvent(entity, "waypoint");
    }
}

void SessionCarrierOrders::CommandCarrier(NavalUnit* unit, bool issue)
{
    if (m_game.HasNetHost()) {
        m_game.OnGameEvent("carriernetwork");
        ClearCarrierOrder(true, true);
        return;
    }
    if (unit && unit->HasOrderState())
        BuildCarrierWaypoints(unit, issue);
}

int SessionCarrierOrders::BuildCarrierWaypoints(NavalUnit* unit, bool routed)
{
    if (!unit || !unit->HasOrderState())
        return 0;
    StrategyObject& path = unit->GetStrategyObject();
    return m_game.GetCoursePlanner().BuildCarrierWaypoints(path, *unit, routed, path.HasOrder());
}

void SessionCarrierOrders::DockNearbyIsland(NavalUnit* unit, StrategyObject& path, const qlr::Vector2& point, int island)
{
    const IslandModel* target = m_game.GetIsland(island);
    const auto* player = unit ? dynamic_cast<const VHPlayer*>(unit->GetOwnerPlayer()) : nullptr;
    if (!target || !player)
        return;
    const int dock = target->FindFreeDockPoint(qlr::Vector3(point.x, point.y, 0.0f), int(player->GetID()));
    if (dock < 0) {
        qlr::LogSeamF(0, "Player \"%s\" cannot dock nearby island \"%s\", no dockpoints left...",
                      player->GetName().c_str(), target->GetName().c_str());
        return;
    }
    qlr::Vector2 position = MapPoint(target->GetDockPoints()[size_t(dock)]);
    const VHPlayer* other = player->IsLocalOwner() ? m_game.GetEnemyPlayer() : m_game.GetControlledPlayer();
    const NavalUnit* otherCarrier = CarrierOf(other);
    if (target == m_game.GetCurrentIsland() && otherCarrier && otherCarrier->GetIslandNumber() == island)
        position = FindReachablePoint(position, MapPoint(target->GetPosition()));
    unit->SetDockPosition(qlr::Vector3(position.x, position.y, 0.0f));
    m_game.GetCoursePlanner().PlanIslandApproach(path, point, position, *target);
}

qlr::Vector2 SessionCarrierOrders::FindReachablePoint(const qlr::Vector2& point, const qlr::Vector2& centre) const
{
    const AIManager* ai = GetAIManager();
    if (!ai)
        return point;
    // The point's axes: outwards from the island's centre and beside it.
    qlr::Vector2 out = point - centre;
    out.Normalize();
    const qlr::Vector2 side(out.y, -out.x);
    const qlr::Vector3 from = m_game.Strategy2Action(qlr::Vector3(point.x, point.y, 0.0f));
    const float fromArray[3] = {from.x, from.y, -3200.0f};
    const float along[] = {-10.0f, 10.0f, 30.0f, 50.0f, 70.0f, 90.0f};
    const float across[] = {-50.0f, 50.0f};
    for (float a : along)
        for (float b : across) {
            // Offsets in action units, the map's scale 0.01.
            const qlr::Vector2 tried = point + out * (a * 0.01f) + side * (b * 0.01f);
            const qlr::Vector3 to = m_game.Strategy2Action(qlr::Vector3(tried.x, tried.y, 0.0f));
            const float toArray[3] = {to.x, to.y, -3200.0f};
            if (ai->GetPathLength(fromArray, toArray) >= 0.0f)
                return tried;
        }
    return point;
}

void SessionCarrierOrders::ClearCarrierOrder(bool clearFlag, bool clearDisplay)
{
    if (clearDisplay) {
        auto* unit = dynamic_cast<game::InteractiveEntity*>(m_game.GetCurrentUnit());
        game::EntityBasic* record = unit ? unit->GetOwner() : nullptr;
        if (NavalUnit* naval = record ? record->GetNavalUnit() : nullptr)
            naval->ReleaseOrderState();
    }
    if (clearFlag)
        m_carrierOrderGiven = false;
}
