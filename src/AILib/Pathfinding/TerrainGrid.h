// A grid graph laid over one terrain of the world: its nodes take their
// heights from the terrain, so paths follow the ground, and it remembers
// the terrain (owned by the world, never released by the graph) that it
// belongs to.
#pragma once

#include "AILib/Pathfinding/GridGraph.h"
#include "common/qlr_strings.h"

namespace qlr {
class BaseWorld;
class Terrain;
} // namespace qlr

class TerrainGrid : public GridGraph {
public:
    // The longest terrain entity name a graph looks for.
    static constexpr int kMaxTerrainName = 512;

    TerrainGrid() = default;

    // The terrain's height at the point; where the terrain reports none
    // (outside it, or no terrain yet), the grid's constant height.
    float GetHeight(float x, float y) const override;
    int GetGraphKind() const override { return kTerrainGridKind; }
    // The grid's body, then the terrain's name. Read looks the name (at
    // most 512 characters) up in the world given to SetLookupWorld and
    // fails when it leads to no terrain.
    bool Write(qlr::IFFOutput& output) override;
    bool Read(NavGraphReader& input, int version) override;
    // The world whose entities a read looks the terrain up in (not owned).
    void SetLookupWorld(const qlr::BaseWorld* world) { m_lookupWorld = world; }

    // The terrain of the world's entity of that name: the entity's visual
    // object as a terrain. False (the terrain kept) when the entity is
    // missing, shows nothing, or shows no terrain.
    bool FindTerrain(const qlr::BaseWorld* world, const char* entityName);
    void SetTerrain(qlr::Terrain* terrain) { m_terrain = terrain; }
    qlr::Terrain* GetTerrain() const { return m_terrain; }
    // The terrain's resource name; empty without a terrain.
    qlr::CStr GetTerrainName() const;

private:
    qlr::Terrain* m_terrain = nullptr;
    const qlr::BaseWorld* m_lookupWorld = nullptr;
};
