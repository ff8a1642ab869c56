#include "ZeveDed/StrategyMap/StrategyRadarLine.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/StrategyMap/MapClock.h"
#include "ZeveDed/StrategyMap/StrategyGeometry.h"
#include "ZeveDed/StrategyMap/StrategyLineMesh.h"

namespace game {

StrategyRadarLine::StrategyRadarLine(const qlr::Class* cls, const qlr::EntitySource* source)
    : StrategyTelemetry(cls, source)
{
    InitFromSource(source);
}

void StrategyRadarLine::CreateMeshes()
{
    SetMesh(new strategymap::StrategyLineMesh(MaterialName));
    Update();
}

void StrategyRadarLine::SetSweepLength(float a, float b)
{
    if (auto* line = dynamic_cast<strategymap::StrategyLineMesh*>(GetMesh()))
        line->SetOneSidedLine(this, qlr::Vector2(a, 0.0f), qlr::Vector2(b, 0.0f), 0.33f * a, 0.33f * a);
}

void StrategyRadarLine::Place(const qlr::Matrix43& parent)
{
    const float step = GetTimeSlice() * SweepSpeed;
    m_angle -= strategymap::MapClock::TimeFactor() * step;
    if (!std::isfinite(m_angle))
        m_angle = 0.0f;
    m_angle = std::fmod(m_angle, 360.0f);
    m_rotation = qlr::Matrix33::RotationZ(m_angle);
    qlr::Matrix43 local(true);
    local.SetMatrix33(m_rotation);
    SetMatrix(local * parent);
}

float StrategyRadarLine::SweepFactor(const qlr::Vector3& p, float x) const
{
    const qlr::Vector3 origin = GetOrigin();
    qlr::Vector3 l(p.x - origin.x, p.y - origin.y, 0.0f);
    float f = 1.0f;
    float g = 1.0f;
    if (std::fabs(l.x) > 1.0f || std::fabs(l.y) > 1.0f) {
        const float dist = std::sqrt(l.x * l.x + l.y * l.y);
        const float reach = m_sweepRadius;
        // The fall-off past the edge scales with this line's own radius.
        const float edge = 0.05f * reach;
        if (dist < reach + edge) {
            f = dist > reach && edge > 0.0f ? (dist - reach) / edge : 1.0f - std::clamp(dist / 4.0f, 0.0f, 1.0f);
            const qlr::Vector3 turned = m_rotation.TransformVector(l);
            const float theta = strategymap::Atan2Positive(turned.x, turned.y);
            const float k = 1.0f - std::clamp(theta * 2.0f / (2.0f * 3.14159265358979f), 0.0f, 1.0f);
            g = k * k;
        }
    }
    return g + (x - g) * f;
}

} // namespace game
