#include "ZeveDed/Entities/HitInfo.h"

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Impacts/SurfaceTable.h"

namespace game {

HitInfo::HitInfo(float damageValue, bool second)
    : damage(damageValue)
    , flags(second ? FLAG_SECOND : 0)
{
}

HitInfo::HitInfo(GameEntity* hitEntity, GameEntity* attackerEntity, GameEntity* weaponEntity,
                 const ImpactSource* impactSource, const qlr::Vector3& hitPosition,
                 const qlr::Vector3& hitDirection, const qlr::Vector3& hitNormal, float damageValue,
                 const SurfaceTable* table, int surfaceKind, qlr::XSoundset* sounds, bool ignoreParts,
                 bool second, int hitSlot)
    : ownerPlayer(attackerEntity ? attackerEntity->GetPlayer() : nullptr)
    , entity(hitEntity)
    , attacker(attackerEntity)
    , weapon(weaponEntity)
    , source(impactSource)
    , surface(surfaceKind)
    , position(hitPosition)
    , direction(hitDirection)
    , normal(hitNormal)
    , damage(damageValue)
    , surfaceTable(table)
    , soundSet(sounds)
    , slot(hitSlot)
    , flags(static_cast<std::uint8_t>((ignoreParts ? FLAG_IGNORE_PARTS : 0) | (second ? FLAG_SECOND : 0)))
{
}

const ImpactSurfaceEntry* HitInfo::GetSurfaceEntry() const
{
    return surfaceTable ? surfaceTable->Find(surface) : nullptr;
}

} // namespace game
