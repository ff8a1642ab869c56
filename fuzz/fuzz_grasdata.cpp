// Compiled grass data from the bytes: a little-endian 16-bit length, that
// many bytes of a "QTRE" map body for the first block of a 2 x 2-block
// terrain (blocks of 2000 units, 6 x 6 clusters) painted with two
// grass-growing layers, then the body of a "GRAS"
// hunk. A map that reads paints the block; the grass data is loaded into a
// grass manager and every block's clusters are built from it (or, where it
// does not decode, from the grids). No read or write leaves its arrays, a
// cluster never holds more materials than its block has grass slots or a
// slot twice, and compiling the grid and decoding the result gives the
// clusters the grids give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclasses.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_terraingenmaterial.h"
#include "terrain/qlr_clusterrenderinfo.h"
#include "terrain/qlr_grassblockcache.h"
#include "terrain/qlr_grassclusterbuilder.h"
#include "terrain/qlr_grassmanager.h"
#include "terrain/qlr_grassmaterialmanager.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terraindescription.h"
#include "terrain/qlr_terrainmaterial.h"
#include "terrain/qlr_terrainquadmaterial.h"

using namespace qlr;

namespace {

void QuietGras(int, const char*, void*) {}

struct GrasWorld {
    GrasWorld()
    {
        system = CreateMaterialSystem(nullptr, nullptr, true);
        if (RegisterEngineMaterialClass(system, "GrassMaterialClass") != ClassRegistration::Registered ||
            RegisterEngineMaterialClass(system, "TerrainGenMaterial") != ClassRegistration::Registered)
            std::abort();
        MaterialClass* grassClass = system->FindMaterialClass(CStr("Grass"));
        MaterialClass* terrainClass = system->FindMaterialClass(CStr("TerrainMaterial"));
        manager->SetCurrent();
        system->GetMaterial(CStr("terrain/default_material"));
        const char* plants[2][2] = {{"plants/grass", "terrain/meadow"}, {"plants/reed", "terrain/marsh"}};
        for (int i = 0; i < 2; ++i) {
            Material* g = system->GetMaterial(CStr(plants[i][0]));
            g->SetMaterialClass(grassClass);
            g->SetInteger(grassClass->GetVariableIndex(CStr("plants")), 1);
            grassClass->OnMaterialFinalize(g);
            layers[i] = system->GetMaterial(CStr(plants[i][1]));
            layers[i]->SetMaterialClass(terrainClass);
            layers[i]->SetString(TerrainGenMaterial::MV_GRASS_MAT, CStr(plants[i][0]));
        }
    }
    MaterialSystem* system = nullptr;
    GrassMaterialManager* manager = new GrassMaterialManager();
    Material* layers[2] = {};
};

using TerrainHolder = std::unique_ptr<Terrain, void (*)(Terrain*)>;

TerrainHolder MakeTerrain(const GrasWorld& w)
{
    TerrainHolder terrain(Terrain::Create(nullptr, TERRAIN_MODE_GAME), [](Terrain* t) { Terrain::Release(&t); });
    terrain->SetUnitScale(62.5f);
    terrain->SetSize(64, 64, 0);
    std::vector<uint16_t> heights(65 * 65);
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = static_cast<uint16_t>(32000 + (i * 37) % 900);
    terrain->SetHeights(heights.data());
    TerrainDescription description;
    description.layers.Insert(String("terrain/meadow"));
    description.layers.Insert(String("terrain/marsh"));
    if (!terrain->GetMaterials()->Load(&description))
        std::abort();
    for (uint i = 0; i < terrain->GetBlockCount(); ++i) {
        TerrainBlock* block = terrain->GetBlock(i);
        block->AddLayer(1);
        block->AddLayer(2);
        block->GetQuadMaterials()->InsertMaterial(w.layers[i % 2]);
    }
    return terrain;
}

void CheckCell(GrassBlockCache& cell, uint n)
{
    for (uint r = 0; r < n; ++r)
        for (uint c = 0; c < n; ++c) {
            const ClusterRenderInfo* record = cell.GetCluster(c, r);
            if (!record)
                continue;
            if (record->materialCount == 0 || record->materialCount > cell.GetSlotCount())
                std::abort();
            for (uint i = 0; i < record->materialCount; ++i) {
                if (!record->entries[i].set)
                    std::abort();
                for (uint k = 0; k < i; ++k)
                    if (record->entries[k].set == record->entries[i].set)
                        std::abort();
            }
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetLogSeamSink(QuietGras, nullptr);
    static GrasWorld* world = new GrasWorld();
    // Holds the grass materials' sets between inputs.
    static TerrainHolder* anchor = new TerrainHolder(MakeTerrain(*world));
    static GrassManager* held = new GrassManager(anchor->get(), 320.0f);
    (void)held;
    if (size < 2 || size > (1u << 14))
        return 0;
    const size_t qtre = std::min<size_t>(size - 2, static_cast<size_t>(data[0] | data[1] << 8));
    const uint8_t* gras = data + 2 + qtre;
    const size_t grasSize = size - 2 - qtre;

    // Every 4-byte word of the input as a materials word of 0 to 5 slots.
    for (size_t i = 0; i + 4 <= size; i += 4) {
        const uint32_t word = static_cast<uint32_t>(data[i]) | static_cast<uint32_t>(data[i + 1]) << 8 |
                              static_cast<uint32_t>(data[i + 2]) << 16 | static_cast<uint32_t>(data[i + 3]) << 24;
        int slots[5];
        const uint count = static_cast<uint>(i / 4 % 6);
        const int n = GrassClusterBuilder::DecodeMaterials(word, count, slots);
        if (n > static_cast<int>(count) || n < -1)
            std::abort();
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < a; ++b)
                if (slots[a] == slots[b] || slots[a] >= static_cast<int>(count))
                    std::abort();
    }

    TerrainHolder terrain = MakeTerrain(*world);
    // The map of block 0 over two materials, when it reads.
    QuadTree_BitArray<unsigned char, unsigned int> tree(TerrainQuadMaterial::TREE_FLAGS);
    const char* error = nullptr;
    if (tree.Load(data + 2, static_cast<int>(qtre), 2, 31, 31, &error)) {
        Array2D<unsigned char> grid(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                grid.GetItem(x, y) = tree.GetValue(x, y);
        TerrainQuadMaterial* quads = terrain->GetBlock(0u)->GetQuadMaterials();
        quads->Release();
        quads->InsertMaterial(world->layers[0]);
        quads->InsertMaterial(world->layers[1]);
        if (!quads->SetData(grid))
            std::abort();
    }

    GrassManager grass(terrain.get(), 320.0f);
    const uint n = grass.GetClustersCount();
    if (!grass.IsValid() || n != 6)
        std::abort();
    const bool loaded = grass.LoadClusterInfo(gras, static_cast<uint>(grasSize));
    if (loaded != grass.IsCompiled())
        std::abort();
    GrassManager compiled(terrain.get(), 320.0f);
    compiled.CompileClusterInfo();
    GrassManager plain(terrain.get(), 320.0f);
    for (uint b = 0; b < terrain->GetBlockCount(); ++b) {
        GrassBlockCache cell(n, &grass), grid(n, &compiled);
        cell.AssignBlock(terrain->GetBlock(b));
        grid.AssignBlock(terrain->GetBlock(b));
        CheckCell(cell, n);
        CheckCell(grid, n);
        // Compiled from the grids, decoded again: the grids' clusters.
        GrassBlockCache fresh(n, &plain);
        fresh.AssignBlock(terrain->GetBlock(b));
        if (fresh.GetRecordCount() != grid.GetRecordCount())
            std::abort();
        for (uint i = 0; i < grid.GetRecordCount(); ++i)
            if (fresh.GetRecord(i).materialCount != grid.GetRecord(i).materialCount)
                std::abort();
    }
    return 0;
}
