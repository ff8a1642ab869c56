// What the pointer cursor asks of the session: the map point under the
// pointer and the strategy camera's island-selection level, the controlled
// player and its current unit, the map's conversion into the action world,
// the entity the pointed unit or marker shows, the controller's edge-scroll
// heading and the game's AI. A drag on the map selects the controlled
// player's units in its rectangle. Installed while the game lives.
#pragma once

#include "ZeveDed/Interface/PointerCursorHost.h"

class CGame;

namespace control {
class PlayerController;
}

class GamePointerCursorHost : public PointerCursorHost {
public:
    explicit GamePointerCursorHost(CGame& game) : m_game(game) {}
    GamePointerCursorHost(const GamePointerCursorHost&) = delete;
    GamePointerCursorHost& operator=(const GamePointerCursorHost&) = delete;

    // Becomes the pointer cursor's host; the controller gives the edge
    // scroll.
    void Install(const control::PlayerController* controller);
    void Withdraw();

    qlr::Vector3 GetPointerPoint() override;
    bool GetStrategyCameraFlag() override;
    VHPlayer* GetControlledPlayer() override;
    game::InteractiveEntity* GetCurrentUnit() override;
    qlr::Vector3 Strategy2Action(const qlr::Vector3& map) override;
    game::InteractiveEntity* GetPointedEntity() override;
    float GetEdgeScrollHeading() override;
    const AIManager* GetAI() override;
    bool GiveDragOrder(const qlr::Vector3& start, const qlr::Vector3& end) override;

private:
    CGame& m_game;
    const control::PlayerController* m_controller = nullptr;
};
