#include "ZeveDed/Strategy/PlayerOrdersImpl.h"

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Strategy/VHPlayer.h"

namespace {

VHPlayer* Side(game::UnitOwner* player)
{
    return dynamic_cast<VHPlayer*>(player);
}

} // namespace

void PlayerOrdersImpl::OrderMove(game::UnitOwner* player, int kind, std::uint32_t flags,
                                 const qlr::Vector3& position)
{
    VHPlayer* side = Side(player);
    if (!side)
        return;
    const bool append = (flags & 1u) != 0;
    if (kind == MoveToCarrier) {
        side->OrderGroupToCarrier(nullptr, append);
        return;
    }
    VHPlayer::OrderRequest request;
    request.kind = kind;
    request.queue = append;
    request.point = position;
    side->OrderGroupToPoint(request);
}

void PlayerOrdersImpl::OrderDock(game::UnitOwner* player, game::GameEntity* target)
{
    if (VHPlayer* side = Side(player))
        side->OrderGroupOnEntity(target);
}

void PlayerOrdersImpl::OrderBoard(game::UnitOwner* player, game::GameEntity* target)
{
    if (VHPlayer* side = Side(player))
        side->OrderGroupOnEntity(target);
}

void PlayerOrdersImpl::OrderAttack(game::UnitOwner* player, game::GameEntity* target)
{
    if (VHPlayer* side = Side(player))
        side->OrderGroupAttack(target);
}

void PlayerOrdersImpl::OrderAssist(game::UnitOwner* player)
{
    if (VHPlayer* side = Side(player))
        side->OrderAssist();
}

void PlayerOrdersImpl::OrderEmergency(game::UnitOwner* player, const qlr::Vector3& position)
{
    if (VHPlayer* side = Side(player))
        side->OrderEmergency(position);
}

void PlayerOrdersImpl::OrderOffensive(game::UnitOwner* player)
{
    if (VHPlayer* side = Side(player))
        side->OrderOffensive();
}

void PlayerOrdersImpl::OrderDefensive(game::UnitOwner* player)
{
    if (VHPlayer* side = Side(player))
        side->OrderDefensive();
}

void PlayerOrdersImpl::OrderHold(game::UnitOwner* player)
{
    if (VHPlayer* side = Side(player))
        side->OrderHold();
}

void PlayerOrdersImpl::OrderContinue(game::UnitOwner* player)
{
    if (VHPlayer* side = Side(player))
        side->OrderContinue();
}

void PlayerOrdersImpl::OrderLaunchSelected(game::UnitOwner* player)
{
    if (VHPlayer* side = Side(player))
        side->OrderUndockAll();
}

void PlayerOrdersImpl::OrderRecallSelected(game::UnitOwner* player)
{
    if (VHPlayer* side = Side(player))
        side->OrderDockAll();
}
