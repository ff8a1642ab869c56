// The terrain's meshes for a render pass: base meshes nearest tile first,
// lighting and detail meshes per block with their user keys and sort
// values, the decals and the grass, and what the pass's render type and the
// pipeline's leave out.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "math/qlr_viewfrustum.h"
#include "render/qlr_texture.h"
#include "terrain/qlr_debugoverlaydesc.h"
#include "terrain/qlr_terraintextureset.h"
#include "terrain/qlr_terrainblock.h"
#include "grass_fixture.h"
#include "marks.h"

namespace terrain_test {
namespace {

constexpr int kBase = -134217728;

uint Key(uint tile, uint block, uint code)
{
    return (tile << 22) | (block << 4) | code;
}

class TerrainRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GrassWorld::LoadLayers(grid.terrain.get());
        g.PaintMeadow(grid.terrain.get());
        grid->CreateGrassManager();
        ASSERT_NE(grid->GetGrassManager(), nullptr);
        grid->SetReady(true);
        sink.camera = Vector3(600, -40, 100);
    }
    // Blocks 0 and 1 seen at 100 and 50 units (unless told), prepared for
    // the frame.
    void Prepare(uint frame, float block0 = 100.0f)
    {
        grid->BeginFrame();
        const float distances[2] = {block0, 50.0f};
        for (uint i = 0; i < 2; ++i)
            if (grid->InsertVisibleBlock(grid->GetBlock(i), frame, distances[i], 0))
                grid->GetBlock(i)->SetVisFrame(frame);
        Terrain::LODView view;
        view.eye = sink.camera;
        view.view = Matrix44(1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, -view.eye.x, -view.eye.z, -view.eye.y, 1);
        view.project = Matrix44::Perspective(1.0f, 1.333f, 5.0f, 160000.0f);
        grid->Prepare(view, frame);
    }
    // The terrain's own meshes as (key, sort), in order; the grass apart.
    std::vector<std::pair<uint, int>> TerrainMeshes() const
    {
        std::vector<std::pair<uint, int>> out;
        for (const RecordingSink::Mesh& m : sink.meshes)
            if (m.desc.primitiveType == 5)
                out.push_back({m.key, m.sort});
        return out;
    }
    size_t GrassMeshes() const
    {
        return static_cast<size_t>(std::count_if(sink.meshes.begin(), sink.meshes.end(),
                                                 [](const RecordingSink::Mesh& m) { return m.desc.primitiveType == 4; }));
    }
    const RecordingSink::Mesh* Find(uint key) const
    {
        for (const RecordingSink::Mesh& m : sink.meshes)
            if (m.desc.primitiveType == 5 && m.key == key)
                return &m;
        return nullptr;
    }

    GrassWorld g;
    RecordingWorld world;
    HeightGrid grid{&world, 64, 64, 18.75f};
    RecordingSink sink;
    ViewFrustum frustum;
};

TEST_F(TerrainRenderTest, KeysAndSortValuesByPass)
{
    const uint N = 4;
    const std::pair<uint, int> base1{Key(1, 0, 9), kBase}, base0{Key(0, 0, 9), kBase + 1};
    const std::pair<uint, int> detail1{Key(1, 1, 1), static_cast<int>(2 * N) + kBase};
    const std::pair<uint, int> detail0{Key(0, 0, 1), static_cast<int>(2 * N) + kBase};
    const struct {
        const char* what;
        uint renderType;
        uint pipelineType;
        std::vector<std::pair<uint, int>> meshes;
        bool grass;
    } cases[] = {
        {"the main pass", 1, 1, {base1, detail1, base0, detail0}, true},
        {"the reflection pass", 3, 1, {base1, base0}, false},
        {"a wireframe pipeline", 1, 101, {base1, base0}, true},
    };
    uint frame = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sink.meshes.clear();
        sink.renderType = c.pipelineType;
        Prepare(++frame);
        grid->Render(&sink, frustum, c.renderType);
        EXPECT_EQ(TerrainMeshes(), c.meshes);
        EXPECT_EQ(GrassMeshes() != 0, c.grass);
        EXPECT_EQ(sink.ended, sink.objects);
    }
    sink.meshes.clear();
    sink.renderType = 1;
    Prepare(++frame);
    grid->Render(&sink, frustum, 1);
    // The base meshes: near enough for the depth pass, tile strips of the
    // frame's lists; a detail mesh a block strip of its level.
    const RecordingSink::Mesh* base = Find(Key(1, 0, 9));
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->depth);
    EXPECT_FALSE(base->ambient);
    EXPECT_TRUE(marks::SameBuffer(base->desc.indexBuffer, grid->GetFrameIndexBuffer()));
    const RecordingSink::Mesh* detail = Find(Key(1, 1, 1));
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->ambient);
    EXPECT_TRUE(marks::SameBuffer(detail->desc.indexBuffer, TerrainBlock::m_pIndexBufferCache));
}

TEST_F(TerrainRenderTest, NothingWithoutAFrameOrAnObject)
{
    const struct {
        const char* what;
        bool ready;
        bool visible;
        bool object;
    } cases[] = {
        {"not ready", false, true, true},
        {"no visible block", true, false, true},
        {"no object", true, true, false},
    };
    uint frame = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sink.meshes.clear();
        grid->SetReady(c.ready);
        sink.giveObject = c.object;
        Prepare(++frame);
        if (!c.visible)
            grid->BeginFrame();
        grid->Render(&sink, frustum, 1);
        EXPECT_TRUE(sink.meshes.empty());
    }
}

TEST_F(TerrainRenderTest, SixtyFourLightsAtMostAndDecalsWithoutReadyLayers)
{
    TerrainBlock* block = grid->GetBlock(1u);
    // Each of a radius of its own, so that the mesh's lights tell them apart.
    std::vector<GrassLight> lights;
    for (int i = 0; i < 65; ++i)
        lights.emplace_back(Vector3(900, 300, 0), 500.0f + static_cast<float>(i));
    for (GrassLight& l : lights)
        block->AddSLight(&l);
    sink.invisible = {&lights[0]};
    Prepare(1);
    grid->Render(&sink, frustum, 1);
    // The lighting mesh has pass code 1 as well; told apart by its sort
    // value.
    std::vector<const RecordingSink::Mesh*> ones;
    for (const RecordingSink::Mesh& m : sink.meshes)
        if (m.desc.primitiveType == 5 && m.key == Key(1, 1, 1))
            ones.push_back(&m);
    ASSERT_EQ(ones.size(), 2u);
    EXPECT_EQ(ones[0]->sort, 4 + kBase + 1);
    ASSERT_EQ(ones[0]->lights.size(), 64u);
    EXPECT_EQ(LightAt(ones[0]->lights[0]), LightAt(&lights[1]));
    EXPECT_EQ(LightAt(ones[0]->lights[63]), LightAt(&lights[64]));
    EXPECT_EQ(ones[1]->lights.size(), 64u);

    // A layer that names no material: no detail mesh, the decals still.
    int decals = 0;
    *block->GetDecalList() = &decals;
    block->ClearLayers();
    block->AddLayer(7);
    sink.meshes.clear();
    Prepare(2);
    grid->Render(&sink, frustum, 1);
    EXPECT_EQ(Find(Key(1, 1, 1)) != nullptr, true); // the lighting mesh
    size_t detailMeshes = 0;
    for (const RecordingSink::Mesh& m : sink.meshes)
        detailMeshes += m.desc.primitiveType == 5 && m.sort == 8 + kBase;
    EXPECT_EQ(detailMeshes, 1u); // block 0's only
    ASSERT_EQ(sink.decals.size(), 1u);
    // The block's list, which starts with the decal: written here, seen there.
    ASSERT_NE(sink.decals[0].first, nullptr);
    decals = 61;
    EXPECT_EQ(*static_cast<const int*>(sink.decals[0].first), 61);
    EXPECT_EQ(sink.decals[0].second, 64u);
    *block->GetDecalList() = nullptr;
    // The reflection pass renders no decals.
    sink.decals.clear();
    Prepare(3);
    grid->Render(&sink, frustum, 3);
    EXPECT_TRUE(sink.decals.empty());
}

TEST_F(TerrainRenderTest, TheZoomSetsTheDetailDistance)
{
    const struct {
        float fov;
        float multiplier;
    } cases[] = {{60.0f, 1.0f}, {30.0f, 1.0f + (std::tan(0.5235988f) / std::tan(15.0f * 3.14159265f / 180.0f) - 1.0f) * 0.25f}, {120.0f, 1.0f - (1.0f - std::tan(0.5235988f) / std::tan(1.0471976f)) * 0.5f}};
    uint frame = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fov);
        sink.fov = c.fov;
        Prepare(++frame);
        grid->Render(&sink, frustum, 1);
        EXPECT_NEAR(grid->GetMaterials()->GetFOVMultiplier(), c.multiplier, 1e-4f);
    }
}

TEST_F(TerrainRenderTest, DebugOverlayPerTileInTheMainPipelineOnly)
{
    DebugOverlayDesc overlay;
    ASSERT_TRUE(grid->LockDebugOverlay(overlay, 0, 0));
    grid->UnlockDebugOverlay(overlay);
    const uint handle = grid->AddDebugOverlay(overlay);
    ASSERT_NE(handle, 0xFFFFFFFFu);
    overlay.texture->Release(); // the terrain keeps its own reference
    // One overlay mesh a tile, nearest tile first, sorted after the
    // lighting meshes of all blocks.
    const int N = 4;
    const std::vector<std::pair<uint, int>> both = {{Key(1, 0, 10), kBase + 3 * N}, {Key(0, 0, 10), kBase + 3 * N + 1}};
    const struct {
        const char* what;
        bool overlays;
        bool enabled;
        uint pipelineType;
        std::vector<std::pair<uint, int>> meshes;
    } cases[] = {
        {"shown", true, true, 1, both},
        {"a wireframe pipeline", true, true, 101, {}},
        {"overlays switched off", false, true, 1, {}},
        {"its overlay disabled", true, false, 1, {}},
    };
    uint frame = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid->EnableDebugOverlays(c.overlays);
        grid->EnableDebugOverlay(handle, c.enabled);
        sink.meshes.clear();
        sink.renderType = c.pipelineType;
        Prepare(++frame);
        grid->Render(&sink, frustum, 1);
        std::vector<std::pair<uint, int>> overlays;
        for (const RecordingSink::Mesh& m : sink.meshes)
            if (m.desc.primitiveType == 5 && (m.key & 0xFu) == 10u) {
                overlays.push_back({m.key, m.sort});
                EXPECT_TRUE(m.ambient);
                EXPECT_FALSE(m.depth);
            }
        EXPECT_EQ(overlays, c.meshes);
    }
    grid->ReleaseDebugOverlays();
}

TEST_F(TerrainRenderTest, TileTexturesAskForTheSizeTheirDistanceNeeds)
{
    // On-demand textures record the size they are touched with. Block 0
    // (tile 0) holds the camera: its tile asks for everything; tile 1, 50
    // units away, for its width in texels at that distance.
    TerrainTextureSet& set = grid->GetMaterials()->GetSuperSet();
    ASSERT_TRUE(set.Resize(grid->GetTilesX(), grid->GetTilesY()));
    ASSERT_GE(set.GetCount(), 2u);
    Texture* textures[2];
    for (uint tile = 0; tile < 2; ++tile) {
        textures[tile] = g.renderer->CreateTexture(CStr(tile ? "tile1" : "tile0"), 16, 16, TEXFLAG_ONDEMAND);
        ASSERT_NE(textures[tile], nullptr);
        set.Replace(tile, textures[tile]);
    }
    Prepare(1, 0.0f);
    grid->Render(&sink, frustum, 1);
    EXPECT_EQ(textures[0]->GetTouchValue(), 2147483647u);
    // 32 quads of 18.75 units seen over a 1600-texel target with a 60
    // degree view from 50 units.
    const double texels = 600.0 * 1600.0 / std::tan(60.0 * 3.14159265 / 180.0) / 50.0;
    EXPECT_NEAR(static_cast<double>(textures[1]->GetTouchValue()), texels, 2.0);
}

} // namespace
} // namespace terrain_test
