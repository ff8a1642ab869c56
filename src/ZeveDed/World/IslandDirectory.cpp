#include "ZeveDed/World/IslandDirectory.h"

#include "ZeveDed/Shell/GameSession.h"

IslandDirectory* IslandDirectory::OfGame()
{
    return dynamic_cast<IslandDirectory*>(GetGame());
}
