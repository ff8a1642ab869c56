#include "ZeveDed/Entities/DummyPoint.h"

#include "ZeveDed/Entities/InteractiveSession.h"
#include "core/qlr_serialize.h"
#include "world/qlr_entitysource.h"

namespace game {

DummyPoint::DummyPoint(const qlr::Class* cls, const qlr::EntitySource* source) : NullObject(cls, source)
{
    ReadDummyPointKeys(source);
}

void DummyPoint::InitFromSource(const qlr::EntitySource* source)
{
    NullObject::InitFromSource(source);
    ReadDummyPointKeys(source);
}

void DummyPoint::ReadDummyPointKeys(const qlr::EntitySource* source)
{
    if (!source)
        return;
    ReadAngles(source);
    m_flags = static_cast<std::uint32_t>(source->GetIntDef(qlr::CStr("flags"), 0));
}

void DummyPoint::Serialize(qlr::SerializeOutputAdapter& out)
{
    GameEntity::Serialize(out);
    out.WriteUInt32(m_flags);
}

void DummyPoint::Serialize(qlr::SerializeInputAdapter& in)
{
    GameEntity::Serialize(in);
    const std::uint32_t flags = in.ReadUInt32();
    if (!in.HasReadError())
        m_flags = flags;
}

qlr::Vector3 DummyPoint::GetMarkerPosition()
{
    const qlr::Vector3 own = GetOrigin();
    if (m_flags & MarkOwnPosition)
        return own;
    InteractiveSession* session = InteractiveSession::Get();
    InteractiveSession::GroundHit hit;
    const qlr::Vector3 from(own.x, own.y, own.z + 3200.0f);
    const qlr::Vector3 to(own.x, own.y, 0.0f);
    if (!session)
        return own;
    // Nothing hit: the trace ends at height 0.
    if (!session->TraceGround(from, to, this, false, hit))
        hit.point = to;
    float water = 0.0f;
    if (session->GetWaterLevel(water)) {
        if (hit.point.z <= 0.0f)
            return own;
        hit.point.z += 32.0f;
    }
    return hit.point;
}

} // namespace game
