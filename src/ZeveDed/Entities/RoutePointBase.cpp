#include "ZeveDed/Entities/RoutePointBase.h"

#include <utility>

#include "core/qlr_serialize.h"
#include "world/qlr_entitysource.h"

namespace game {

RoutePointBase::RoutePointBase(const qlr::Class* cls, const qlr::EntitySource* source) : WayPointBase(cls, source)
{
    ReadRoutePointBaseKeys(source);
}

void RoutePointBase::InitFromSource(const qlr::EntitySource* source)
{
    WayPointBase::InitFromSource(source);
    ReadRoutePointBaseKeys(source);
}

void RoutePointBase::ReadRoutePointBaseKeys(const qlr::EntitySource* source)
{
    if (!source)
        return;
    m_utility = source->GetIntDef(qlr::CStr("Utility"), 0);
    const qlr::CStr next = source->GetStringDef(qlr::CStr("NextPoint"), qlr::CStr());
    m_nextPoint = next.cstr() ? next.cstr() : "";
    m_nextPointAsRead = m_nextPoint;
    // The origin is the null object's "coords".
}

const char* RoutePointBase::GetRoutePointName() const
{
    const char* name = GetName();
    return name ? name : "";
}

void RoutePointBase::Serialize(qlr::SerializeOutputAdapter& out)
{
    out.WriteString(qlr::CStr(m_nextPoint.c_str()));
    out.WriteUInt32(static_cast<qlr::uint>(m_utility));
    GameEntity::Serialize(out);
}

void RoutePointBase::Serialize(qlr::SerializeInputAdapter& in)
{
    ReadRoutePointRecord(in);
}

bool RoutePointBase::ReadRoutePointRecord(qlr::SerializeInputAdapter& in)
{
    const char* text = in.ReadString();
    std::string next = text ? text : "";
    const qlr::uint utility = in.ReadUInt32();
    if (in.HasReadError())
        return false;
    // Taken only with the game entity's record whole.
    std::swap(m_nextPoint, next);
    const int previousUtility = m_utility;
    m_utility = static_cast<int>(utility);
    GameEntity::Serialize(in);
    if (!in.HasReadError())
        return true;
    std::swap(m_nextPoint, next);
    m_utility = previousUtility;
    return false;
}

} // namespace game
