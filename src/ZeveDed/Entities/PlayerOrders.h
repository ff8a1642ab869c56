// The orders a player gives its selected units: a move of a kind (1 a move
// to the point, 4 to the player's carrier) with its flags, docking at a
// unit, boarding it, and an attack on a target. The strategy layer carries
// them out; the game object chooses the one in use.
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
};

} // namespace game
