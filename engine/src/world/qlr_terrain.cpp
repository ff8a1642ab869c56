#include "world/qlr_terrain.h"

namespace qlr {

namespace {

// Entered while the library loads, before anything makes a terrain.
Terrain::Maker g_pTerrainMaker = nullptr;

} // namespace

bool Terrain::SetMaker(Maker maker)
{
    if (!maker || g_pTerrainMaker)
        return false;
    g_pTerrainMaker = maker;
    return true;
}

Terrain* Terrain::Create(BaseWorld* world, TERRAIN_MODE mode)
{
    return g_pTerrainMaker ? g_pTerrainMaker(world, mode) : nullptr;
}

} // namespace qlr
