#include "ZeveDed/StrategyMap/GameWorlds.h"

#include <cstring>

#include "ZeveDed/StrategyMap/GuiWorld.h"
#include "ZeveDed/StrategyMap/StrategyWorld.h"

namespace strategymap {

qlr::World* MakeGameWorld(const char* className)
{
    if (!className)
        return nullptr;
    if (std::strcmp(className, StrategyWorld::ClassName) == 0)
        return new StrategyWorld();
    if (std::strcmp(className, GuiWorld::ClassName) == 0)
        return new GuiWorld();
    return nullptr;
}

} // namespace strategymap
