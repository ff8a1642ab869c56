#include "world/qlr_terrain.h"

namespace qlr {

namespace {

// Entered while the library loads, before anything makes a terrain.
Terrain::Maker g_pMaker = nullptr;

} // namespace

bool Terrain::SetMaker(Maker maker)
{
    if (!maker || g_pMaker)
        return false;
    g_pMaker = maker;
    return true;
}

Terrain* Terrain::Create(BaseWorld* world, TERRAIN_MODE mode)
{
    return g_pMaker ? g_pMaker(world, mode) : nullptr;
}

} // namespace qlr
