#include "ZeveDed/Strategy/EconomySession.h"

#include "ZeveDed/Shell/GameSession.h"

EconomySession* EconomySession::Get()
{
    return GameAs<EconomySession>();
}
