#include "ZeveDed/StrategyMap/RouteFollower.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/StrategyMap/RouteVehicle.h"
#include "core/qlr_serialize.h"
#include "datalib/generated/TemplateRecords.h"
#include "math/qlr_matrix.h"

namespace strategymap {

namespace {

qlr::Matrix43 HeadingAt(float heading, const qlr::Vector3& position)
{
    qlr::Matrix43 m(true);
    m.SetRotationZ(heading);
    m.m[3] = position;
    return m;
}

} // namespace

void RouteFollower::Reset()
{
    m_progress = 0.0f;
    m_route.Free();
}

void RouteFollower::Reserve(int n)
{
    m_progress = 0.0f;
    m_route.Reserve(n);
}

float RouteFollower::SpeedRatio() const
{
    const float top = m_record ? m_record->Speed : 0.0f;
    return top > 0.0f ? m_speed / top : 0.0f;
}

float RouteFollower::ArrivalFactor() const
{
    const float length = m_route.GetLength();
    const float remaining = length - length * m_progress;
    const float dcc = m_record ? m_record->Dcc : 0.0f;
    if (!(dcc > 0.0f) || dcc < remaining)
        return 1.0f;
    return remaining / dcc + 0.1f;
}

void RouteFollower::Advance(qlr::Matrix43& out, RouteVehicle& vehicle, float dt, float speedFactor)
{
    const float length = m_route.GetLength();
    if (!(length > 0.0f)) {
        Finish(out, vehicle);
        return;
    }
    const float covered = length * m_progress;
    const float arrival = ArrivalFactor();
    const qlr::Vector3 p = m_route.PositionAt(m_progress);
    m_heading = m_route.HeadingAt(m_progress);
    AngleValue& heading = vehicle.GetRouteHeading();
    heading.Approach(m_heading, dt, 0.25f);

    const float speed = m_record ? m_record->Speed : 0.0f;
    const float slow = m_record ? m_record->SlowSpeed : 0.0f;
    const float top = (vehicle.IsSailingSlow() ? slow : speed) * speedFactor;
    if (m_speed == 0.0f || arrival == 1.0f)
        m_speed += (m_record ? m_record->Acc : 0.0f) * dt;
    m_speed = std::min(m_speed, top);

    const float turn = std::fabs(AngleValue::Delta(heading.Get(), m_heading));
    const float off = 1.0f - std::clamp(turn / StallAngle, 0.001f, 1.0f);
    const float alignment = off * off * off;
    const float step = arrival * alignment * dt * m_speed * StepScale;
    vehicle.ReportRouteSpeed(100.0f * step);

    m_progress = (covered + step) / length;
    if (m_progress < 1.0f) {
        out = HeadingAt(heading.Get(), p);
        return;
    }
    Finish(out, vehicle);
}

void RouteFollower::Finish(qlr::Matrix43& out, RouteVehicle& vehicle)
{
    AngleValue& heading = vehicle.GetRouteHeading();
    if (m_route.GetControlCount() > 0) {
        m_heading = m_route.HeadingAt(1.0f);
        heading = AngleValue(m_heading);
        out = HeadingAt(heading.Get(), m_route.LastControlPoint());
    } else {
        out = HeadingAt(heading.Get(), vehicle.GetRouteMapPosition());
    }
    Reset();
}

void RouteFollower::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteFloat(m_progress);
    out.WriteFloat(m_reserved);
    out.WriteFloat(m_speed);
    out.WriteFloat(m_heading);
    m_route.Write(out);
}

bool RouteFollower::Read(qlr::SerializeInputAdapter& in)
{
    const float progress = in.ReadFloat();
    const float reserved = in.ReadFloat();
    const float speed = in.ReadFloat();
    const float heading = in.ReadFloat();
    // The progress is a share of the route and the speed never negative.
    if (in.HasReadError() || !(progress >= 0.0f && progress <= 1.0f) || !std::isfinite(reserved) ||
        !(speed >= 0.0f) || !std::isfinite(speed) || !std::isfinite(heading))
        return false;
    StrategicRoute route;
    if (!route.Read(in))
        return false;
    m_progress = progress;
    m_reserved = reserved;
    m_speed = speed;
    m_heading = heading;
    m_route = std::move(route);
    return true;
}

} // namespace strategymap
