// Stand-in: the players' orders, recorded in the order they were given
// ("move", "dock", "board", "attack") with the player, the target and, for
// a move, its kind, flags and position.
#pragma once

#include <string>
#include <vector>

#include "ZeveDed/Entities/PlayerOrders.h"

namespace game {

class StandInPlayerOrders : public PlayerOrders {
public:
    struct Order {
        std::string what;
        UnitOwner* player = nullptr;
        GameEntity* target = nullptr;
        int kind = 0;
        std::uint32_t flags = 0;
        qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    };

    void OrderMove(UnitOwner* player, int kind, std::uint32_t flags, const qlr::Vector3& position) override
    {
        orders.push_back({"move", player, nullptr, kind, flags, position});
    }
    void OrderDock(UnitOwner* player, GameEntity* target) override { orders.push_back({"dock", player, target}); }
    void OrderBoard(UnitOwner* player, GameEntity* target) override { orders.push_back({"board", player, target}); }
    void OrderAttack(UnitOwner* player, GameEntity* target) override
    {
        orders.push_back({"attack", player, target});
    }

    std::vector<Order> orders;
};

} // namespace game
