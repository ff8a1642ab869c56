// Turns the controller's pending events into the game's actions. For now
// it carries out the map key (the game switches between the strategic map
// and the action view) and the next and previous keys (on the map a zoom
// step of the map camera, in the action view the free camera's flying speed
// up or down), and keeps what it was handed: the events of each
// update in their order and the mouse button word.
#pragma once

#include <cstdint>
#include <vector>

#include "ZeveDed/Control/RuntimeBinding.h"

namespace control {

class PlayerController;

class ActionDispatcher {
public:
    // The action number of the "map" action.
    static constexpr int32_t MapAction = 29;
    // The "next" and "prev" actions.
    static constexpr int32_t NextAction = 37;
    static constexpr int32_t PrevAction = 38;

    struct Action {
        int32_t action = 0;
        uint32_t edge = 0;
    };

    // Takes the controller's pending events, oldest first.
    void Update(PlayerController& controller);
    void SetMouseButtons(uint32_t buttons) { m_mouseButtons = buttons; }
    uint32_t GetMouseButtons() const { return m_mouseButtons; }
    const std::vector<Action>& GetActions() const { return m_actions; }
    // How many times the action was taken with a press edge.
    int CountPresses(int32_t action) const;
    void ClearActions() { m_actions.clear(); }

private:
    void NextOrPrevious(PlayerController& controller, bool next);

    std::vector<Action> m_actions;
    uint32_t m_mouseButtons = 0;
};

} // namespace control
