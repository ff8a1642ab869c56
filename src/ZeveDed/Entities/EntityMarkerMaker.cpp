#include "ZeveDed/Entities/EntityMarkerMaker.h"

namespace game {

namespace {
EntityMarkerMaker* g_markerMaker = nullptr;
}

EntityMarkerMaker* EntityMarkerMaker::Get()
{
    return g_markerMaker;
}

void EntityMarkerMaker::Install(EntityMarkerMaker* maker)
{
    g_markerMaker = maker;
}

} // namespace game
