// The worlds of the game's own classes, by class name, as the world
// manager asks for them: "StrategyWorld" and "GuiWorld". Null for any
// other name.
#pragma once

namespace qlr {
class World;
}

namespace strategymap {

qlr::World* MakeGameWorld(const char* className);

} // namespace strategymap
