#include "ZeveDed/AI/IslandTacticsSides.h"

namespace game {

namespace {
IslandTacticsSides* g_sides = nullptr;
}

IslandTacticsSides* IslandTacticsSides::Get()
{
    return g_sides;
}

void IslandTacticsSides::Choose(IslandTacticsSides* sides)
{
    g_sides = sides;
}

} // namespace game
