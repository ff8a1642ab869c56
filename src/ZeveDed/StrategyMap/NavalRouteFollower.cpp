#include "ZeveDed/StrategyMap/NavalRouteFollower.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Records/NavalBasic.h"
#include "ZeveDed/Entities/Records/NavalRecordHost.h"
#include "core/qlr_logseam.h"
#include "datalib/generated/TemplateRecords.h"
#include "math/qlr_matrix.h"

namespace strategymap {

namespace {

// The ship's NavalVehicle row through the record's style, else its ship's
// own; null without one or for the table's empty row.
const CNavalVehicleTemplate* NavalRowOf(const game::NavalBasic& record)
{
    const CEntityStyleTemplate* style = record.GetEffectiveStyle();
    const CVehicleTemplate* vehicle = style ? style->IDVehicleRef : nullptr;
    const CNavalVehicleTemplate* row = vehicle ? vehicle->NavalVehicle_idRef : nullptr;
    if (!(row && row->ID != -1))
        if (const auto* ship = dynamic_cast<const game::NavalRecordHost*>(record.GetEntity()))
            row = ship->GetNavalRow();
    return row && row->ID != -1 ? row : nullptr;
}

} // namespace

bool NavalRouteFollower::HasPath() const
{
    return m_follower.GetRoute().GetControlCount() > 0;
}

void NavalRouteFollower::Reset()
{
    m_moving = false;
    m_follower.Reset();
    m_reserved = 0;
}

void NavalRouteFollower::Reserve(std::size_t points)
{
    const std::size_t capped = std::min<std::size_t>(points, std::size_t(StrategicRoute::MaxSavedCount));
    m_reserved = capped;
    m_follower.Reserve(int(capped));
}

void NavalRouteFollower::SetStart(const qlr::Vector3& point)
{
    // A start drops the points before it: the room reserved is made anew.
    m_follower.Reserve(int(std::max<std::size_t>(m_reserved, 1)));
    m_follower.GetRoute().AddControlPoint(point);
    m_position = point;
}

void NavalRouteFollower::AddPoint(const qlr::Vector3& point)
{
    StrategicRoute& route = m_follower.GetRoute();
    const int capacity = route.GetControlCapacity();
    if (route.GetControlCount() >= capacity && capacity < StrategicRoute::MaxSavedCount) {
        // More points than were reserved: the room grows, the points stay.
        const std::vector<qlr::Vector3> held = route.GetControlPoints();
        m_reserved = std::size_t(std::min(std::max(capacity, 1) * 2, StrategicRoute::MaxSavedCount));
        m_follower.Reserve(int(m_reserved));
        for (const qlr::Vector3& p : held)
            route.AddControlPoint(p);
    }
    route.AddControlPoint(point);
}

void NavalRouteFollower::Start()
{
    StrategicRoute& route = m_follower.GetRoute();
    route.Build();
    m_moving = true;
    m_steps = 0;
    qlr::LogSeamF(0, "Route follower: %s sets out on %d control points, %d samples, %.1f map units",
                  m_record.IsCarrier() ? "carrier" : "barque", route.GetControlCount(), route.GetSampleCount(),
                  double(route.GetLength()));
}

void NavalRouteFollower::Start(float value)
{
    if (!HasPath() || !std::isfinite(value))
        return;
    m_follower.SetSpeed(std::max(value, 0.0f));
    Start();
}

bool NavalRouteFollower::IsSailingSlow() const
{
    return !(m_record.GetFuel() > 0.0f);
}

qlr::Vector3 NavalRouteFollower::GetRouteMapPosition() const
{
    return m_record.GetCenter();
}

void NavalRouteFollower::Advance(float dt, float efficiency)
{
    if (!m_moving || !std::isfinite(dt) || !std::isfinite(efficiency))
        return;
    m_follower.SetRecord(NavalRowOf(m_record));
    m_heading = AngleValue(m_record.GetMapHeading());
    const float factor = std::clamp(efficiency, 0.0f, 1.0f) * (std::isfinite(m_engineFactor) ? m_engineFactor : 1.0f);
    qlr::Matrix43 at(true);
    m_follower.Advance(at, *this, std::max(dt, 0.0f), factor);
    m_position = at.m[3];
    m_record.SetMapHeading(m_heading.Get());
    ++m_steps;
    // A finished route is freed.
    if (!m_follower.GetRoute().IsBuilt()) {
        m_moving = false;
        qlr::LogSeamF(0, "Route follower: %s reached its route's end at %.1f %.1f after %u steps",
                      m_record.IsCarrier() ? "carrier" : "barque", double(m_position.x), double(m_position.y),
                      m_steps);
    }
}

float NavalRouteFollower::GetTimeEstimate() const
{
    const RouteFollower& f = m_follower;
    const float remaining = f.GetRoute().GetLength() * (1.0f - f.GetProgress());
    const CNavalVehicleTemplate* row = NavalRowOf(m_record);
    const float speed = f.GetSpeed() > 0.0f ? f.GetSpeed() : (row ? row->Speed : 0.0f);
    if (!(remaining > 0.0f) || !(speed > 0.0f))
        return 0.0f;
    return remaining / (speed * RouteFollower::StepScale);
}

void NavalRouteFollower::Write(qlr::SerializeOutputAdapter& out) const
{
    m_follower.Write(out);
}

bool NavalRouteFollower::Read(qlr::SerializeInputAdapter& in)
{
    if (!m_follower.Read(in))
        return false;
    const StrategicRoute& route = m_follower.GetRoute();
    m_moving = route.IsBuilt();
    m_reserved = std::size_t(std::max(route.GetControlCapacity(), 0));
    StrategicRoute at = route;
    m_position = m_moving ? at.PositionAt(m_follower.GetProgress()) : m_record.GetCenter();
    return true;
}

} // namespace strategymap
