#include "ZeveDed/FrontEnd/GameRadialMenuServices.h"

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/Strategy/VHTeleControl.h"
#include "core/qlr_logseam.h"
#include "world/qlr_entity.h"

namespace frontend {

namespace {

CGame* RadialGame()
{
    return dynamic_cast<CGame*>(GetGame());
}

VHPlayer* RadialPlayer()
{
    CGame* game = RadialGame();
    return game ? game->GetControlledPlayer() : nullptr;
}

VHTeleControl* Tele()
{
    return VHTeleControl::From(GetTeleControl());
}

// The units the game script's tele-control chose for the order, by their
// records' selection marks.
int CountChosen(const VHPlayer& player)
{
    int count = 0;
    for (unsigned slot = 0; slot < player.GetAssemblyCount(); ++slot)
        if (const game::EntityBasic* record = player.GetAssembly(slot);
            record && (record->GetFlags() & game::EntityBasic::Selected))
            ++count;
    return count;
}

} // namespace

const char* GameRadialMenuServices::OrderName(int teleOrder)
{
    switch (teleOrder) {
    case VHTeleControl::OrderMove: return "move";
    case VHTeleControl::OrderAttack: return "attack";
    case VHTeleControl::OrderRecall: return "dock all";
    case VHTeleControl::OrderLaunch: return "undock all";
    case VHTeleControl::OrderAssist: return "assist";
    case VHTeleControl::OrderEmergency: return "emergency";
    case VHTeleControl::OrderOffensive: return "offensive";
    case VHTeleControl::OrderDefensive: return "defensive";
    case VHTeleControl::OrderHold: return "hold";
    case VHTeleControl::OrderContinue: return "continue";
    default: return "none";
    }
}

bool GameRadialMenuServices::ChooseAttackTarget()
{
    const VHPlayer* player = RadialPlayer();
    qlr::Entity* target = nullptr;
    if (player) {
        target = player->GetLockedTarget();
        if (!target)
            target = player->GetAnnouncedTarget();
        if (!target)
            target = player->GetLockCandidate();
    }
    m_attackTarget.Set(dynamic_cast<game::InteractiveEntity*>(target));
    return bool(m_attackTarget);
}

bool GameRadialMenuServices::AreFollowersHolding() const
{
    const VHPlayer* player = RadialPlayer();
    return player && player->AreFollowersHolding();
}

bool GameRadialMenuServices::CanFollowersTakeOrders() const
{
    const VHPlayer* player = RadialPlayer();
    return player && player->CanFollowersTakeOrders();
}

bool GameRadialMenuServices::CanFollowersDock() const
{
    const VHPlayer* player = RadialPlayer();
    return player && player->CanFollowersDock();
}

bool GameRadialMenuServices::CanFollowersUndock() const
{
    const VHPlayer* player = RadialPlayer();
    return player && player->CanFollowersUndock();
}

bool GameRadialMenuServices::IsActionViewShown() const
{
    const CGame* game = RadialGame();
    return game && game->IsActionShown();
}

bool GameRadialMenuServices::CanTele(int order) const
{
    VHTeleControl* tele = Tele();
    return tele && tele->CanOrder(order);
}

bool GameRadialMenuServices::CanAssist() const
{
    return CanTele(VHTeleControl::OrderAssist);
}

bool GameRadialMenuServices::CanHold() const
{
    return CanTele(VHTeleControl::OrderHold);
}

bool GameRadialMenuServices::CanContinue() const
{
    return CanTele(VHTeleControl::OrderContinue);
}

bool GameRadialMenuServices::CanEmergency() const
{
    return CanTele(VHTeleControl::OrderEmergency);
}

bool GameRadialMenuServices::HasCurrentUnit() const
{
    const VHPlayer* player = RadialPlayer();
    return player && player->GetCurrentUnit();
}

void GameRadialMenuServices::TeleOrder(int order, bool commit)
{
    VHTeleControl* tele = Tele();
    VHPlayer* player = RadialPlayer();
    CGame* game = RadialGame();
    if (!tele || !player || !game)
        return;
    qlr::Entity* target = m_attackTarget.Get();
    if (!commit) {
        // The preview: the game script chooses (and marks) the units that
        // would take part.
        tele->Order(order, false, target);
        return;
    }
    // The units the game script chooses, told of the order; then the
    // player's group order carries it out on its followers. Assist has no
    // group order of the player's: the tele-control gives it.
    tele->Select(order, order == VHTeleControl::OrderAttack, true);
    tele->Process(order, false);
    switch (order) {
    case VHTeleControl::OrderMove:
        if (qlr::Entity* designated = game->GetTeleDesignatedEntity())
            player->OrderMove(designated->GetOrigin());
        break;
    case VHTeleControl::OrderAttack:
        if (target)
            player->OrderAttack(target);
        break;
    case VHTeleControl::OrderRecall: player->OrderDockAll(); break;
    case VHTeleControl::OrderLaunch: player->OrderUndockAll(); break;
    case VHTeleControl::OrderAssist: tele->Assist(); break;
    case VHTeleControl::OrderEmergency:
        if (const qlr::Entity* current = player->GetCurrentUnit())
            player->OrderEmergency(current->GetOrigin());
        break;
    case VHTeleControl::OrderOffensive: player->OrderOffensive(); break;
    case VHTeleControl::OrderDefensive: player->OrderDefensive(); break;
    case VHTeleControl::OrderHold: player->OrderHold(); break;
    case VHTeleControl::OrderContinue: player->OrderContinue(); break;
    default: return;
    }
    qlr::LogSeamF(0, "Radial menu: order %s given, %d units chosen", OrderName(order), CountChosen(*player));
}

void GameRadialMenuServices::PlaceMoveMarker()
{
    VHPlayer* player = RadialPlayer();
    CGame* game = RadialGame();
    if (player && game)
        player->SetTargetWaypoint("DST", game->GetTeleDesignatedEntity());
}

void GameRadialMenuServices::ClearOrderMarker()
{
    if (VHPlayer* player = RadialPlayer())
        player->ClearTarget();
}

void GameRadialMenuServices::ClearHighlight()
{
    const VHPlayer* player = RadialPlayer();
    if (!player)
        return;
    for (unsigned slot = 0; slot < player->GetAssemblyCount(); ++slot)
        if (const game::EntityBasic* record = player->GetAssembly(slot))
            if (game::InteractiveEntity* unit = record->GetEntity())
                unit->SetHighlight(false);
}

void GameRadialMenuServices::RaiseGameEvent(const char* name)
{
    if (CGame* game = RadialGame())
        game->OnGameEvent(name);
}

void GameRadialMenuServices::RefreshSelection()
{
    if (VHPlayer* player = RadialPlayer())
        player->RestoreGroupMarks();
}

std::vector<int> GameRadialMenuServices::GetFollowerNumbers() const
{
    std::vector<int> numbers;
    const VHPlayer* player = RadialPlayer();
    if (!player)
        return numbers;
    for (unsigned slot = 0; slot < player->GetAssemblyCount(); ++slot) {
        const game::EntityBasic* record = player->GetAssembly(slot);
        const bool chosen = record && record->GetSlotIndex() >= 0 && !record->IsMirror() &&
                            (record->GetFlags() & game::EntityBasic::Selected);
        numbers.push_back(chosen ? record->GetSlotIndex() + 1 : 0);
    }
    return numbers;
}

int GameRadialMenuServices::GetEffectiveUnitNumber() const
{
    const VHPlayer* player = RadialPlayer();
    const game::EntityBasic* record = player ? player->GetEffectiveUnit() : nullptr;
    return record && record->GetSlotIndex() >= 0 ? record->GetSlotIndex() + 1 : 0;
}

} // namespace frontend
