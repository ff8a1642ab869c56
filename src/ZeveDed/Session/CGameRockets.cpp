// What rockets ask of the game: the command centre a hammerhead strikes,
// the players' hammerheads in flight and marked strike targets, the aim
// point of a timed rocket, and the carriers' repair zones.

#include "ZeveDed/Entities/Buildings/Building.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Aircraft.h"
#include "ZeveDed/Entities/Projectiles/Projectile.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Strategy/VHPlayer.h"

namespace {

VHPlayer* SideOfPlayer(CGame& game, const qlr::Instance* player)
{
    return dynamic_cast<VHPlayer*>(game.FindPlayerByObject(player));
}

} // namespace

bool CGame::IsCommandCenterInFirstStates(game::GameEntity* centre)
{
    const auto* building = dynamic_cast<const game::Building*>(centre);
    return building && building->GetState() < game::Building::Standing;
}

float CGame::GetCommandCenterHitPoints(game::GameEntity* centre)
{
    return centre ? centre->GetAbsHealth() : 0.0f;
}

void CGame::RegisterHammerhead(qlr::Instance* player, game::Projectile* hammerhead)
{
    if (VHPlayer* side = SideOfPlayer(*this, player))
        side->RegisterHammerhead(hammerhead);
}

void CGame::UnregisterHammerhead(qlr::Instance* player, game::Projectile* hammerhead)
{
    if (VHPlayer* side = SideOfPlayer(*this, player))
        side->UnregisterHammerhead(hammerhead);
}

void CGame::StrikeMarkedTarget(qlr::Instance* player, const qlr::Vector3& position)
{
    if (VHPlayer* side = SideOfPlayer(*this, player))
        side->StrikeMarkedTarget(position);
}

bool CGame::GetLaunchAimPoint(game::GameEntity* weapon, game::GameEntity* target, qlr::Vector3& point)
{
    if (!weapon)
        return false;
    qlr::Instance* weaponPlayer = weapon->GetPlayer();
    VHPlayer* weaponSide = SideOfPlayer(*this, weaponPlayer);
    // A human player's unit fires at the aircraft its player steers, when
    // that aircraft is another player's.
    game::GameEntity* holder = weapon->GetOwnerEntity();
    const VHPlayer* human = GetControlledPlayer();
    if (holder && human && weaponSide && holder->GetPlayer() &&
        SideOfPlayer(*this, holder->GetPlayer()) == human) {
        auto* steered = dynamic_cast<game::Aircraft*>(weaponSide->GetCurrentUnit());
        if (steered && steered->GetPlayer() != weaponPlayer) {
            point = steered->IGetTranslation();
            return true;
        }
    }
    // Else an enemy's aircraft the rocket is fired at.
    if (!target)
        return false;
    game::GameEntity* aimed = target->GetOwnerEntity();
    auto* aircraft = dynamic_cast<game::Aircraft*>(aimed ? aimed : target);
    if (!aircraft || !weaponSide)
        return false;
    const game::UnitOwner* targetSide = FindPlayerByObject(aircraft->GetPlayer());
    if (!weaponSide->IsEnemyOf(targetSide))
        return false;
    point = aircraft->IGetTranslation();
    return true;
}

bool CGame::GetRepairZonePoint(qlr::Entity*, int, const qlr::Vector3&, qlr::Vector3&)
{
    // No carrier keeps its repair zones yet: there is no zone to aim at.
    return false;
}
