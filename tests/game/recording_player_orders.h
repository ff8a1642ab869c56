// The players' orders as the tests record them, in the order they were given
// ("move", "dock", "board", "attack", "assist", "emergency", "offensive",
// "defensive", "hold", "continue", "launch", "recall") with the player, the
// target and, for a move and an emergency, the position (a move also with
// its kind and flags).
#pragma once

#include <string>
#include <vector>

#include "ZeveDed/Entities/PlayerOrders.h"
#include "ZeveDed/Session/SessionParts.h"

namespace game {

class RecordingPlayerOrders : public PlayerOrders {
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
    void OrderAssist(UnitOwner* player) override { orders.push_back({"assist", player}); }
    void OrderEmergency(UnitOwner* player, const qlr::Vector3& position) override
    {
        orders.push_back({"emergency", player, nullptr, 0, 0, position});
    }
    void OrderOffensive(UnitOwner* player) override { orders.push_back({"offensive", player}); }
    void OrderDefensive(UnitOwner* player) override { orders.push_back({"defensive", player}); }
    void OrderHold(UnitOwner* player) override { orders.push_back({"hold", player}); }
    void OrderContinue(UnitOwner* player) override { orders.push_back({"continue", player}); }
    void OrderLaunchSelected(UnitOwner* player) override { orders.push_back({"launch", player}); }
    void OrderRecallSelected(UnitOwner* player) override { orders.push_back({"recall", player}); }

    std::vector<Order> orders;

    // While it lives, the games made take a recorder for their orders.
    class Chosen {
    public:
        Chosen();
        ~Chosen();
        Chosen(const Chosen&) = delete;
        Chosen& operator=(const Chosen&) = delete;

    private:
        SessionParts m_before;
    };
};

inline RecordingPlayerOrders::Chosen::Chosen() : m_before(GetSessionParts())
{
    SessionParts parts = m_before;
    parts.createPlayerOrders = []() -> PlayerOrders* { return new RecordingPlayerOrders(); };
    SetSessionParts(parts);
}

inline RecordingPlayerOrders::Chosen::~Chosen()
{
    SetSessionParts(m_before);
}

} // namespace game
