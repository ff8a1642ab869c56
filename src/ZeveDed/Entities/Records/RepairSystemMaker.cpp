#include "ZeveDed/Entities/Records/RepairSystemMaker.h"

namespace game {

namespace {
RepairSystemMaker* g_maker = nullptr;
}

RepairSystemMaker* RepairSystemMaker::Get()
{
    return g_maker;
}

void RepairSystemMaker::Choose(RepairSystemMaker* maker)
{
    g_maker = maker;
}

} // namespace game
