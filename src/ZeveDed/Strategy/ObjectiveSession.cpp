#include "ZeveDed/Strategy/ObjectiveSession.h"

#include "ZeveDed/Shell/GameSession.h"

ObjectiveSession* ObjectiveSession::Get()
{
    return dynamic_cast<ObjectiveSession*>(GetGame());
}
