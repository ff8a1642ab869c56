// The game's AI whose action worlds each get the AI library's own manager
// (no cover search, the library's event sink): the sessions' tests that
// look at the AI's set-up, not at the game's manager.
#pragma once

#include "AILib/AIManager.h"
#include "ZeveDed/AI/GameAIManager.h"

inline game::GameAIManager* MakeLibraryAI()
{
    auto* ai = new game::GameAIManager();
    ai->SetWorldAIMaker([](qlr::BaseWorld* world) { return new tideai::AIManager(world); });
    return ai;
}
