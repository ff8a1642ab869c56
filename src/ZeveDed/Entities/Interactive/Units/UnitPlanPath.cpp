// The unit's lines on the strategic map: the route it follows (its first
// point tracks the unit, its waypoints are consumed as the unit reaches
// them), the line through the route points of its planned actions, and the
// simplification that keeps a map line readable at the map's zoom.
#include "ZeveDed/Entities/Interactive/Units/Unit.h"

#include "AILib/UnitAI/UnitAction.h"

#include <cmath>

#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/Units/UnitServices.h"

namespace game {

namespace {

// The style that shows its plan path although it is no carrier unit.
constexpr int PathStyleOutsideCarrier = 6642;
// Map points near an obstacle (world units, in x and y) always stay.
constexpr float ObstacleReach = 64.0f;

bool NearObstacle(const qlr::Vector3& world, const std::vector<qlr::Vector3>& obstacles)
{
    for (const qlr::Vector3& o : obstacles) {
        const float dx = o.x - world.x, dy = o.y - world.y;
        if (dx * dx + dy * dy <= ObstacleReach * ObstacleReach)
            return true;
    }
    return false;
}

} // namespace

void Unit::SimplifyMapPath(std::vector<qlr::Vector3>& points, float minimumLength,
                           const std::vector<qlr::Vector3>& obstacles)
{
    if (points.size() < 3)
        return;
    UnitServices& services = UnitServices::Get();
    const float t = minimumLength * services.GetMapZoomRatio();
    for (int pass = 0; pass < 2; ++pass) {
        qlr::Vector3 prev = points[0];
        std::size_t i = 1;
        while (i + 1 < points.size()) {
            const qlr::Vector3 a = points[i] - prev;
            const qlr::Vector3 b = points[i + 1] - points[i];
            if (NearObstacle(services.StrategyToAction(points[i]), obstacles)) {
                prev = points[i++];
                continue;
            }
            // The differences are not normalised: only long, nearly straight
            // runs pass 0.9.
            if (a.Length() < t || b.Length() < t || qlr::Vector3::Dot(a, b) > 0.9f) {
                points.erase(points.begin() + std::ptrdiff_t(i));
                continue;
            }
            prev = points[i++];
        }
    }
}

const UnitAction* Unit::GetDisplayedAction() const
{
    const EntityAI* ai = GetAI();
    return ai ? ai->GetFrontAction() : nullptr;
}

void Unit::UpdateStrategicPath(float radius)
{
    UnitServices& services = UnitServices::Get();
    EntityBasic* record = GetOwner();
    EntityBasic::PathLine* line = record ? record->GetPathLine() : nullptr;
    if (record && record->IsActive() && line && !line->points.empty()) {
        const qlr::Vector3 centre = GetCenter();
        const qlr::Vector3 next = services.StrategyToAction(line->points.size() > 1 ? line->points[1] : line->points[0]);
        line->points[0] = services.ActionToStrategy(centre);
        if (record->m_returning && line->points.size() > 1) {
            UnitOwner* owner = record->GetPlayer();
            EntityBasic* carrier = owner ? owner->GetCarrierBasic() : nullptr;
            InteractiveEntity* carrierEntity = carrier ? carrier->GetEntity() : nullptr;
            if (carrierEntity)
                line->points.back() = services.ActionToStrategy(carrierEntity->GetCenter());
        }
        if (services.IsMapShown())
            record->RefreshPathLine();
        else if (record->m_hasMarker)
            record->m_markerPosition = centre;
        if ((next - centre).Length() < radius) {
            line->points.erase(line->points.begin());
            if (line->points.empty())
                record->DeletePathLine();
        }
        return;
    }
    EntityAI* ai = GetAI();
    if (!ai || services.IsMapShown() || !IsPlayerControlled())
        return;
    // A finished action leaves the plan: the one behind it is shown next.
    services.ShowPlanAction(this, GetDisplayedAction());
}

void Unit::UpdatePlanPathDisplay()
{
    UnitServices& services = UnitServices::Get();
    EntityAI* ai = GetAI();
    EntityBasic* record = GetOwner();
    if (!ai || !services.IsMapShown() || !services.ShowsPlanPaths() || !ai->HasActions()) {
        if (record)
            record->DeletePathLine();
        return;
    }
    UnitOwner* owner = record ? record->GetPlayer() : nullptr;
    if (!owner || !owner->IsLocalOwner())
        return;
    const EntityStyleInfo* style = GetStyleInfo();
    if (!IsCarrierUnit() && !(style && style->id == PathStyleOutsideCarrier))
        return;
    EntityBasic::PathLine& line = record->MakePathLine();
    line.points.clear();
    line.points.push_back(services.ActionToStrategy(GetOrigin()));
    const std::vector<qlr::Vector3> none;
    for (UnitAction* action : ai->GetActions()) {
        std::vector<qlr::Vector3> route;
        if (!action->GetWaypoints(route) || route.empty())
            continue;
        std::vector<qlr::Vector3> points;
        points.reserve(route.size());
        for (const qlr::Vector3& p : route)
            points.push_back(services.ActionToStrategy(p));
        SimplifyMapPath(points, 320.0f * 0.01f, m_hasDriver ? m_driverObstacles : none);
        line.points.insert(line.points.end(), points.begin(), points.end());
    }
    if (line.points.size() == 1) {
        line.points.clear();
        return;
    }
    const unsigned colour = owner->GetColourEntry(IsPlayerControlled() ? 1u : 0u);
    const unsigned alpha = ai->m_planSuspended ? 95u : 255u;
    line.colour = (colour & 0x00FFFFFFu) | (alpha << 24);
    record->RefreshPathLine();
}

} // namespace game
