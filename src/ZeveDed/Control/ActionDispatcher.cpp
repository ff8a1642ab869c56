#include "ZeveDed/Control/ActionDispatcher.h"

#include "ZeveDed/Control/PlayerController.h"

namespace control {

void ActionDispatcher::Update(PlayerController& controller)
{
    RuntimeBinding event;
    while (controller.PopEvent(event))
        m_actions.push_back({event.action, event.edge});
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
