// The orders a player gives its selected units, carried out by the player
// (a side that is no VHPlayer takes none): a move to a point is the group's
// map order of that kind (queued with the append flag), a move to the
// carrier sends the group back to it, docking and boarding at a unit are
// the group's order on the entity picked on the map, an attack is the
// group's attack; the tele-control's orders are the player's follower
// orders, the launch and recall those of every selected unit.
#pragma once

#include "ZeveDed/Entities/PlayerOrders.h"

class PlayerOrdersImpl : public game::PlayerOrders {
public:
    void OrderMove(game::UnitOwner* player, int kind, std::uint32_t flags, const qlr::Vector3& position) override;
    void OrderDock(game::UnitOwner* player, game::GameEntity* target) override;
    void OrderBoard(game::UnitOwner* player, game::GameEntity* target) override;
    void OrderAttack(game::UnitOwner* player, game::GameEntity* target) override;
    void OrderAssist(game::UnitOwner* player) override;
    void OrderEmergency(game::UnitOwner* player, const qlr::Vector3& position) override;
    void OrderOffensive(game::UnitOwner* player) override;
    void OrderDefensive(game::UnitOwner* player) override;
    void OrderHold(game::UnitOwner* player) override;
    void OrderContinue(game::UnitOwner* player) override;
    void OrderLaunchSelected(game::UnitOwner* player) override;
    void OrderRecallSelected(game::UnitOwner* player) override;
};
