#include "ZeveDed/Strategy/TeleControlSession.h"

#include "ZeveDed/Shell/GameSession.h"

TeleControlSession* TeleControlSession::Get()
{
    return GameAs<TeleControlSession>();
}
