#include "standins/StandInGameView.h"

#include <string>

#include "standins/GameStandIns.h"

namespace gamestandins {

bool StandInGameView::Load()
{
    StepLog().push_back("GameView Load");
    m_loaded = true;
    return true;
}

void StandInGameView::SetWorld(const char* target, qlr::BaseWorld* world, int option)
{
    StepLog().push_back(std::string("GameView SetWorld ") + (target ? target : "") + (world ? " world " : " none ") +
                        std::to_string(option));
}

void StandInGameView::ShowMainMenu(bool show)
{
    StepLog().push_back(show ? "GameView ShowMainMenu" : "GameView HideMainMenu");
}

void StandInGameView::SetWorldRendering(bool render)
{
    StepLog().push_back(render ? "GameView RenderWorlds" : "GameView HideWorlds");
}

GameView* MakeGameView()
{
    return new StandInGameView();
}

} // namespace gamestandins
