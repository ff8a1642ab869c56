// The terrain's height texture (its size, format and texels, and the
// refill after height edits), its debug overlays and its shadow map (its
// restarts and the draws of its bands).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "materials/qlr_materialclasses.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_terraingenmaterial.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_texture.h"
#include "support/log_capture.h"
#include "support/render_fixture.h"
#include "support/shader_root.h"
#include "terrain/qlr_terrainshadowmap.h"
#include "marks.h"
#include "terrain_fixture.h"

using namespace terrain_test;
namespace gfx = plat::gfx9;

namespace {

struct TerrainTextureMapTest : ::testing::Test {
    qlr::IRenderer* renderer = nullptr;
    // With luminance: the device samples 16-bit luminance in vertex shaders.
    void MakeRenderer(bool luminance)
    {
        if (luminance) {
            gfx::AdapterConfig adapter = gfx::DefaultAdapter();
            for (gfx::FormatSupport& f : adapter.formats)
                if (f.format == gfx::FMT_L16)
                    f.usages |= gfx::USAGE_QUERY_VERTEXTEXTURE;
            gfx::SetAdapterTable({adapter});
        }
        renderer = render_fixture::NewRenderer(800, 600);
        gfx::SetAdapterTable({});
        ASSERT_TRUE(renderer);
        renderer->SetCurrent();
    }
    void TearDown() override
    {
        if (renderer)
            renderer->Release();
    }
};

// The texels of level 0 as numbers: raw heights, or float heights x 65536.
std::vector<uint> Texels(Texture* texture, bool isFloat)
{
    std::vector<uint> out;
    LockedRect locked{};
    if (!texture->Lock(0, nullptr, locked, nullptr, true))
        return out;
    for (uint y = 0; y < texture->GetHeight(); ++y) {
        const auto* row = static_cast<const unsigned char*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
        for (uint x = 0; x < texture->GetWidth(); ++x) {
            if (isFloat) {
                float f;
                std::memcpy(&f, row + 4 * x, 4);
                out.push_back(static_cast<uint>(f * 65536.0f));
            } else {
                uint16_t h;
                std::memcpy(&h, row + 2 * x, 2);
                out.push_back(h);
            }
        }
    }
    texture->Unlock(0);
    return out;
}

} // namespace

TEST_F(TerrainTextureMapTest, HeightTextureSidesAndTexels)
{
    struct Case {
        bool luminance;
        unsigned quadsX, quadsY;
        uint width, height;
    };
    // 1025 x 513 vertices drop their last column and row; 609 x 353 take the
    // next powers of two, zero beyond the terrain.
    for (const Case& c : {Case{true, 1024, 512, 1024, 512}, Case{false, 608, 352, 1024, 512}}) {
        SCOPED_TRACE(c.quadsX);
        MakeRenderer(c.luminance);
        {
            HeightGrid grid(nullptr, c.quadsX, c.quadsY, 1.0f, 0.0f, 0.0f, 100);
            grid.Set(3, 2, 40000);
            grid.Set(c.quadsX, 0, 7); // the last column
            grid.Apply();
            Texture* t = grid->GetHeightTexture();
            ASSERT_TRUE(t);
            EXPECT_STREQ(t->GetName(), "heightmap");
            EXPECT_EQ(t->GetWidth(), c.width);
            EXPECT_EQ(t->GetHeight(), c.height);
            EXPECT_EQ(t->GetFormat(), c.luminance ? gfx::FMT_L16 : gfx::FMT_R32F);
            const std::vector<uint> texels = Texels(t, !c.luminance);
            ASSERT_EQ(texels.size(), size_t(c.width) * c.height);
            EXPECT_EQ(texels[2 * c.width + 3], 40000u);
            EXPECT_EQ(texels[0], 100u);
            if (c.width > c.quadsX) {
                EXPECT_EQ(texels[c.quadsX], 7u);
                EXPECT_EQ(texels[c.quadsX + 1], 0u);
                EXPECT_EQ(texels[size_t(c.quadsY + 1) * c.width], 0u);
                EXPECT_EQ(texels.back(), 0u);
            } else {
                EXPECT_EQ(texels[c.width - 1], 100u); // column 1024 is not stored
                EXPECT_EQ(texels.back(), 100u);
            }
        }
        renderer->Release();
        renderer = nullptr;
    }
}

TEST_F(TerrainTextureMapTest, ModifyVertexTextureRefillsARectangle)
{
    MakeRenderer(true);
    HeightGrid grid(nullptr, 64, 32, 1.0f, 0.0f, 0.0f, 5);
    Texture* t = grid->GetHeightTexture();
    ASSERT_TRUE(t);
    // Heights edited in place reach the texture only over the rectangle,
    // which is limited to the terrain.
    uint16_t* heights = grid->GetHeightMap();
    heights[4 * 65 + 10] = 900;
    heights[4 * 65 + 20] = 901;
    heights[32 * 65 + 64] = 902;
    // The texture is kept: a mark made on its first texel (outside both
    // rectangles) before is there after.
    const int first = marks::FirstTexelByte(t);
    ASSERT_GE(first, 0);
    ASSERT_TRUE(marks::FlipFirstTexel(t));
    grid->ModifyVertexTexture(8, 3, 12, 5);
    grid->ModifyVertexTexture(60, 30, 500, 500);
    EXPECT_EQ(marks::FirstTexelByte(grid->GetHeightTexture()), first ^ static_cast<int>(marks::kFlip));
    marks::FlipFirstTexel(grid->GetHeightTexture());
    const std::vector<uint> texels = Texels(t, false);
    EXPECT_EQ(texels[4 * 64 + 10], 900u);
    EXPECT_EQ(texels[4 * 64 + 20], 5u);
    EXPECT_EQ(texels[31 * 64 + 63], 5u);
    EXPECT_EQ(texels.size(), 64u * 32u); // 65 x 33 vertices: the last column and row are not stored
}

TEST_F(TerrainTextureMapTest, DebugOverlayHandlesAndLocks)
{
    MakeRenderer(false);
    HeightGrid grid(nullptr, 64, 32, 1.0f);
    LogCapture log;
    std::vector<uint> handles;
    std::vector<DebugOverlayDesc> descs(9);
    for (DebugOverlayDesc& d : descs) {
        ASSERT_TRUE(grid->LockDebugOverlay(d, 0, 0));
        grid->UnlockDebugOverlay(d);
        handles.push_back(grid->AddDebugOverlay(d));
    }
    EXPECT_EQ(handles, (std::vector<uint>{1, 2, 3, 4, 5, 6, 7, 8, 0xFFFFFFFFu}));
    // Adding a desc that has its handle answers it.
    EXPECT_EQ(grid->AddDebugOverlay(descs[2]), 3u);
    uint first = 1;
    grid->RemoveDebugOverlay(first);
    EXPECT_EQ(first, 0xFFFFFFFFu);
    EXPECT_FALSE(grid->IsDebugOverlayHandleCorrect(1));
    EXPECT_TRUE(grid->IsDebugOverlayHandleCorrect(2));
    EXPECT_TRUE(grid->IsDebugOverlayHandleCorrect(8));
    uint unknown = 42;
    grid->RemoveDebugOverlay(unknown);
    EXPECT_EQ(unknown, 42u);

    // The size: 64 x 32 quads in a 64 x 32 texture; 40 x 20 in 64 x 32.
    const DebugOverlayDesc& kept = grid->GetDebugOverlaysArray()[0];
    EXPECT_EQ(kept.texture->GetWidth(), 64u);
    DebugOverlayDesc part;
    Array2D<uint> colors;
    ASSERT_TRUE(grid->LockDebugOverlay(part, 40, 20, colors));
    EXPECT_EQ(colors.GetSizeX(), 64u);
    EXPECT_EQ(colors.GetSizeY(), 32u);
    EXPECT_FLOAT_EQ(part.uScale, 40.0f / (64.0f * 64.0f));
    EXPECT_FLOAT_EQ(part.vScale, 20.0f / (32.0f * 32.0f));
    colors.GetItem(3, 2) = 0xFF00FF00u;
    // Locked twice: the message and null; unlocked twice: the other one.
    log.lines.clear();
    EXPECT_FALSE(grid->LockDebugOverlay(part, 40, 20));
    grid->UnlockDebugOverlay(part);
    grid->UnlockDebugOverlay(part);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"4 Terrain::LockDebugOverlay -> texture is locked",
                                                   "4 Terrain::LockDebugOverlay -> texture is not locked"}));
    // An added overlay locks by handle and shows what was written.
    const uint h = grid->AddDebugOverlay(part);
    Texture* texture = nullptr;
    uint* bits = grid->LockDebugOverlay(h, &texture);
    ASSERT_TRUE(bits);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(bits[2 * 64 + 3], 0xFF00FF00u);
    EXPECT_FALSE(grid->LockDebugOverlay(h));
    grid->UnlockDebugOverlay(h);
    // The texture locked is the desc's.
    EXPECT_TRUE(marks::SameTexture(texture, part.texture));
    part.texture->Release(); // the desc's own reference; the terrain keeps its own

    // Switches.
    grid->EnableDebugOverlay(h, false);
    EXPECT_FALSE(grid->IsDebugOverlayEnabled(h));
    EXPECT_TRUE(grid->IsDebugOverlayEnabled(2));
    for (DebugOverlayDesc& d : descs)
        if (d.texture)
            d.texture->Release();
    grid->ReleaseDebugOverlays();
    EXPECT_EQ(grid->GetDebugOverlaysArray().Count(), 0u);
}

TEST_F(TerrainTextureMapTest, ShadowMapRestartsWhenTheSunMovesMoreThanADegree)
{
    MakeRenderer(false);
    IMaterialSystem materials(renderer);
    materials.SetCurrent();
    ASSERT_EQ(RegisterEngineMaterialClass(&materials, "TerrainGenMaterial"), ClassRegistration::Registered);
    RecordingWorld world;
    HeightGrid grid(&world, 64, 64, 1.0f, 0.0f, 0.0f, 1000);
    Vector4 mapping;
    EXPECT_FALSE(grid->GetShadowMap(mapping));
    EXPECT_EQ(mapping, Vector4(0, 0, 0, 0));

    // The sun 30 degrees up; each frame a new stamp.
    const float up = 0.5235988f;
    const auto sunAt = [&](float turn) {
        world.sun = Vector3(std::cos(up) * std::cos(turn), std::cos(up) * std::sin(turn), std::sin(up));
        ++world.sunStamp;
    };
    sunAt(0.0f);
    RenderTarget* map = grid->AdvanceShadowMap(nullptr, mapping);
    ASSERT_TRUE(map);
    TerrainShadowMap* shadow = grid->GetShadowMapObject();
    ASSERT_TRUE(shadow);
    // The shadow's result by its name (the shadow map's two targets differ
    // in them).
    ASSERT_NE(shadow->GetResult(), nullptr);
    EXPECT_STREQ(map->GetName(), shadow->GetResult()->GetName());
    EXPECT_EQ(map->GetWidth(), 64u);
    EXPECT_EQ(mapping, Vector4(1.0f / 64, 1.0f / 64, 0, 0));
    // Blur weights normalised over both sides of the centre tap.
    const float* w = shadow->GetBlurWeights();
    EXPECT_NEAR(w[0] + 2 * (w[1] + w[2] + w[3] + w[4]), 1.0f, 1e-6f);
    EXPECT_GT(w[0], w[1]);
    EXPECT_GT(w[3], w[4]);
    // The sun lowered by 2.5 degrees, the height texture's texel size and
    // the raw height range.
    EXPECT_EQ(shadow->GetConstant(1), Vector4(1.0f / 64, 1.0f / 64, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(shadow->GetConstant(2).x, 1000.0f / 65536.0f);
    // The initial full passes (one with a band interval of 1), then bands.
    EXPECT_EQ(shadow->GetFullPasses(), 0u);
    EXPECT_EQ(shadow->GetBands(), 64u);

    struct Step {
        float turnDegrees;
        bool restarts;
    };
    float turn = 0.0f;
    for (const Step& s : {Step{0.5f, false}, Step{0.5f, false}, Step{2.0f, true}, Step{0.0f, false}}) {
        const uint before = shadow->GetRestarts();
        turn += s.turnDegrees * 3.14159265f / 180.0f;
        sunAt(turn);
        grid->AdvanceShadowMap(nullptr, mapping);
        EXPECT_EQ(shadow->GetRestarts(), before + (s.restarts ? 1u : 0u)) << s.turnDegrees;
    }
    // An unchanged stamp renders nothing.
    const uint rendered = shadow->GetBandsRendered();
    grid->AdvanceShadowMap(nullptr, mapping);
    EXPECT_EQ(shadow->GetBandsRendered(), rendered);
}

TEST_F(TerrainTextureMapTest, ShadowMapWithoutTargetsIsNullAndZero)
{
    // No renderer: the targets cannot be made; logged once.
    HeightGrid grid(nullptr, 64, 32, 1.0f);
    LogCapture log;
    Vector4 mapping(1, 1, 1, 1);
    EXPECT_FALSE(grid->AdvanceShadowMap(nullptr, mapping));
    EXPECT_EQ(mapping, Vector4(0, 0, 0, 0));
    EXPECT_FALSE(grid->AdvanceShadowMap(nullptr, mapping));
    EXPECT_EQ(log.lines.size(), 1u);
}

namespace {

// A terrain whose shadow map is drawn with the terrain material class over
// the repository's shaders, one scene a frame.
struct ShadowBandTest : ::testing::Test, ShaderRoot {
    void SetUp() override
    {
        ShaderRoot::MakeWithRepositoryShaders();
        materials = std::make_unique<IMaterialSystem>(renderer);
        materials->SetCurrent();
        ASSERT_EQ(RegisterEngineMaterialClass(materials.get(), "TerrainGenMaterial"), ClassRegistration::Registered);
        terrainClass = dynamic_cast<TerrainGenMaterial*>(materials->FindMaterialClass(CStr("TerrainMaterial")));
        ASSERT_NE(terrainClass, nullptr);
        renderer->GetDXDevice()->SetSnapshotCapacity(64);
    }
    void TearDown() override
    {
        grid.reset();
        materials.reset();
        ShaderRoot::Free();
    }
    // A draw to read the device state from.
    void DrawStrip()
    {
        renderer->SetVertexDeclaration(terrainClass->GetTerrainShadowVD());
        renderer->SetStreamSource(0, terrainClass->GetTerrainShadowVB(), 0, 16);
        renderer->DrawQuad(0);
    }
    // One frame with the sun a little further round (well below a degree):
    // the draws it made.
    std::vector<const gfx::DrawSnapshot*> Frame()
    {
        turn += 0.001f;
        world.sun = Vector3(0.8f * std::cos(turn), 0.8f * std::sin(turn), 0.6f);
        ++world.sunStamp;
        renderer->GetDXDevice()->ClearRecords();
        renderer->BeginScene();
        Vector4 mapping;
        (*grid)->AdvanceShadowMap(nullptr, mapping);
        renderer->EndScene();
        return renderer->GetDXDevice()->GetSnapshots();
    }

    std::unique_ptr<IMaterialSystem> materials;
    TerrainGenMaterial* terrainClass = nullptr;
    RecordingWorld world;
    std::unique_ptr<HeightGrid> grid;
    float turn = 0.0f;
};

} // namespace

TEST_F(ShadowBandTest, BandsAreRayCastThenBlurredWithTheMaterialsShaders)
{
    renderer->SetTerrainShadowInterval(3);
    grid = std::make_unique<HeightGrid>(&world, 64, 64, 1.0f, 0.0f, 0.0f, 1000);
    const uint created = renderer->GetFrame();
    auto draws = Frame();
    TerrainShadowMap* shadow = (*grid)->GetShadowMapObject();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->GetInterval(), 3u);
    // The whole map first: N + frame mod N full passes, one left now.
    EXPECT_EQ(shadow->GetFullPasses(), 3 + created % 3 - 1);
    ASSERT_EQ(draws.size(), 2u);
    const gfx::DrawSnapshot& cast = *draws[0];
    const gfx::DrawSnapshot& blur = *draws[1];
    EXPECT_EQ(cast.vertexShaderLabel.find("vs_terrain_raycaster"), 0u) << cast.vertexShaderLabel;
    EXPECT_EQ(cast.pixelShaderLabel.find("ps_terrain_raycaster"), 0u) << cast.pixelShaderLabel;
    // Shader names are not case-sensitive: the cache keeps them lower-cased.
    EXPECT_EQ(blur.pixelShaderLabel.find("ps_sggaussblur"), 0u) << blur.pixelShaderLabel;
    EXPECT_NE(blur.pixelShaderLabel.find("MASK"), std::string::npos) << blur.pixelShaderLabel;
    for (const gfx::DrawSnapshot* s : draws) {
        EXPECT_EQ(s->call, gfx::Call::DrawPrimitive);
        EXPECT_EQ(s->args[0], uint(gfx::PT_TRIANGLESTRIP));
        EXPECT_EQ(s->args[2], 2u);
        EXPECT_EQ(s->streams[0].buffer, terrainClass->GetTerrainShadowVB()->GetD3DBuffer()->GetId());
        EXPECT_EQ(s->streams[0].stride, 16u);
        EXPECT_NE(s->declaration, 0u);
        EXPECT_EQ(s->viewport.y, 0u);
        EXPECT_EQ(s->viewport.width, 64u);
        EXPECT_EQ(s->viewport.height, 64u);
        for (uint i = 0; i < 3; ++i)
            for (uint k = 0; k < 4; ++k)
                EXPECT_FLOAT_EQ(s->psFloat[i][k], (&shadow->GetConstant(i).x)[k]);
    }
    EXPECT_EQ(cast.textures[0], (*grid)->GetHeightTexture()->GetD3DTexture()->GetId());
    EXPECT_NE(cast.renderTargets[0], blur.renderTargets[0]);
    for (uint i = 0; i < TerrainShadowMap::BLUR_TAPS; ++i)
        EXPECT_FLOAT_EQ(blur.psFloat[3 + i / 4][i % 4], shadow->GetBlurWeights()[i]);
    EXPECT_FLOAT_EQ(blur.psFloat[5][0], 1.0f / 64.0f);

    // The rest of the full passes, then bands of one row that move on only
    // every third frame.
    while (shadow->GetFullPasses())
        Frame();
    draws = Frame();
    EXPECT_EQ(shadow->GetBands(), 64u);
    std::vector<uint> rows;
    for (int f = 0; f < 7; ++f) {
        draws = Frame();
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0]->viewport.height, 1u);
        EXPECT_EQ(draws[0]->viewport.y, shadow->GetLastBandFirst());
        rows.push_back(shadow->GetLastBandFirst());
    }
    uint moves = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i] != rows[i - 1]) {
            EXPECT_EQ(rows[i], rows[i - 1] + 1);
            ++moves;
        }
    }
    EXPECT_EQ(moves, 2u) << "seven frames, a step every third";
}

TEST_F(ShadowBandTest, WithoutTheMaterialClassNothingIsDrawn)
{
    // A material system without the terrain class.
    materials.reset();
    materials = std::make_unique<IMaterialSystem>(renderer);
    materials->SetCurrent();
    grid = std::make_unique<HeightGrid>(&world, 64, 64, 1.0f);
    const auto draws = Frame();
    EXPECT_TRUE(draws.empty());
    EXPECT_NE((*grid)->GetShadowMapObject(), nullptr);
}

TEST_F(ShadowBandTest, TheMaterialClassDrawsTheTerrainsEnabledOverlaysAndBlocks)
{
    grid = std::make_unique<HeightGrid>(&world, 64, 64, 2.0f, 10.0f, 20.0f);
    Terrain* terrain = grid->terrain.get();
    DebugOverlayDesc descs[2];
    uint handles[2];
    for (uint i = 0; i < 2; ++i) {
        ASSERT_TRUE(terrain->LockDebugOverlay(descs[i], 0, 0));
        terrain->UnlockDebugOverlay(descs[i]);
        descs[i].uScale = 0.25f * float(i + 1);
        descs[i].flag = static_cast<unsigned char>(i == 0 ? 1 : 0);
        handles[i] = terrain->AddDebugOverlay(descs[i]);
    }
    terrain->EnableDebugOverlay(handles[0], false);
    gfx::Device* device = renderer->GetDXDevice();
    renderer->BeginScene();
    ASSERT_TRUE(terrainClass->PrepareDebugLayer(terrain));
    DrawStrip();
    renderer->EndScene();
    auto draws = device->GetSnapshots();
    ASSERT_EQ(draws.size(), 1u);
    const gfx::DrawSnapshot& s = *draws[0];
    // The second overlay alone: sampler 0, linear (its flag is clear),
    // one constant and the one-overlay permutations.
    EXPECT_EQ(s.textures[0], descs[1].texture->GetD3DTexture()->GetId());
    EXPECT_EQ(s.samplerStates[0][gfx::SAMP_MAGFILTER], 2u);
    EXPECT_FLOAT_EQ(s.vsFloat[79][0], 0.5f);
    EXPECT_FLOAT_EQ(s.vsFloat[79][1], descs[1].vScale);
    EXPECT_EQ(s.pixelShaderLabel.find("ps_terrain_debug"), 0u) << s.pixelShaderLabel;
    EXPECT_EQ(s.pixelShaderLabel.find("DEBUG_OVERLAYS=1"), std::string::npos) << s.pixelShaderLabel;
    EXPECT_EQ(s.vertexShaderLabel.find("vs_terrain_debug"), 0u) << s.vertexShaderLabel;
    // Both enabled: two samplers, the two-overlay permutations.
    terrain->EnableDebugOverlay(handles[0], true);
    device->ClearRecords();
    renderer->BeginScene();
    ASSERT_TRUE(terrainClass->PrepareDebugLayer(terrain));
    DrawStrip();
    renderer->EndScene();
    draws = device->GetSnapshots();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->textures[0], descs[0].texture->GetD3DTexture()->GetId());
    EXPECT_EQ(draws[0]->textures[1], descs[1].texture->GetD3DTexture()->GetId());
    EXPECT_NE(draws[0]->pixelShaderLabel.find("DEBUG_OVERLAYS=1"), std::string::npos) << draws[0]->pixelShaderLabel;
    // Overlays switched off: nothing to draw.
    terrain->EnableDebugOverlays(false);
    EXPECT_FALSE(terrainClass->PrepareDebugLayer(terrain));
    for (DebugOverlayDesc& d : descs)
        d.texture->Release();

    // The record the class draws from: the shared tile buffer of 16-bit
    // positions, the scales, the height texture and each block's layers.
    TerrainDrawRecord record;
    terrain->GetDrawRecord(&record);
    EXPECT_TRUE(marks::SameTexture(record.heightTexture, terrain->GetHeightTexture()));
    ASSERT_NE(record.vertexBuffer, nullptr);
    EXPECT_TRUE(record.shortPositions);
    EXPECT_EQ(record.unitScale, 2.0f);
    EXPECT_EQ(record.translation.x, 10.0f);
    EXPECT_EQ(record.blocksPerTile, terrain->GetBlocksPerTile());
    EXPECT_EQ(record.tilesX, terrain->GetTilesX());
    TerrainDrawBlock block;
    EXPECT_TRUE(terrain->GetDrawBlock(terrain->GetBlockCount() - 1, &block));
    EXPECT_FALSE(terrain->GetDrawBlock(terrain->GetBlockCount(), &block));
    TerrainDrawTile tile;
    EXPECT_TRUE(terrain->GetDrawTile(0, &tile));
    EXPECT_FALSE(terrain->GetDrawTile(terrain->GetTilesCount(), &tile));
}
