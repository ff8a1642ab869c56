// What the terrain tests share: a world that records what its terrains ask
// of it, and terrains of a given size whose heights the test sets.
#pragma once

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "support/flat_terrain.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terraindescription.h"
#include "terrain/qlr_terrainlight.h"
#include "terrain/qlr_terrainkeys.h"
#include "terrain/qlr_terrainmaterial.h"
#include "terrain/qlr_terrainquadmaterial.h"
#include "terrain/qlr_terrainworld.h"

namespace terrain_test {

using namespace qlr;

// Which block of its grid a test sees: its column and row; (-1, -1) for none.
inline std::pair<int, int> BlockAt(const TerrainBlock* block)
{
    return block ? std::make_pair(block->GetBlockX(), block->GetBlockY()) : std::make_pair(-1, -1);
}

// Which material a test sees: its name (a material system holds one material
// of a name); "" for none.
inline std::string NameOf(const Material* material)
{
    return material && material->GetName() ? material->GetName() : "";
}

// Which light a test sees: the radius and the position of its shape (the
// lights of a test differ in them); a radius of -1 for none.
inline std::pair<float, Vector3> LightAt(const TerrainLight* light)
{
    if (!light)
        return {-1.0f, Vector3(0.0f, 0.0f, 0.0f)};
    TerrainLightShape shape;
    light->GetTerrainLightShape(shape);
    return {shape.radius, shape.position};
}
template <class Lights>
std::vector<std::pair<float, Vector3>> LightsAt(const Lights& lights)
{
    std::vector<std::pair<float, Vector3>> out;
    for (const TerrainLight* light : lights)
        out.push_back(LightAt(light));
    return out;
}

class RecordingWorld : public TerrainWorld {
public:
    bool GetTerrainWaterLevel(float& level) const override
    {
        level = water;
        return hasWater;
    }
    uint GetTerrainSunDirection(Vector3& direction) const override
    {
        direction = sun;
        return sunStamp;
    }
    // The block by its column and row: a test reads the list after the
    // blocks went.
    void LinkTerrainBlock(const AAB&, TerrainBlock* block, bool link) override
    {
        links.push_back({BlockAt(block), link});
    }
    double GetTerrainWorldTime() const override { return time; }
    // A listed terrain leaves the list, as the world's does.
    bool RemoveTerrainFromList(Terrain* terrain) override
    {
        removed.push_back(terrain && terrain->GetName().cstr() ? terrain->GetName().cstr() : "");
        const auto at = std::find(listed.begin(), listed.end(), terrain);
        if (at == listed.end())
            return false;
        listed.erase(at);
        return true;
    }

    double time = 0.0; // seconds
    bool hasWater = false;
    float water = 0.0f;
    Vector3 sun = Vector3(0, 0, -1);
    uint sunStamp = 1;
    std::vector<std::pair<std::pair<int, int>, bool>> links;
    std::vector<std::string> removed; // the terrains' names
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

// Keys as text, read the way an entity source reads them.
class MapKeys : public TerrainKeys {
public:
    explicit MapKeys(std::map<std::string, std::string> keys) : m_Keys(std::move(keys)) {}
    CStr GetName() const override { return CStr("terrain_entity"); }
    bool IsKeySet(CStr name) const override { return m_Keys.count(name.cstr()) != 0; }
    int GetIntDef(CStr name, int def) const override
    {
        const auto at = m_Keys.find(name.cstr());
        return at == m_Keys.end() ? def : std::atoi(at->second.c_str());
    }
    float GetFloatDef(CStr name, float def) const override
    {
        const auto at = m_Keys.find(name.cstr());
        return at == m_Keys.end() ? def : std::strtof(at->second.c_str(), nullptr);
    }
    Vector3 GetVectorDef(CStr name, const Vector3& def) const override
    {
        const auto at = m_Keys.find(name.cstr());
        Vector3 v = def;
        if (at != m_Keys.end())
            std::sscanf(at->second.c_str(), "%f %f %f", &v.x, &v.y, &v.z);
        return v;
    }
    CStr GetStringDef(CStr name, CStr def) const override
    {
        const auto at = m_Keys.find(name.cstr());
        return at == m_Keys.end() ? def : CStr(at->second.c_str());
    }

private:
    std::map<std::string, std::string> m_Keys;
};

// An engine material system holding the default material and two more;
// made before the terrains of a test and gone after them.
struct Materials {
    Materials()
    {
        for (const char* name : {"terrain/default_material", "terrain/rock", "terrain/sand"})
            system->GetMaterial(CStr(name));
    }
    ~Materials() { system->Release(); }
    // The default material, rock and sand as the terrain's layers 0-2.
    static void LoadInto(Terrain* terrain)
    {
        TerrainDescription description;
        description.layers.Insert(String("terrain/rock"));
        description.layers.Insert(String("terrain/sand"));
        EXPECT_TRUE(terrain->GetMaterials()->Load(&description));
    }
    MaterialSystem* system = CreateMaterialSystem(nullptr, nullptr, true);
};

} // namespace terrain_test
