// What a terrain asks of the world it lies in: the level of the world's
// water surface, the sky's sun direction with the stamp of its last change,
// the entry of its blocks into the world's visibility structure, and its
// removal from the world's terrain list when its instance goes, and the
// release of its blocks' decal lists. The world
// (BaseWorld) implements it and hands itself to Terrain::Create.
#pragma once

#include "common/qlr_strings.h"
#include "math/qlr_matrix.h"

namespace qlr {

class Terrain;
class TerrainBlock;

class QLR_API TerrainWorld {
public:
    // The level of the world's water surface; false when it has none.
    virtual bool GetTerrainWaterLevel(float& level) const = 0;
    // How deep under the water surface the bottom is still seen.
    virtual float GetTerrainWaterDepthVisibility() const { return 32000.0f; }
    // The sky's sun direction; answers the stamp of its last change, 0 when
    // the world has no sun.
    virtual uint GetTerrainSunDirection(Vector3& direction) const = 0;
    // Puts the block into every leaf its box reaches (below the top node of
    // the terrain's box), or takes it out of them.
    virtual void LinkTerrainBlock(const AAB& terrainBox, TerrainBlock* block, bool link) = 0;
    // Takes the terrain out of the world's terrain list (and out of the
    // world's physics); true when it was listed: the caller then drops the
    // list's reference.
    virtual bool RemoveTerrainFromList(Terrain* terrain) = 0;
    // The world time in seconds (the clock the grass is flattened by).
    virtual double GetTerrainWorldTime() const { return 0.0; }
    // A decal list of one of the terrain's blocks, made by the world's
    // decal builder, goes with its block.
    virtual void ReleaseTerrainDecals(void* list) { (void)list; }

protected:
    TerrainWorld() = default;
    TerrainWorld(const TerrainWorld&) = default;
    TerrainWorld& operator=(const TerrainWorld&) = default;
    ~TerrainWorld() = default;
};

} // namespace qlr
