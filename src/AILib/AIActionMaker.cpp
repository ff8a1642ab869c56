#include "AILib/AIActionMaker.h"

#include <cstring>

#include "AILib/IRouteFollowAction.h"
#include "AILib/IWPMoveAction.h"
#include "AILib/IdleAction.h"
#include "AILib/RizirHooverAction.h"
#include "AILib/RouteFollowAction.h"
#include "AILib/SoldierIdleAction.h"
#include "AILib/UnitReadyAction.h"
#include "AILib/UnitSelectAction.h"
#include "AILib/WPMoveAction.h"
#include "AILib/WaitAction.h"

namespace {

template <class A> std::unique_ptr<UnitAction> Make()
{
    return std::make_unique<A>();
}

struct Maker {
    const char* name;
    std::unique_ptr<UnitAction> (*make)();
};

const Maker kMakers[] = {
    {"IdleAction", &Make<IdleAction>},
    {"RizirHooverAction", &Make<RizirHooverAction>},
    {"WaitAction", &Make<WaitAction>},
    {"SoldierIdleAction", &Make<SoldierIdleAction>},
    {"UnitSelectAction", &Make<UnitSelectAction>},
    {"UnitReadyAction", &Make<UnitReadyAction>},
    {"WPMoveAction", &Make<WPMoveAction>},
    {"IWPMoveAction", &Make<IWPMoveAction>},
    {"RouteFollowAction", &Make<RouteFollowAction>},
    {"IRouteFollowAction", &Make<IRouteFollowAction>},
};

} // namespace

std::unique_ptr<UnitAction> AIActionMaker::Create(const char* typeName) const
{
    if (!typeName)
        return nullptr;
    for (const Maker& maker : kMakers)
        if (std::strcmp(maker.name, typeName) == 0)
            return maker.make();
    return nullptr;
}
