#include "ZeveDed/Entities/Items/Gear.h"

namespace game {

namespace {

constexpr qlr::uint GEAR_LAUNCHER_CLEARED = qlr::TFL_ACTIVE | qlr::TFL_SOLID;

} // namespace

Gear::Gear(const qlr::Class* cls, const qlr::EntitySource* source) : GearAncestor(cls, source)
{
    ClearFlags(GEAR_LAUNCHER_CLEARED);
}

Gear::~Gear() = default;

void Gear::SetAimPoint(const qlr::Vector3& position, int)
{
    m_gearAimPoint = position;
}

} // namespace game
