// The grass of a terrain: the cluster grid a block is cut into, the
// compiled cluster records and their "GRAS" bytes, building a cluster from
// a record or from the block's quad-material grid, the camera-centred block
// cache, culling, submission with wind and lights, and flattening.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "files/qlr_iff.h"
#include "math/qlr_viewfrustum.h"
#include "render/qlr_texture.h"
#include "support/log_capture.h"
#include "terrain/qlr_clusterrenderinfo.h"
#include "terrain/qlr_grassblockcache.h"
#include "terrain/qlr_grassclusterbuilder.h"
#include "terrain/qlr_terrainmaterial.h"
#include "terrain/qlr_terraintextureset.h"
#include "grass_fixture.h"
#include "marks.h"

namespace terrain_test {
namespace {

const std::string INCONSISTENT = "0 GrassManager::Load -> inconsistent data file";
const std::string BAD_VERSION = "0 GrassManager::Load -> bad version";

struct GrassTerrain {
    // width x height quads of `scale` units; every block meadow unless
    // mixed, where block 0 holds a marsh strip from quad 24 on.
    GrassTerrain(GrassWorld& g, uint width, uint height, float scale, bool mixed = false)
        : g(g), mixed(mixed), grid(&world, width, height, scale)
    {
        GrassWorld::LoadLayers(grid.terrain.get());
        Paint();
    }
    // New heights make the blocks anew: paint again after them.
    void Paint()
    {
        g.PaintMeadow(grid.terrain.get());
        if (mixed) {
            TerrainBlock* block = grid->GetBlock(0u);
            block->GetQuadMaterials()->Release();
            g.PaintMixed(block, 24);
        }
    }
    Terrain* terrain() const { return grid.terrain.get(); }
    GrassWorld& g;
    bool mixed;
    RecordingWorld world;
    HeightGrid grid;
};

std::string SaveData(Terrain* terrain)
{
    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    EXPECT_TRUE(terrain->SaveTerrainData(&stream));
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// The bytes of a "GRAS" hunk's body.
std::string Gras(uint32_t version, const std::vector<GrassManager::ClusterInfo>& records)
{
    std::string out;
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(version, 4);
    for (const GrassManager::ClusterInfo& r : records) {
        put(r.materials, 4);
        put(r.minHeight, 2);
        put(r.maxHeight, 2);
    }
    return out;
}

class GrassManagerTest : public ::testing::Test {
protected:
    GrassWorld g;
};

TEST_F(GrassManagerTest, ClusterCountAndSizeFromThePreferredSize)
{
    const struct {
        const char* what;
        float scale;
        bool mixed;
        float preferred;
        uint n;
        float cluster;
        uint quads;
    } cases[] = {
        {"block 600", 18.75f, true, 320.0f, 2, 300.0f, 32},
        {"block 2000", 62.5f, true, 320.0f, 6, 2000.0f / 6.0f, 32},
        {"one material everywhere", 18.75f, false, 320.0f, 2, 300.0f, 600},
        {"a cluster per material quad", 18.75f, true, 10.0f, 32, 18.75f, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GrassTerrain t(g, 64, 64, c.scale, c.mixed);
        GrassManager grass(t.terrain(), c.preferred);
        ASSERT_TRUE(grass.IsValid());
        EXPECT_EQ(grass.GetClustersCount(), c.n);
        EXPECT_FLOAT_EQ(grass.GetClusterSize(), c.cluster);
        EXPECT_EQ(grass.GetMatQuadsCount(), c.quads);
        EXPECT_EQ(grass.GetQuadMaterialMode(), c.mixed ? 2 : 1);
        EXPECT_FLOAT_EQ(grass.GetClusterRadius(), std::sqrt(2.0f) * c.cluster * 0.5f);
        const RectangleTemplate<float>& last = grass.GetClusterRect(c.n - 1, c.n - 1);
        EXPECT_FLOAT_EQ(last.x1, 32.0f * c.scale);
        EXPECT_FLOAT_EQ(last.y0, static_cast<float>(c.n - 1) * c.cluster);
    }
}

TEST_F(GrassManagerTest, NoQuadMaterialsOrNoGrassMeansNoManager)
{
    RecordingWorld world;
    HeightGrid bare(&world, 64, 64, 18.75f);
    TerrainDescription none;
    ASSERT_TRUE(bare->GetMaterials()->Load(&none));
    {
        LogCapture log;
        GrassManager grass(bare.terrain.get(), 320.0f);
        EXPECT_FALSE(grass.IsValid());
        EXPECT_EQ(log.lines, std::vector<std::string>{
                                 "0 GrassManager::FindClusterSize -> No block contains information about material "
                                 "distribution, materials were not compiled, grass disabled"});
    }
    // Painted with a layer that grows nothing.
    for (uint i = 0; i < bare->GetBlockCount(); ++i)
        bare->GetBlock(i)->GetQuadMaterials()->InsertMaterial(bare->GetMaterials()->GetLayerMaterial(0u));
    GrassManager grass(bare.terrain.get(), 320.0f);
    EXPECT_FALSE(grass.IsValid());
    EXPECT_EQ(GrassManager::m_iStaticInitialized, 1);
}

TEST_F(GrassManagerTest, CompiledRecordsGoRoundTheDataFile)
{
    GrassTerrain t(g, 64, 64, 18.75f, true);
    t.grid.Set(40, 5, 700);
    t.grid.Set(3, 3, 20);
    t.grid.Apply();
    t.Paint();
    t.terrain()->CreateGrassManager();
    GrassManager* grass = t.terrain()->GetGrassManager();
    ASSERT_NE(grass, nullptr);
    // Never compiled: no hunk.
    EXPECT_EQ(SaveData(t.terrain()).find("GRAS"), std::string::npos);

    grass->CompileClusterInfo();
    ASSERT_TRUE(grass->IsCompiled());
    const Array2D<GrassManager::ClusterInfo>& info = grass->GetCompilationInfo();
    ASSERT_EQ(info.GetSizeX(), 4u);
    ASSERT_EQ(info.GetSizeY(), 4u);
    // Block 0: meadow alone on the left clusters, meadow then marsh on the
    // right (the marsh strip starts in the right half).
    EXPECT_EQ(info.GetItem(0, 0).materials, 0x0u);
    EXPECT_EQ(info.GetItem(1, 0).materials, 0x10u);
    EXPECT_EQ(info.GetItem(1, 1).materials, 0x10u);
    EXPECT_EQ(info.GetItem(3, 3).materials, 0x0u);
    EXPECT_EQ(info.GetItem(0, 0).minHeight, 0u);
    EXPECT_EQ(info.GetItem(0, 0).maxHeight, 20u);
    EXPECT_EQ(info.GetItem(2, 0).maxHeight, 700u);
    EXPECT_EQ(info.GetItem(3, 3).maxHeight, 0u);
    // Record (x, y) of block (bx, by): (by * n + y) * width + bx * n + x.
    EXPECT_EQ(grass->GetClusterInfo(t.terrain()->GetBlock(1u, 0u), 0, 1), &info.GetItem(1 * 4 + 2));

    const std::string file = SaveData(t.terrain());
    const size_t at = file.find("GRAS");
    ASSERT_NE(at, std::string::npos);
    std::vector<GrassManager::ClusterInfo> records(info.GetData(), info.GetData() + 16);
    const std::string hunk = Gras(1, records);
    EXPECT_EQ(file.substr(at + 4, 4), std::string("\0\0\0\x84", 4));
    EXPECT_EQ(file.substr(at + 8, hunk.size()), hunk);

    // Loaded by a manager of the same grid: the same records, and the same
    // clusters as the grids give.
    GrassManager again(t.terrain(), 320.0f);
    ASSERT_TRUE(again.LoadClusterInfo(hunk.data(), static_cast<uint>(hunk.size())));
    ASSERT_EQ(std::memcmp(again.GetCompilationInfo().GetData(), info.GetData(), 16 * sizeof(info.GetData()[0])), 0);
    GrassManager online(t.terrain(), 320.0f);
    for (uint b = 0; b < 4; ++b) {
        GrassBlockCache a(2, &again), o(2, &online);
        a.AssignBlock(t.terrain()->GetBlock(b));
        o.AssignBlock(t.terrain()->GetBlock(b));
        ASSERT_EQ(a.GetRecordCount(), o.GetRecordCount());
        for (uint i = 0; i < a.GetRecordCount(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(a.GetBox(i).min, o.GetBox(i).min);
            EXPECT_EQ(a.GetBox(i).max, o.GetBox(i).max);
            ASSERT_EQ(a.GetRecord(i).materialCount, o.GetRecord(i).materialCount);
            for (uint m = 0; m < a.GetRecord(i).materialCount; ++m)
                EXPECT_TRUE(marks::SameSet(a.GetRecord(i).entries[m].set, o.GetRecord(i).entries[m].set));
        }
    }
}

TEST_F(GrassManagerTest, DisagreeingGrasDataFallsBackToTheGrids)
{
    GrassTerrain t(g, 64, 64, 18.75f, true);
    const std::vector<GrassManager::ClusterInfo> sixteen(16);
    const struct {
        const char* what;
        std::string bytes;
        std::string line;
    } cases[] = {
        {"short", Gras(1, sixteen).substr(0, 60), INCONSISTENT},
        {"another cluster count", Gras(1, std::vector<GrassManager::ClusterInfo>(36)), INCONSISTENT},
        {"version 2", Gras(2, sixteen), BAD_VERSION},
        {"empty", std::string(), INCONSISTENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GrassManager grass(t.terrain(), 320.0f);
        LogCapture log;
        EXPECT_FALSE(grass.LoadClusterInfo(c.bytes.data(), static_cast<uint>(c.bytes.size())));
        EXPECT_EQ(log.lines, std::vector<std::string>{c.line});
        EXPECT_FALSE(grass.IsCompiled());
        // Grass is still built, from the grids.
        GrassBlockCache cell(2, &grass);
        cell.AssignBlock(t.terrain()->GetBlock(0u));
        EXPECT_EQ(cell.GetRecordCount(), 4u);
        EXPECT_EQ(cell.GetRecord(1).materialCount, 2u);
    }
}

TEST(GrassMaterialsWord, SlotsFromTheLowestNibble)
{
    const struct {
        uint32_t word;
        uint slots;
        int count;
        std::vector<int> decoded;
    } cases[] = {
        {0x21, 3, 2, {1, 2}},
        {0x120, 3, 3, {0, 2, 1}},
        {0x0, 1, 1, {0}},
        {0xFFFFFFFF, 3, 0, {}},
        {0x5, 3, -1, {}},        // no slot 5 in this block
        {0x43214321, 5, -1, {}}, // slots repeat past the five records
        {0x11, 2, -1, {}},       // a repeated slot
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        int slots[5] = {-1, -1, -1, -1, -1};
        ASSERT_EQ(GrassClusterBuilder::DecodeMaterials(c.word, c.slots, slots), c.count);
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(slots[i], c.decoded[static_cast<size_t>(i)]);
    }
}

TEST_F(GrassManagerTest, AnUndecodableRecordIsBuiltFromTheGridAndSaidOnce)
{
    GrassTerrain t(g, 64, 64, 18.75f, true);
    GrassManager grass(t.terrain(), 320.0f);
    std::vector<GrassManager::ClusterInfo> records(16);
    for (GrassManager::ClusterInfo& r : records)
        r.materials = 0;
    records[1].materials = 0x5;        // block 0, cluster (1, 0): no slot 5
    records[4 + 1].materials = 0x43214321u; // cluster (1, 1)
    const std::string bytes = Gras(1, records);
    ASSERT_TRUE(grass.LoadClusterInfo(bytes.data(), static_cast<uint>(bytes.size())));
    const bool before = GrassClusterBuilder::DecodeErrorLogged();
    LogCapture log;
    GrassBlockCache cell(2, &grass);
    cell.AssignBlock(t.terrain()->GetBlock(0u));
    EXPECT_TRUE(GrassClusterBuilder::DecodeErrorLogged());
    const std::vector<std::string> once{std::string("0 ") + GrassClusterBuilder::DECODE_ERROR};
    EXPECT_EQ(log.lines, before ? std::vector<std::string>{} : once);
    // Both fell back to the grid: meadow and marsh.
    ASSERT_NE(cell.GetCluster(1, 0), nullptr);
    EXPECT_EQ(cell.GetCluster(1, 0)->materialCount, 2u);
    EXPECT_EQ(cell.GetCluster(1, 1)->materialCount, 2u);
    EXPECT_EQ(cell.GetCluster(0, 0)->materialCount, 1u);
}

TEST(GrassOrientation, WangHashPicksOneOfEight)
{
    const uint32_t keys[] = {0, 320, 640, 300, 1000};
    const uint32_t picks[] = {3, 3, 7, 5, 7};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(GrassClusterBuilder::WangHash(keys[i]) & 7u, picks[i]) << keys[i];
    EXPECT_EQ(GrassClusterBuilder::Orientation(0.0f, 320.0f), GrassClusterBuilder::Orientation(320.0f, 0.0f));
    EXPECT_EQ(GrassClusterBuilder::Orientation(0.0f, 0.0f), Vector4(0, -1, -1, 0));
}

TEST_F(GrassManagerTest, LayerMaskWeighsTheLayersPaintedOver)
{
    GrassTerrain t(g, 64, 64, 18.75f, true);
    TerrainBlock* block = t.terrain()->GetBlock(0u);
    // Layers: meadow (base), marsh, default.
    block->AddLayer(0);
    GrassManager grass(t.terrain(), 320.0f);
    GrassBlockCache cell(2, &grass);
    cell.AssignBlock(block);
    ASSERT_EQ(cell.GetSlotCount(), 2u);
    const ClusterRenderInfo* mixed = cell.GetCluster(1, 0);
    ASSERT_NE(mixed, nullptr);
    ASSERT_EQ(mixed->materialCount, 2u);
    const ClusterMaterialEntry& meadow = mixed->entries[0];
    const ClusterMaterialEntry& marsh = mixed->entries[1];
    EXPECT_EQ(meadow.layerMask, Vector4(0, -1, -1, 0));
    EXPECT_EQ(meadow.sizeOverlap.w, 1.0f);
    EXPECT_EQ(marsh.layerMask, Vector4(0, -1, 1, 0));
    EXPECT_EQ(marsh.sizeOverlap.w, 0.0f);
    EXPECT_FLOAT_EQ(meadow.sizeOverlap.x, 1.0f / 300.0f);
    EXPECT_FLOAT_EQ(meadow.sizeOverlap.y, 150.0f);
    // Origin: world minimum, then terrain-local minimum.
    EXPECT_EQ(meadow.origin, Vector4(300, 0, 300, 0));
}

// A terrain 2 x 2 blocks of 2000 units: the cache is 7 x 7 blocks (r = 3).
class GrassCacheTest : public GrassManagerTest {
protected:
    void Frame(uint frame)
    {
        t.terrain()->BeginFrame();
        for (uint i = 0; i < t.terrain()->GetBlockCount(); ++i) {
            t.terrain()->InsertVisibleBlock(t.terrain()->GetBlock(i), frame, 0.0f, 0);
            t.terrain()->GetBlock(i)->SetVisFrame(frame);
        }
        grass->Render(&sink, frustum, frame);
    }
    uint Assigns() const
    {
        uint n = 0;
        for (uint y = 0; y < 7; ++y)
            for (uint x = 0; x < 7; ++x)
                n += grass->GetCellA(x, y)->GetAssignCount();
        return n;
    }
    GrassTerrain t{g, 64, 64, 62.5f};
    GrassManager* grass = new GrassManager(t.terrain(), 320.0f);
    RecordingSink sink;
    ViewFrustum frustum;
    void TearDown() override { delete grass; }
};

TEST_F(GrassCacheTest, MovesByRowsAndJumpsWhole)
{
    ASSERT_TRUE(grass->IsValid());
    ASSERT_EQ(grass->GetCacheRadius(), 3u);
    sink.camera = Vector3(100, 100, 0);
    Frame(1);
    EXPECT_EQ(Assigns(), 49u);
    EXPECT_EQ(grass->GetCacheCentre().x, 0);
    // One mesh a queued cluster (one grass each).
    const uint queued = static_cast<uint>(sink.meshes.size());
    EXPECT_EQ(grass->GetRenderListCount(), queued);
    // One block along y: one row of seven cells.
    sink.camera = Vector3(100, 2100, 0);
    Frame(2);
    EXPECT_EQ(Assigns(), 49u + 7u);
    // The cells hold the blocks under their new places.
    EXPECT_EQ(BlockAt(grass->GetCacheCell(3, 3)->GetBlock()), std::make_pair(0, 1));
    EXPECT_EQ(BlockAt(grass->GetCacheCell(4, 2)->GetBlock()), std::make_pair(1, 0));
    // Four blocks away: every cell again.
    sink.camera = Vector3(100 + 4 * 2000, 2100, 0);
    Frame(3);
    EXPECT_EQ(Assigns(), 49u + 7u + 49u);
    // A rebuild request: every cell lets its block go and is filled again,
    // so that the clusters are built anew.
    grass->RebuildPosition();
    Frame(4);
    EXPECT_EQ(Assigns(), 49u + 7u + 49u + 49u + 49u);
    // New heights make new blocks: the terrain's grass lets the old ones go
    // first.
    delete grass;
    t.terrain()->CreateGrassManager();
    grass = t.terrain()->GetGrassManager();
    ASSERT_NE(grass, nullptr);
    sink.camera = Vector3(100, 100, 0);
    Frame(5);
    t.grid.Apply();
    t.Paint();
    Frame(6);
    EXPECT_EQ(BlockAt(grass->GetCacheCell(3, 3)->GetBlock()), std::make_pair(0, 0));
    EXPECT_NE(grass->GetCacheCell(3, 3)->GetRecordCount(), 0u);
    grass = nullptr; // the terrain's own
}

TEST_F(GrassCacheTest, ACameraOutsideTheTerrainHasABlockAndDrawsNothing)
{
    sink.camera = Vector3(-650.0f * 62.5f / 18.75f, -100.0f, 0.0f);
    Frame(1);
    // (-2166.7 / 62.5) truncates to -34 and (-100 / 62.5) to -1; shifted
    // by 5 (arithmetically): -2 and -1.
    EXPECT_EQ(grass->GetCacheCentre().x, -2);
    EXPECT_EQ(grass->GetCacheCentre().y, -1);
    sink.camera = Vector3(-1.0e6f, -1.0e6f, 0.0f);
    sink.meshes.clear();
    Frame(2);
    EXPECT_TRUE(sink.meshes.empty());
    for (uint y = 0; y < 7; ++y)
        for (uint x = 0; x < 7; ++x)
            EXPECT_EQ(grass->GetCacheCell(x, y)->GetBlock(), nullptr);
}


// A terrain of 2 x 2 blocks of 600 units (clusters of 300) drawn from a
// camera; each test puts the camera and lights where it needs them.
class GrassDrawTest : public GrassManagerTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(grass->IsValid());
        auto* cls = dynamic_cast<GrassMaterialClass*>(g.grassClass);
        ASSERT_NE(cls, nullptr);
        cls->SetRenderOptions(2560.0f, 3200.0f, 1, 1);
    }
    void TearDown() override { delete grass; }
    void Frame(uint frame)
    {
        sink.meshes.clear();
        t.terrain()->BeginFrame();
        for (uint i = 0; i < t.terrain()->GetBlockCount(); ++i) {
            t.terrain()->InsertVisibleBlock(t.terrain()->GetBlock(i), frame, 0.0f, i == 1 ? windOfBlock1 : 0);
            t.terrain()->GetBlock(i)->SetVisFrame(frame);
        }
        grass->Render(&sink, frustum, frame);
    }
    // The cell that holds block i (the cache filled around block 0).
    GrassBlockCache* Cell(uint i) const
    {
        const uint r = grass->GetCacheRadius();
        return grass->GetCacheCell(r + i % 2, r + i / 2);
    }
    GrassTerrain t{g, 64, 64, 18.75f};
    GrassManager* grass = new GrassManager(t.terrain(), 320.0f);
    RecordingSink sink;
    ViewFrustum frustum;
    // The wind emitters the world's walk marks block 1 with.
    uint windOfBlock1 = 0;
};

TEST_F(GrassDrawTest, FarAndFrustumCulling)
{
    sink.camera = Vector3(150, 150, 0);
    Frame(1);
    const AAB box = Cell(0)->GetBox(0);
    const Vector3 c = box.GetCenter();
    // R = 212.13: the squared radius comes off the squared distance.
    const struct {
        float distance;
        uint queued;
    } cases[] = {{3207.0f, 1}, {3208.0f, 0}};
    uint frame = 2;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.distance);
        sink.camera = Vector3(c.x - k.distance, c.y, c.z);
        Frame(frame++);
        EXPECT_EQ(grass->GetRenderListCount(), k.queued);
        EXPECT_EQ(sink.meshes.size(), k.queued);
    }
    // Plane 1 is never tested; plane 0 is.
    sink.camera = Vector3(c.x - 3207.0f, c.y, c.z);
    const MPlane everything(Vector3(1, 0, 0), 1.0e9f);
    const MPlane nothing(Vector3(1, 0, 0), -1.0e9f);
    frustum.AddPlane(nothing);
    frustum.AddPlane(everything);
    Frame(frame++);
    EXPECT_EQ(grass->GetRenderListCount(), 1u);
    frustum.Clear();
    frustum.AddPlane(everything);
    Frame(frame++);
    EXPECT_EQ(grass->GetRenderListCount(), 0u);
}

TEST_F(GrassDrawTest, MeshesCarryTheirSortKeyWindAndWholePlants)
{
    sink.camera = Vector3(900, 900, 0);
    sink.time = 2.0;
    sink.wind.dirX = 0.0f;
    sink.wind.dirY = 1.0f;
    sink.wind.speed = 50000.0f; // clamped to 10
    windOfBlock1 = 0x4;
    Frame(1);
    ASSERT_EQ(sink.meshes.size(), 16u);
    const GrassMaterialManager::MaterialSet* set = g.manager->FindTerrMaterial(g.meadow, 300);
    ASSERT_NE(set, nullptr);
    const uint per = 2u * static_cast<uint>(set->desc.blades);
    const uint lod = static_cast<uint>(set->vertexCount / 2) >> 1;
    for (const RecordingSink::Mesh& m : sink.meshes) {
        const auto* entry = static_cast<const ClusterMaterialEntry*>(m.desc.userData);
        const int block = entry->blockConsts->linearIndex;
        // Tile = block here (one block a tile).
        EXPECT_EQ(static_cast<uint>(m.sort), 0x58000000u + (block & 3) * 64u + (block & 31)) << block;
        EXPECT_EQ(NameOf(m.material), NameOf(g.grass));
        EXPECT_EQ(m.desc.primitiveType, 4u);
        EXPECT_EQ(m.desc.stride, 12u);
        EXPECT_EQ(m.desc.vertexCount, set->vertexCount);
        EXPECT_TRUE(marks::SameBuffer(m.desc.indexBuffer, g.manager->GetIndexBuffer()));
        EXPECT_EQ(m.desc.primitiveCount % per, 0u);
        EXPECT_GE(m.desc.primitiveCount, std::max(per, lod));
        EXPECT_LT(m.desc.primitiveCount, std::max(per, lod) + per);
        EXPECT_TRUE(m.ambient && m.depth);
        for (int c = 0; c < 4; ++c) {
            if (block == 1) {
                // The block's local emitter: its speed (twice the world's here).
                EXPECT_EQ(entry->wind[c], Vector4(0, 1, 0, 10.0f));
            } else {
                // (cos p * wx + 0.1 sin p * wy, cos p * wy - 0.1 sin p * wx) with
                // the wind along +y.
                EXPECT_EQ(entry->wind[c].w, 10.0f);
                EXPECT_LE(std::fabs(entry->wind[c].x), 0.1f);
                EXPECT_EQ(entry->wind[c].z, 0.0f);
            }
        }
        EXPECT_EQ(entry->tile, static_cast<uint>(block));
    }
    // No wind at all still sways a little.
    sink.wind.speed = 0.0f;
    Frame(2);
    const auto* entry = static_cast<const ClusterMaterialEntry*>(sink.meshes[0].desc.userData);
    EXPECT_EQ(entry->wind[0].w, 0.001f);
}

TEST_F(GrassDrawTest, TileConstantsFollowTheTileTexturesSize)
{
    // The grass reads its tile's normal map and supertexture through UV
    // constants made for their size: textures that come or grow change
    // what the meshes carry from the next frame on.
    sink.camera = Vector3(900, 900, 0);
    TerrainMaterial* materials = t.terrain()->GetMaterials();
    for (TerrainTextureSet* set : {&materials->GetSuperSet(), &materials->GetNormalSet()})
        ASSERT_TRUE(set->Resize(t.terrain()->GetTilesX(), t.terrain()->GetTilesY()));
    uint made = 0;
    auto fill = [&](uint size) {
        for (TerrainTextureSet* set : {&materials->GetSuperSet(), &materials->GetNormalSet()})
            for (uint tile = 0; tile < set->GetCount(); ++tile) {
                if (Texture* old = set->Get(tile))
                    old->Release();
                const std::string name = "tile" + std::to_string(made++);
                set->Replace(tile, g.renderer->CreateTexture(CStr(name.c_str()), size, size, 0));
            }
    };
    Frame(1);
    std::vector<Vector4> seen;
    uint frame = 2;
    for (uint size : {16u, 64u}) {
        SCOPED_TRACE(size);
        fill(size);
        Frame(frame++);
        ASSERT_FALSE(sink.meshes.empty());
        const Vector4 super = materials->GetSuperTexGrassUV();
        const Vector4 normal = materials->GetNormalTexGrassUV();
        for (const RecordingSink::Mesh& m : sink.meshes) {
            const auto* entry = static_cast<const ClusterMaterialEntry*>(m.desc.userData);
            EXPECT_EQ(entry->tileSuperUV, super);
            EXPECT_EQ(entry->tileNormalUV, normal);
            EXPECT_EQ(grass->GetGPUConsts(entry->tile)->superUV, super);
        }
        seen.push_back(super);
    }
    // Each size has constants of its own.
    EXPECT_NE(seen[0], Vector4(0, 0, 0, 0));
    EXPECT_NE(seen[0], seen[1]);
}

TEST_F(GrassDrawTest, LightsThatSeeAndReachTheCluster)
{
    sink.camera = Vector3(150, 150, 0);
    Frame(1);
    const AAB box = Cell(0)->GetBox(0);
    TerrainBlock* block = t.terrain()->GetBlock(0u);
    GrassLight reaching(Vector3(box.max.x + 10.0f, box.min.y, box.min.z), 11.0f);
    GrassLight hidden(box.GetCenter(), 50.0f);
    GrassLight short_(Vector3(box.max.x + 10.0f, box.min.y, box.min.z), 9.0f);
    GrassLight full(box.GetCenter(), 50.0f);
    for (GrassLight* l : {&reaching, &hidden, &short_, &full})
        block->AddSLight(l);
    sink.invisible = {&hidden};
    sink.refused = {&full};
    // Dynamic lights: bits 0 and 2 marked for this frame, light 2 beyond
    // the pipeline's count.
    // Each of a radius of its own, so that the mesh's lights tell them apart.
    GrassLight d0(box.GetCenter(), 10.0f), d1(box.GetCenter(), 10.25f), d2(box.GetCenter(), 10.5f);
    sink.dynamic = {&d0, &d1};
    const auto first = [&]() -> const RecordingSink::Mesh* {
        for (const RecordingSink::Mesh& m : sink.meshes)
            if (static_cast<const ClusterMaterialEntry*>(m.desc.userData)->box == &Cell(0)->GetBox(0))
                return &m;
        return nullptr;
    };
    Frame(2);
    ASSERT_NE(first(), nullptr);
    EXPECT_EQ(LightsAt(first()->lights), LightsAt(std::vector<TerrainLight*>{&reaching}));
    block->MarkDynamicLight(&d0, 0x5, 3);
    Frame(3);
    ASSERT_NE(first(), nullptr);
    EXPECT_EQ(LightsAt(first()->lights), LightsAt(std::vector<TerrainLight*>{&reaching, &d0}));
    // A mark of another frame counts for nothing.
    Frame(4);
    EXPECT_EQ(LightsAt(first()->lights), LightsAt(std::vector<TerrainLight*>{&reaching}));
}

TEST_F(GrassDrawTest, FlattenedCellsAgeAndAreUploadedForFifteenSeconds)
{
    sink.camera = Vector3(150, 150, 0);
    Frame(1);
    ClusterRenderInfo* cluster = Cell(0)->GetCluster(0, 0);
    ASSERT_NE(cluster, nullptr);
    EXPECT_EQ(cluster->lastFlatten, -1000000.0f);
    // Cell (1, 1) of cluster (0, 0): 300 / 8 = 37.5 units a cell.
    t.world.time = 10.0;
    grass->FlattenGrass(Vector2(50, 50), 2.0f, false);
    EXPECT_EQ(cluster->lastFlatten, 10000.0f);
    EXPECT_EQ(cluster->cells[9], 10000.0f);
    uint32_t never;
    std::memcpy(&never, &cluster->cells[0], 4);
    EXPECT_EQ(never, 0xF0000000u);
    // 7800 ms later: age 300.
    t.world.time = 17.8;
    grass->FlattenGrass(Vector2(50, 50), 2.0f, false);
    EXPECT_FLOAT_EQ(17800.0f - cluster->cells[9], 300.0f);
    // 600 ms or less: unchanged; 15 s or more: now.
    const float kept = cluster->cells[9];
    t.world.time = 17.9;
    grass->FlattenGrass(Vector2(50, 50), 2.0f, false);
    EXPECT_EQ(cluster->cells[9], kept);
    t.world.time = 40.0;
    grass->FlattenGrass(Vector2(50, 50), 2.0f, false);
    EXPECT_EQ(cluster->cells[9], 40000.0f);

    // A circle of three cells' radius around cell (4, 4).
    grass->FlattenGrass(Vector2(4.5f * 37.5f, 4.5f * 37.5f), 3.0f * 37.5f, true);
    EXPECT_EQ(cluster->cells[4 * 8 + 7], 40000.0f);
    std::memcpy(&never, &cluster->cells[7 * 8 + 7], 4);
    EXPECT_EQ(never, 0xF0000000u); // the corner lies outside the circle

    const struct {
        double time;
        bool recent;
    } uploads[] = {{54.9, true}, {55.0, false}};
    uint frame = 2;
    for (const auto& u : uploads) {
        SCOPED_TRACE(u.time);
        sink.time = u.time;
        Frame(frame++);
        bool found = false;
        for (const RecordingSink::Mesh& m : sink.meshes) {
            const auto* entry = static_cast<const ClusterMaterialEntry*>(m.desc.userData);
            if (entry->owner != cluster)
                continue;
            found = true;
            EXPECT_EQ(entry->flattenRecent, u.recent);
            if (u.recent) {
                EXPECT_EQ(entry->flatten[2].y, 40000.0f); // cell 9
            }
        }
        EXPECT_TRUE(found);
    }
}

} // namespace
} // namespace terrain_test
