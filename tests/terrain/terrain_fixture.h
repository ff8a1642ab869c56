// What the terrain tests share: a world that records what its terrains ask
// of it, and terrains of a given size whose heights the test sets.
#pragma once

#include <algorithm>

#include <cstdint>
#include <utility>
#include <vector>

#include "support/flat_terrain.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terrainquadmaterial.h"
#include "terrain/qlr_terrainworld.h"

namespace terrain_test {

using namespace qlr;

class RecordingWorld : public TerrainWorld {
public:
    bool GetTerrainWaterLevel(float& level) const override
    {
        level = water;
        return hasWater;
    }
    uint GetTerrainSunDirection(Vector3& direction) const override
    {
        direction = Vector3(0, 0, -1);
        return 1;
    }
    void LinkTerrainBlock(const AAB&, TerrainBlock* block, bool link) override { links.push_back({block, link}); }
    // A listed terrain leaves the list, as the world's does.
    bool RemoveTerrainFromList(Terrain* terrain) override
    {
        removed.push_back(terrain);
        const auto at = std::find(listed.begin(), listed.end(), terrain);
        if (at == listed.end())
            return false;
        listed.erase(at);
        return true;
    }

    bool hasWater = false;
    float water = 0.0f;
    std::vector<std::pair<TerrainBlock*, bool>> links;
    std::vector<Terrain*> removed;
    std::vector<Terrain*> listed;
};

// width x height quads of `scale` units at (x, y), translation z 0 (world
// heights are raw heights), every height `base`; the test changes heights
// with Set and then calls Apply.
class HeightGrid {
public:
    HeightGrid(TerrainWorld* world, unsigned width, unsigned height, float scale, float x = 0.0f, float y = 0.0f,
               uint16_t base = 0)
        : terrain(Terrain::Create(world, TERRAIN_MODE_GAME)), columns(width + 1),
          heights(static_cast<size_t>(width + 1) * (height + 1), base)
    {
        terrain->SetUnitScale(scale);
        terrain->SetSize(width, height, 0);
        terrain->SetTranslation(Vector3(x, y, static_cast<float>(Terrain::SAMPLE_ZERO)));
        Apply();
    }
    void Set(unsigned x, unsigned y, uint16_t h) { heights[static_cast<size_t>(y) * columns + x] = h; }
    void Apply() { terrain->SetHeights(heights.data()); }
    Terrain* operator->() const { return terrain.get(); }

    qlr_test::TerrainPtr terrain;
    unsigned columns;
    std::vector<uint16_t> heights;
};

} // namespace terrain_test
