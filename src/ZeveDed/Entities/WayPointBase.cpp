#include "ZeveDed/Entities/WayPointBase.h"

namespace game {

WayPointBase::WayPointBase(const qlr::Class* cls, const qlr::EntitySource* source) : NullObject(cls, source)
{
    m_spawnLayer.ReadSpawnLayer(source);
}

void WayPointBase::InitFromSource(const qlr::EntitySource* source)
{
    NullObject::InitFromSource(source);
    m_spawnLayer.ReadSpawnLayer(source);
}

} // namespace game
