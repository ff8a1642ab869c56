#include "ZeveDed/IslandAI/TacticUnitSpawner.h"

namespace game {

namespace {
TacticUnitSpawner* g_spawner = nullptr;
}

TacticUnitSpawner* TacticUnitSpawner::Get()
{
    return g_spawner;
}

void TacticUnitSpawner::Choose(TacticUnitSpawner* spawner)
{
    g_spawner = spawner;
}

} // namespace game
