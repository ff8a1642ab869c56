#include "ZeveDed/Session/SessionPlayerGameState.h"

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/GameSession.h"

namespace {

CGame* Game()
{
    return dynamic_cast<CGame*>(GetGame());
}

} // namespace

void SessionPlayerGameState::MarkStrategyDirty()
{
    if (CGame* game = Game())
        game->MarkStrategyDirty();
}

bool SessionPlayerGameState::IsGameStateOne() const
{
    const CGame* game = Game();
    return game && game->GetGameState() == 1;
}
