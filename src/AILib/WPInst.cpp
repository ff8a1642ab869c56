#include "AILib/WPInst.h"

#include <cmath>

#include "AILib/AIWayPoint.h"
#include "core/qlr_serialize.h"

namespace {
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
}

WPInst::WPInst(qlr::ScriptModule* module) : NamedAIScriptInstance(module, "WPInst") {}

void WPInst::SetUp(const qlr::Vector3& position, float yawDegrees, float arcDegrees, float range,
                   std::uint32_t flags)
{
    const float yaw = yawDegrees * kDegreesToRadians;
    Init(position, qlr::Vector3(std::cos(yaw), std::sin(yaw), 0.0f), arcDegrees, range, flags);
}

void WPInst::Init(const qlr::Vector3& position, const qlr::Vector3& direction, float arcDegrees, float range,
                  std::uint32_t flags)
{
    m_position = position;
    m_direction = direction;
    m_arc = arcDegrees;
    m_range = range;
    m_halfArcCosine = std::cos(arcDegrees * 0.5f * kDegreesToRadians);
    m_flags = flags;
    m_locked = false;
}

void WPInst::SetUp(const AIWayPoint& point)
{
    SetUp(point.GetWayPointPosition(), point.GetWayPointYaw(), point.GetWayPointArc(), point.GetWayPointRange(),
          point.GetWayPointFlags());
}

bool WPInst::InCone(const qlr::Vector3& point) const
{
    const float dx = point.x - m_position.x;
    const float dy = point.y - m_position.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float dot = length > 0.0f ? (dx * m_direction.x + dy * m_direction.y) / length : 0.0f;
    return dot >= m_halfArcCosine;
}

bool WPInst::ProvidesCover(const qlr::Vector3& point) const
{
    return (m_flags & kCover) != 0 && InCone(point);
}

bool WPInst::IsGoodForSnipe(const qlr::Vector3& point) const
{
    return (m_flags & kSnipe) != 0 && InCone(point);
}

void WPInst::Serialize(qlr::SerializeOutputAdapter& out)
{
    out.WriteVector3(m_position);
    out.WriteVector3(m_direction);
    out.WriteFloat(m_arc);
    out.WriteFloat(m_range);
    out.WriteFloat(m_halfArcCosine);
    out.WriteUInt32(m_flags);
    out.WriteBool(m_locked);
}

void WPInst::Serialize(qlr::SerializeInputAdapter& in)
{
    in.ReadVector3(m_position);
    in.ReadVector3(m_direction);
    m_arc = in.ReadFloat();
    m_range = in.ReadFloat();
    m_halfArcCosine = in.ReadFloat();
    m_flags = in.ReadUInt32();
    m_locked = in.ReadBool();
}
