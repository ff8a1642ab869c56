#include "ZeveDed/Control/ActionDispatcher.h"

#include "ZeveDed/Control/PlayerController.h"
#include "ZeveDed/Shell/GameSession.h"

namespace control {

void ActionDispatcher::Update(PlayerController& controller)
{
    RuntimeBinding event;
    while (controller.PopEvent(event)) {
        m_actions.push_back({event.action, event.edge});
        // The map key switches between the strategic map and the action view.
        if (event.action == MapAction && (event.edge & RuntimeBinding::Pressed))
            if (GameSession* game = GetGame())
                game->SwitchView();
    }
}

int ActionDispatcher::CountPresses(int32_t action) const
{
    int count = 0;
    for (const Action& taken : m_actions)
        if (taken.action == action && (taken.edge & RuntimeBinding::Pressed))
            ++count;
    return count;
}

} // namespace control
