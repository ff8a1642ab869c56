#include "ZeveDed/Control/ActionDispatcher.h"

#include "ZeveDed/Control/ActionCamera.h"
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
        if ((event.action == NextAction || event.action == PrevAction) && (event.edge & RuntimeBinding::Pressed))
            NextOrPrevious(controller, event.action == NextAction);
    }
}

void ActionDispatcher::NextOrPrevious(PlayerController& controller, bool next)
{
    const GameSession* game = GetGame();
    if (game && game->IsMapShown()) {
        // "next" zooms in, "prev" out.
        controller.StepZoom(next ? -1.0f : 1.0f);
        return;
    }
    // The free camera (no unit under control) flies faster or slower.
    game::ActionCamera* camera = game::ActionCamera::GetCurrent();
    if (!camera || !camera->IsFreeCamera())
        return;
    if (next)
        camera->FlyFaster();
    else
        camera->FlySlower();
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
