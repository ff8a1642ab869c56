// The orders a player gives its selected units: a move of a kind (1 a move
// to the point, 4 to the player's carrier) with its flags, docking at a
// unit, boarding it, and an attack on a target; and the tele-control's
// orders: assist, an emergency at a position, the offensive and defensive
// stances, hold and continue, the launch of the selected units that can
// deploy and the recall of the selected active ones. The strategy layer
// carries them out; the game object chooses the one in use.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

namespace game {

class GameEntity;
class UnitOwner;

class PlayerOrders {
public:
    static constexpr int MoveToPoint = 1;
    static constexpr int MoveToCarrier = 4;

    virtual ~PlayerOrders() = default;

    virtual void OrderMove(UnitOwner* player, int kind, std::uint32_t flags, const qlr::Vector3& position) = 0;
    virtual void OrderDock(UnitOwner* player, GameEntity* target) = 0;
    virtual void OrderBoard(UnitOwner* player, GameEntity* target) = 0;
    virtual void OrderAttack(UnitOwner* player, GameEntity* target) = 0;
    virtual void OrderAssist(UnitOwner* player) = 0;
    virtual void OrderEmergency(UnitOwner* player, const qlr::Vector3& position) = 0;
    virtual void OrderOffensive(UnitOwner* player) = 0;
    virtual void OrderDefensive(UnitOwner* player) = 0;
    virtual void OrderHold(UnitOwner* player) = 0;
    virtual void OrderContinue(UnitOwner* player) = 0;
    virtual void OrderLaunchSelected(UnitOwner* player) = 0;
    virtual void OrderRecallSelected(UnitOwner* player) = 0;
};

} // namespace game
