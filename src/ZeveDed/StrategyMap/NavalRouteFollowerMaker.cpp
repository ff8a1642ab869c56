#include "ZeveDed/StrategyMap/NavalRouteFollowerMaker.h"

#include "ZeveDed/StrategyMap/NavalRouteFollower.h"

namespace strategymap {

std::unique_ptr<game::PathFollower> NavalRouteFollowerMaker::Make(game::NavalBasic& record)
{
    return std::make_unique<NavalRouteFollower>(record);
}

} // namespace strategymap
