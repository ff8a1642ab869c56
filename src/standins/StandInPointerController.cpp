#include "standins/StandInPointerController.h"

#include "ZeveDed/Shell/GameSession.h"
#include "standins/GameStandIns.h"

namespace gamestandins {

int StandInPointerController::GetState() const
{
    const GameSession* game = GetGame();
    return game && game->IsMapShown() && game->GetControlledUnit() ? StateMove : StateIdle;
}

bool StandInPointerController::Click()
{
    m_pressed = false;
    return false;
}

PointerController* MakePointerController()
{
    return new StandInPointerController();
}

} // namespace gamestandins
