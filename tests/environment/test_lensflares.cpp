// Lens flares and god rays: the flare material's count and distance range,
// the flare colours and places, the god-ray passes with their sizes and
// the render targets they borrow, the resolution's limit, and the sky's
// lens flare object: visibility from the world's occlusion query, the
// turbidity's strength, cameras past the 32 slots, and the horizon fade.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "environment/qlr_skydomelensflares.h"
#include "environment/qlr_skydomeplanet.h"
#include "environment/qlr_skydomerenderer.h"
#include "render/qlr_rendrendertarget.h"
#include "sky_class_fixture.h"
#include "support/render_fixture.h"
#include "world/plain_world.h"
#include "world/qlr_camera.h"
#include "world/qlr_occlusionquery.h"
#include "world/qlr_pipeline.h"

using namespace sky_class_fixture;

namespace {

class LensFlareTest : public SkyClassTest {
protected:
    void SetUp() override
    {
        SkyClassTest::SetUp();
        ASSERT_EQ(RegisterEngineMaterialClass(system, "MatEngineCommon"), ClassRegistration::Registered);
        previousSink = SetLogSeamSink(
            [](int level, const char* text, void* user) {
                static_cast<std::vector<std::string>*>(user)->push_back(std::to_string(level) + " " + text);
            },
            &log, &previousUser);
    }
    void TearDown() override
    {
        SetLogSeamSink(previousSink, previousUser);
        SkyClassTest::TearDown();
    }
    // A finalised flare material whose flares 1 to 10 have textures where
    // `textured` says so, the god-ray kernel set.
    Material* Flares(const std::vector<bool>& textured, const std::vector<Value>& values = {})
    {
        Material* m = New(flare);
        for (uint n = 0; n < textured.size(); ++n)
            if (textured[n])
                Give(m, uint(MatLensFlare::FlaresVar[n].texture), "flare");
        Give(m, MatLensFlare::MV_GODRAYS_KERNEL, "kernel");
        for (const Value& v : values) {
            const uint index = flare->GetVariableIndex(CStr(v.name));
            EXPECT_NE(index, 0xFFFFFFFFu) << v.name;
            if (flare->GetVariableType(index) == DVT_BOOL)
                m->SetBoolean(index, v.value != 0.0);
            else if (flare->GetVariableType(index) == DVT_INT)
                m->SetInteger(index, int(v.value));
            else
                m->SetScalar(index, float(v.value));
        }
        flare->OnMaterialFinalize(m);
        return m;
    }
    // One element through the class (quad of four 8-byte vertices); the
    // draws it made.
    std::vector<const gfx::DrawSnapshot*> DrawElement(Material* m, LensFlareElement* e)
    {
        item = FakeItem{IMesh{gfx::PT_TRIANGLESTRIP, 8, nullptr, vb, 0, 0, 0, 0, 4, 2, 0, 0, 0}, 0, e};
        device()->ClearRecords();
        flare->OnSet(host, PASS_AMBIENT);
        flare->SetModel(host, PASS_AMBIENT, nullptr);
        answer = flare->BeginPass(host, PASS_AMBIENT, m, e);
        flare->RenderPass(host, PASS_AMBIENT, m, &item.mesh, e);
        return device()->GetSnapshots();
    }
    static LensFlareElement GodRays(float sunX, float sunY)
    {
        return LensFlareElement{2.0f, -1.0f, 0.5f, 0.75f, {sunX, sunY, 0.0f, 0.0f}, {sunX, sunY}, {0.1f, 0.15f}};
    }

    std::vector<std::string> log;
    LogSeamSink previousSink = nullptr;
    void* previousUser = nullptr;
};

TEST_F(LensFlareTest, TheFlareCountIsTheRunOfTexturedFlaresFromTheFirst)
{
    const struct {
        std::vector<bool> textured;
        int count;
    } cases[] = {
        {{true, true, true, false, true, true, true, true, true, true}, 3},
        {std::vector<bool>(10, true), 10},
        {{false, true, true}, 0},
        {{}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Material* m = Flares(c.textured);
        EXPECT_EQ(m->GetInteger(MatLensFlare::MV_FLARES_COUNT), c.count);
        EXPECT_EQ(m->GetSortType(), 6u);
    }
    // The distance range covers the counted flares only.
    std::vector<Value> distances;
    static const char* const names[10] = {"Distance1", "Distance2", "Distance3", "Distance4", "Distance5",
                                          "Distance6", "Distance7", "Distance8", "Distance9", "Distance10"};
    for (uint n = 0; n < 10; ++n)
        distances.push_back({names[n], -2.0 + 0.5 * n});
    Material* all = Flares(std::vector<bool>(10, true), distances);
    EXPECT_FLOAT_EQ(all->GetScalar(MatLensFlare::MV_MIN_DIST), -2.0f);
    EXPECT_FLOAT_EQ(all->GetScalar(MatLensFlare::MV_MAX_DIST), 2.5f);
    Material* three = Flares({true, true, true}, distances);
    EXPECT_FLOAT_EQ(three->GetScalar(MatLensFlare::MV_MAX_DIST), -1.0f);
    // Unset variables of a counted flare take their defaults.
    EXPECT_FLOAT_EQ(three->GetScalar(uint(MatLensFlare::FlaresVar[2].radius)), 1.0f);
    EXPECT_FALSE(three->IsVariableSet(uint(MatLensFlare::FlaresVar[3].radius)));

    // Without the kernel texture the god rays are switched off, with a word.
    Material* bare = New(flare);
    bare->SetBoolean(MatLensFlare::MV_ENABLE_GODRAYS, true);
    log.clear();
    flare->OnMaterialFinalize(bare);
    EXPECT_FALSE(bare->GetBoolean(MatLensFlare::MV_ENABLE_GODRAYS));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "0 Godrays warning: Paameter of texture (GodRaysTexture) is invalid, disabling effect");

    // The resolution: 1 after OnInit, at most 5.
    EXPECT_EQ(flare->GetGodraysResolution(), 1u);
    for (uint r : {0u, 3u, 5u, 9u, 0xFFFFFFFFu}) {
        flare->SetGodraysResolution(r);
        EXPECT_EQ(flare->GetGodraysResolution(), r > 5 ? 5u : r);
    }
}

TEST_F(LensFlareTest, AFlareTakesItsColourOrTheSunsAndItsPlace)
{
    Material* m = Flares({true, true}, {{"GlobalOpacity", 0.5}, {"OpacityModif1", 1.5}, {"OpacityModif2", 0.25}});
    m->SetColor(uint(MatLensFlare::FlaresVar[0].color), FColor{0, 0, 0, 0}); // "$suncolor"
    m->SetColor(uint(MatLensFlare::FlaresVar[1].color), FColor{0.2f, 0.4f, 0.6f, 0.5f});
    LensFlareElement e{1.0f, 0.0f, 0.8f, 0.0f, {0.6f, 0.8f, -0.8f, 0.6f}, {0.3f, -0.2f}, {0.25f, 0.4f}};
    auto draws = DrawElement(m, &e);
    ASSERT_EQ(draws.size(), 1u);
    const gfx::DrawSnapshot* s = draws[0];
    // The sun colour of the view's light record, alpha (modif + 1) x global x strength.
    ExpectRow(s->psFloat[0], 0.9f, 0.8f, 0.7f, (1.5f + 1.0f) * 0.5f * 0.8f);
    ExpectRow(s->vsFloat[93], 0.6f, 0.8f, -0.8f, 0.6f);
    ExpectRow(s->vsFloat[94], 0.3f, -0.2f, 0.25f, 0.4f);
    ExpectRow(s->vsFloat[105], 0, 0, 0, 0);
    EXPECT_EQ(Name(s->vertexShaderLabel), "vs_skydome_lensflare");
    EXPECT_EQ(Name(s->pixelShaderLabel), "ps_skydome_lensflare");
    EXPECT_EQ(s->renderStates[gfx::RS_ZENABLE], 0u);
    EXPECT_EQ(s->renderStates[gfx::RS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(s->streams[0].stride, 8u);
    EXPECT_EQ(flare->GetLastKind(), 1);

    e.number = 1.0f;
    draws = DrawElement(m, &e);
    ASSERT_EQ(draws.size(), 1u);
    ExpectRow(draws[0]->psFloat[0], 0.2f, 0.4f, 0.6f, (0.5f + 0.25f) * 0.5f * 0.8f);
}

TEST_F(LensFlareTest, GodRaysBlurAtTheReducedSizeAndHandTheirTargetsBack)
{
    const uint W = renderer->GetTargetWidth(), H = renderer->GetTargetHeight();
    ASSERT_EQ(W, 800u);
    ASSERT_EQ(H, 600u);
    const struct {
        uint resolution;
        RenderViewport viewport;
        uint blurWidth, blurHeight; // the blur targets
        uint viewWidth, viewHeight; // the blur viewport
    } cases[] = {
        {1, {0, 0, 800, 600, 0, 1}, 400, 300, 400, 300},
        {0, {0, 0, 800, 600, 0, 1}, 800, 600, 800, 600},
        {2, {0, 0, 800, 600, 0, 1}, 200, 150, 200, 150},
        // Narrower than 2 to the resolution: the shifted size stays 1.
        {5, {0, 0, 2, 2, 0, 1}, 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resolution);
        Material* m = Flares({}, {{"EnableGodRays", 1}, {"GodRaysOverburnStart", 0.5}, {"GodRaysOverburnEnd", 0.5}});
        flare->SetGodraysResolution(c.resolution);
        renderer->SetViewport(c.viewport);
        LensFlareElement e = GodRays(0.2f, -0.4f);
        const auto draws = DrawElement(m, &e);
        // The mask, three blur steps and the composition.
        ASSERT_EQ(draws.size(), 5u);
        EXPECT_EQ(Name(draws[0]->pixelShaderLabel), "ps_godraysmask");
        EXPECT_TRUE(Has(draws[0]->vertexShaderLabel, "GRAYS_CLIP"));
        EXPECT_EQ(draws[0]->viewport.width, W);
        std::set<uint> targets;
        for (uint k = 1; k <= 3; ++k) {
            EXPECT_EQ(Name(draws[k]->pixelShaderLabel), "ps_godraysblur") << k;
            EXPECT_EQ(Name(draws[k]->vertexShaderLabel), "vs_godrays") << k;
            EXPECT_EQ(draws[k]->viewport.width, c.viewWidth) << k;
            EXPECT_EQ(draws[k]->viewport.height, c.viewHeight) << k;
            EXPECT_FLOAT_EQ(draws[k]->psFloat[4][0], (std::vector<float>{0.15f, 0.12f, 0.08f})[k - 1]);
            targets.insert(draws[k]->renderTargets[0]);
            EXPECT_TRUE(class_fixture::AllFinite(draws[k]));
        }
        // Two ping-pong targets.
        EXPECT_EQ(targets.size(), 2u);
        const gfx::DrawSnapshot* last = draws[4];
        EXPECT_EQ(Name(last->pixelShaderLabel), "ps_godrays");
        EXPECT_EQ(Name(last->vertexShaderLabel), "vs_godrays");
        EXPECT_EQ(last->viewport.width, c.viewport.width);
        EXPECT_EQ(last->renderStates[gfx::RS_ALPHABLENDENABLE], 0u);
        // Overburn start = end: an end 0.001 lower.
        EXPECT_NEAR(last->psFloat[7][0], 1000.0f, 1.0f);
        EXPECT_NEAR(last->psFloat[7][2], 2.0f * 0.75f, 1e-6f);
        EXPECT_TRUE(class_fixture::AllFinite(last));

        // The targets went back to the cache: the next loans of the same
        // kind are the ones the rays drew with.
        uint slotA = 0, slotB = 0;
        RenderTarget* a = system->GetRenderTarget(c.blurWidth, c.blurHeight, gfx::FMT_A8R8G8B8, 0, 0, 0, 0, &slotA, 0);
        RenderTarget* b = system->GetRenderTarget(c.blurWidth, c.blurHeight, gfx::FMT_A8R8G8B8, 0, 0, 0, 0, &slotB, 0);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->GetWidth(), c.blurWidth);
        EXPECT_EQ(a->GetHeight(), c.blurHeight);
        const std::set<uint> loaned = {TextureId(a), TextureId(b)};
        EXPECT_TRUE(loaned.count(last->textures[1])) << "the last blur output";
        EXPECT_TRUE(loaned.count(draws[2]->textures[1]));
        system->ReleaseRenderTarget(slotA);
        system->ReleaseRenderTarget(slotB);
    }
    renderer->SetViewport(RenderViewport{0, 0, 800, 600, 0.0f, 1.0f});
    // A wireframe view or an empty viewport draws no rays.
    Material* m = Flares({}, {{"EnableGodRays", 1}});
    LensFlareElement e = GodRays(0.0f, 0.0f);
    view.renderType = MATERIAL_RENDERTYPE_WIREFRAME;
    EXPECT_TRUE(DrawElement(m, &e).empty());
    view.renderType = 0;
    renderer->SetViewport(RenderViewport{0, 0, 0, 600, 0.0f, 1.0f});
    EXPECT_TRUE(DrawElement(m, &e).empty());
    renderer->SetViewport(RenderViewport{0, 0, 800, 600, 0.0f, 1.0f});
}

// The sky's lens flare object over a world with an occlusion query.
class SkyFlaresTest : public LensFlareTest {
protected:
    class Water : public WaterSurfaceRenderer {
    public:
        void Render(Pipeline*, const CameraParams&, const ViewFrustum&, RenderType) override {}
    };

    void SetUp() override
    {
        LensFlareTest::SetUp();
        renderer->SetCurrent();
        description.maxObjects = 16;
        description.maxMeshes = 64;
        description.maxMatrices = 16;
        description.staticVertexBytes = 4096;
        description.staticIndexCount = 64;
        description.dynamicVertexBytes = 4096;
        description.dynamicIndexCount = 64;
        pipeline = std::make_unique<Pipeline>(renderer, description);
        sunMaterial = Finalized(planet);
        sky.SetTurbidity(1.9f);
        sky.GetParams().values[SkyDomeParameters::GodRays] = 1.0f;
        sun = sky.AddPlanet(sunMaterial, true);
        ASSERT_NE(sun, nullptr);
        sun->SetPosition(0.5f, 0.3f, 200000.0f);
        sun->UpdateGeometry(10000.0f, false);
    }
    void TearDown() override
    {
        flares.reset();
        ownSky.reset();
        ownWorld.reset();
        pipeline.reset();
        LensFlareTest::TearDown();
    }
    // A frame of the camera, which looks along +z (the sun stands near the
    // zenith).
    void Frame(uint camera)
    {
        pipeline->BeginFrame(&world, RENDER_NORMAL, camera, ViewFrustum());
        world.UpdateTimer(0.1, 1.0);
        Matrix44 identity;
        identity.SetIdentity();
        system->SetMatrix(MV_VIEW_MATRIX, identity);
        system->SetMatrix(MV_PROJECT_MATRIX, Matrix44::Perspective(1.2f, 4.0f / 3.0f, 5.0f, 10000.0f));
        system->SetScalar(MV_ASPECT, 4.0f / 3.0f);
    }
    // The pixel count the query reads next for the camera.
    void Visible(uint pixels, uint camera = 0)
    {
        device()->ScriptOcclusionResult(pixels, 0);
        world.RenderOcclusionQueries(pipeline.get(), camera);
    }
    std::vector<const MeshItem*> Items()
    {
        std::vector<const MeshItem*> items;
        const PipelineSet& set = pipeline->GetAmbientSet(6);
        for (uint i = 0; i < set.entries.Count(); ++i)
            items.push_back(set.entries[i].mesh);
        return items;
    }

    std::unique_ptr<PlainWorld> ownWorld = std::make_unique<PlainWorld>();
    PlainWorld& world = *ownWorld;
    PipelineDescription description;
    std::unique_ptr<Pipeline> pipeline;
    std::unique_ptr<SkyDomeRenderer> ownSky = std::make_unique<SkyDomeRenderer>();
    SkyDomeRenderer& sky = *ownSky;
    SkyDomePlanet* sun = nullptr;
    Material* sunMaterial = nullptr;
    std::unique_ptr<SkyDomeLensFlares> flares;
};

TEST_F(SkyFlaresTest, VisibilityFollowsTheQueryAtTheMaterialsSpeeds)
{
    Material* m = Flares({true}, {{"lenstimeup", 0.5}, {"lenstimedown", 0.25}});
    flares = std::make_unique<SkyDomeLensFlares>(&sky, m);
    CameraParams camera;
    Frame(0);
    flares->Render(pipeline.get(), camera, sun);
    ASSERT_NE(flares->GetQuery(), nullptr);

    // 100 pixels expected: full sight rises 0.5 x 0.1 a frame; one pixel
    // in a hundred (target 0.1) falls 0.25 x 0.1 a frame and stops there.
    const struct {
        uint pixels;
        float visibility;
    } frames[] = {{100, 0.05f}, {100, 0.1f}, {100, 0.15f}, {1, 0.125f}, {1, 0.1f}, {1, 0.1f}, {25, 0.15f}};
    EXPECT_FLOAT_EQ(flares->UpdateVisibility(0.1f, 0, 100.0f, 0.3f, 0.01f, pipeline.get()), 0.0f); // asks
    for (const auto& f : frames) {
        SCOPED_TRACE(f.visibility);
        Visible(f.pixels);
        const float strength = flares->UpdateVisibility(0.1f, 0, 100.0f, 0.3f, 0.01f, pipeline.get());
        EXPECT_NEAR(flares->GetVisibility(0), f.visibility, 1e-6f);
        EXPECT_NEAR(strength, f.visibility, 1e-6f); // turbidity 1.9, GodRays 1, no water
    }
    // An expected count of -1 keeps the visibility.
    Visible(100);
    flares->UpdateVisibility(0.1f, 0, -1.0f, 0.3f, 0.01f, pipeline.get());
    EXPECT_NEAR(flares->GetVisibility(0), 0.15f, 1e-6f);

    // Camera 31 has its own slot; camera 32 has none and sees nothing.
    Visible(100, 31);
    flares->UpdateVisibility(1.0f, 31, 100.0f, 0.3f, 0.01f, pipeline.get());
    Visible(100, 31);
    EXPECT_FLOAT_EQ(flares->UpdateVisibility(1.0f, 31, 100.0f, 0.3f, 0.01f, pipeline.get()), 0.5f);
    EXPECT_FLOAT_EQ(flares->UpdateVisibility(1.0f, 32, 100.0f, 0.3f, 0.01f, pipeline.get()), 0.0f);
    EXPECT_FLOAT_EQ(flares->GetVisibility(32), 0.0f);
    EXPECT_NEAR(flares->GetVisibility(0), 0.15f, 1e-6f);

    // Turbidity 16: the strength factor 1 - t^4 is 0.
    sky.SetTurbidity(16.0f);
    Visible(100);
    EXPECT_FLOAT_EQ(flares->UpdateVisibility(0.1f, 0, 100.0f, 0.3f, 0.01f, pipeline.get()), 0.0f);
}

TEST_F(SkyFlaresTest, AfterTheWorldsCleanupTheFlaresMakeANewQueryAndLeaveTheOneInItsMemoryAlone)
{
    flares = std::make_unique<SkyDomeLensFlares>(&sky, Flares({true}));
    CameraParams camera;
    Frame(0);
    flares->Render(pipeline.get(), camera, sun);
    OcclusionQuery* first = flares->GetQuery();
    ASSERT_NE(first, nullptr);
    world.Cleanup();
    EXPECT_EQ(flares->GetQuery(), nullptr);

    // Queries are made until one takes the memory of the flares' old one.
    std::vector<OcclusionQuery*> made;
    while (!OcclusionQuery::FromInstance(first) && made.size() < 1000)
        made.push_back(world.CreateOcclusionQuery(Vector3(5.0f, 5.0f, 5.0f), 1.0f));
    OcclusionQuery* taken = OcclusionQuery::FromInstance(first);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(flares->GetQuery(), nullptr);

    Frame(0);
    flares->Render(pipeline.get(), camera, sun);
    EXPECT_EQ(taken->GetPosition(), Vector3(5.0f, 5.0f, 5.0f));
    EXPECT_FLOAT_EQ(taken->GetSize(), 1.0f);
    OcclusionQuery* own = flares->GetQuery();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own->GetSerial(), taken->GetSerial());
    EXPECT_EQ(own->GetPosition(), sun->GetAbsoluteTrans());
    EXPECT_EQ(world.GetNumOcclusionQueries(), made.size() + 1);

    // The flares' query goes with them; the others stay.
    flares.reset();
    EXPECT_EQ(world.GetNumOcclusionQueries(), made.size());
    EXPECT_NE(OcclusionQuery::FromInstance(taken), nullptr);
}

TEST_F(SkyFlaresTest, TheHorizonFadeOverWater)
{
    Material* m = Flares({true}, {{"lenstimeup", 20}});
    flares = std::make_unique<SkyDomeLensFlares>(&sky, m);
    Frame(0);
    flares->Render(pipeline.get(), CameraParams(), sun);
    auto* water = new Water();
    world.SetWaterSurfaceRenderer(water);
    const float degree = 0.017453292f;
    const struct {
        float zenith, radius, fade;
    } cases[] = {
        {80.0f, 2.0f, 1.0f}, {90.0f, 2.0f, 0.5f}, {91.0f, 2.0f, 0.25f}, {95.0f, 2.0f, 0.0f},
        // A sun without a radius: above the horizon or not, never 0 / 0.
        {90.0f, 0.0f, 1.0f}, {90.5f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zenith);
        Visible(100);
        flares->UpdateVisibility(1.0f, 0, 100.0f, c.zenith * degree, c.radius * degree, pipeline.get());
        Visible(100);
        const float strength =
            flares->UpdateVisibility(1.0f, 0, 100.0f, c.zenith * degree, c.radius * degree, pipeline.get());
        EXPECT_NEAR(strength, c.fade, 1e-4f);
        EXPECT_TRUE(std::isfinite(strength));
    }
    // A disabled water surface does not fade.
    water->Enable(false);
    Visible(100);
    EXPECT_NEAR(flares->UpdateVisibility(1.0f, 0, 100.0f, 95.0f * degree, 2.0f * degree, pipeline.get()), 1.0f, 1e-6f);
    world.SetWaterSurfaceRenderer(nullptr);
}

TEST_F(SkyFlaresTest, FlaresLieOnTheLineThroughTheSunAndTheCentre)
{
    Material* m = Flares(std::vector<bool>(3, true), {{"Distance1", 1},
                                                      {"Distance2", 0},
                                                      {"Distance3", -1},
                                                      {"Radius2", 0.5},
                                                      {"lenstimeup", 20},
                                                      {"EnableGodRays", 1},
                                                      {"GodRaysSize", 0.2}});
    flares = std::make_unique<SkyDomeLensFlares>(&sky, m);
    CameraParams camera;
    camera.m_fFarPlane = 10000.0f;
    Frame(0);
    flares->Render(pipeline.get(), camera, sun); // asks the query: nothing seen yet
    ASSERT_EQ(Items().size(), 1u);               // the god rays only
    Visible(1000000);
    Frame(0);
    flares->Render(pipeline.get(), camera, sun);
    const auto items = Items();
    ASSERT_EQ(items.size(), 4u);
    const LensFlareElement& rays = flares->GetElement(0);
    EXPECT_EQ(rays.kind, 2.0f);
    EXPECT_EQ(items[0]->sortKey, 0);
    // The god rays read the first element: its kind and place.
    ASSERT_NE(items[0]->userData, nullptr);
    const auto* read = static_cast<const LensFlareElement*>(items[0]->userData);
    EXPECT_EQ(read->kind, 2.0f);
    EXPECT_EQ(read->position[0], rays.position[0]);
    EXPECT_EQ(read->position[1], rays.position[1]);
    const float sunX = rays.position[0], sunY = rays.position[1];
    EXPECT_TRUE(std::isfinite(sunX) && std::isfinite(sunY));
    EXPECT_TRUE(sunX != 0.0f || sunY != 0.0f);
    EXPECT_FLOAT_EQ(rays.size[0], 0.2f);
    EXPECT_FLOAT_EQ(rays.size[1], 0.2f * 4.0f / 3.0f);
    const float expected[3][2] = {{sunX, sunY}, {0.0f, 0.0f}, {-sunX, -sunY}};
    const uint32_t quad = render_fixture::BufferIdOf(flares->GetQuad());
    ASSERT_NE(quad, 0u);
    for (uint i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const LensFlareElement& e = flares->GetElement(1 + i);
        EXPECT_EQ(items[1 + i]->sortKey, int(1 + i));
        EXPECT_EQ(render_fixture::BufferIdOf(items[1 + i]->vertexBuffer), quad);
        EXPECT_EQ(items[1 + i]->primitiveType, gfx::PT_TRIANGLESTRIP);
        EXPECT_EQ(e.kind, 1.0f);
        EXPECT_EQ(e.number, float(i));
        EXPECT_FLOAT_EQ(e.position[0], expected[i][0]);
        EXPECT_FLOAT_EQ(e.position[1], expected[i][1]);
        EXPECT_GT(e.strength, 0.01f);
    }
    EXPECT_FLOAT_EQ(flares->GetElement(2).size[0], 0.5f);

    // Turbidity 16: the god rays but no flares.
    sky.SetTurbidity(16.0f);
    Visible(1000000);
    Frame(0);
    flares->Render(pipeline.get(), camera, sun);
    EXPECT_EQ(Items().size(), 1u);

    // The sun behind the camera: nothing (a fresh pipeline shows it).
    sky.SetTurbidity(1.9f);
    sun->SetPosition(0.5f, 2.8f, 200000.0f);
    pipeline = std::make_unique<Pipeline>(renderer, description);
    Frame(0);
    flares->Render(pipeline.get(), camera, sun);
    EXPECT_TRUE(Items().empty());
}

} // namespace
