#include "ZeveDed/Entities/WayPoint.h"

#include <cmath>

#include "core/qlr_serialize.h"
#include "world/qlr_entitysource.h"

namespace game {

WayPoint::WayPoint(const qlr::Class* cls, const qlr::EntitySource* source) : WayPointBase(cls, source)
{
    ReadWayPointKeys(source);
}

void WayPoint::InitFromSource(const qlr::EntitySource* source)
{
    WayPointBase::InitFromSource(source);
    ReadWayPointKeys(source);
}

void WayPoint::ReadWayPointKeys(const qlr::EntitySource* source)
{
    if (!source)
        return;
    m_horizontalFOV = ReadClampedFloat(source, "horizontalFOV", 0.0f, 0.0f, 360.0f);
    m_verticalFOV = ReadClampedFloat(source, "verticalFOV", 0.0f, 0.0f, 360.0f);
    m_flags = static_cast<std::uint32_t>(source->GetIntDef(qlr::CStr("flags"), 0));
}

void WayPoint::Serialize(qlr::SerializeOutputAdapter& out)
{
    out.WriteUInt32(m_flags);
    out.WriteFloat(m_horizontalFOV);
    out.WriteFloat(m_verticalFOV);
    GameEntity::Serialize(out);
}

void WayPoint::Serialize(qlr::SerializeInputAdapter& in)
{
    const std::uint32_t flags = in.ReadUInt32();
    const float horizontal = in.ReadFloat();
    const float vertical = in.ReadFloat();
    if (in.HasReadError())
        return;
    const std::uint32_t previousFlags = m_flags;
    const float previousHorizontal = m_horizontalFOV;
    const float previousVertical = m_verticalFOV;
    m_flags = flags;
    m_horizontalFOV = horizontal;
    m_verticalFOV = vertical;
    GameEntity::Serialize(in);
    if (!in.HasReadError())
        return;
    // The game entity's record could not be read: nothing is taken.
    m_flags = previousFlags;
    m_horizontalFOV = previousHorizontal;
    m_verticalFOV = previousVertical;
}

} // namespace game
