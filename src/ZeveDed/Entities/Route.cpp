#include "ZeveDed/Entities/Route.h"

#include "core/qlr_serialize.h"
#include "world/qlr_entitysource.h"

namespace game {

Route::Route(const qlr::Class* cls, const qlr::EntitySource* source) : RoutePointBase(cls, source)
{
    ReadRouteKeys(source);
}

void Route::InitFromSource(const qlr::EntitySource* source)
{
    RoutePointBase::InitFromSource(source);
    ReadRouteKeys(source);
}

void Route::ReadRouteKeys(const qlr::EntitySource* source)
{
    if (!source)
        return;
    m_unitFilter = source->GetIntDef(qlr::CStr("UnitFilter"), 0);
    m_pingPong = source->GetIntDef(qlr::CStr("PingPong"), 0);
    m_capacity = source->GetIntDef(qlr::CStr("Capacity"), 1);
}

void Route::Serialize(qlr::SerializeOutputAdapter& out)
{
    out.WriteUInt32(static_cast<qlr::uint>(m_unitFilter));
    out.WriteUInt32(static_cast<qlr::uint>(m_pingPong));
    out.WriteUInt32(static_cast<qlr::uint>(m_capacity));
    RoutePointBase::Serialize(out);
}

void Route::Serialize(qlr::SerializeInputAdapter& in)
{
    const qlr::uint filter = in.ReadUInt32();
    const qlr::uint pingPong = in.ReadUInt32();
    const qlr::uint capacity = in.ReadUInt32();
    if (in.HasReadError())
        return;
    const int previous[3] = {m_unitFilter, m_pingPong, m_capacity};
    m_unitFilter = static_cast<int>(filter);
    m_pingPong = static_cast<int>(pingPong);
    m_capacity = static_cast<int>(capacity);
    if (ReadRoutePointRecord(in))
        return;
    // The rest of the record could not be read: nothing of it is taken.
    m_unitFilter = previous[0];
    m_pingPong = previous[1];
    m_capacity = previous[2];
}

} // namespace game
