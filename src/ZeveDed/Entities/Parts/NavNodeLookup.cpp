#include "ZeveDed/Entities/Parts/NavNodeLookup.h"

#include "ZeveDed/Core/ChosenService.h"

namespace game {

NavNodeLookup& NavNodeLookup::Get()
{
    return ChosenService<NavNodeLookup>::Get();
}

void NavNodeLookup::Install(NavNodeLookup* lookup)
{
    ChosenService<NavNodeLookup>::Install(lookup);
}

void NavNodeLookup::Choose(NavNodeLookup* lookup)
{
    ChosenService<NavNodeLookup>::Choose(lookup);
}

} // namespace game
