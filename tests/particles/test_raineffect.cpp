// Rain and snow on the headless device: the static quads from the shared
// random sequence and their indices, the buffers through a device reset and
// refused creations or locks; the passes as tables (counts, opacity, modes,
// drop windows, the split draws that cover every quad once), the constants
// of one preset, the visibility states; and the weather helpers that blend,
// copy and clone presets.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "effect_fixture.h"
#include "files/qlr_xml.h"
#include "materials/material_identity.h"
#include "materials/qlr_matrain.h"
#include "math/qlr_random.h"
#include "particles/qlr_postprocessmanager.h"
#include "particles/qlr_raineffect2.h"
#include "plat_gfx9_resources.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "world/plain_world.h"

namespace {

using namespace qlr;
using effect_fixture::EffectTest;
namespace gfx = plat::gfx9;

// The generator's next draw from a state of the test's own.
int Draw(uint32_t& state)
{
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
}

class RainTest : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        SetRandomState(0);
        cls = std::make_unique<MatRain>(system);
        material = NewMaterial(cls.get(), "postprocess/rain");
        material->SetScalar(MatRain::MV_USER_POWER, 1.0f);
        effect = new RainEffect2();
    }
    void TearDown() override
    {
        effect->Release();
        manager.reset();
        ReleaseMaterials();
        cls.reset();
        EffectTest::TearDown();
    }
    // The effect in a manager at that quality level.
    void Level(const char* level)
    {
        manager = std::make_unique<PostProcessManager>();
        effect->Release();
        effect = static_cast<RainEffect2*>(manager->FindOrCreate(CStr("RainEffect2")));
        ASSERT_NE(effect, nullptr);
        TiXmlElement settings("config");
        settings.FindOrCreateChildElement("render")->SetAttribute("postprocess", level);
        manager->OnChangeSettings(&settings);
    }
    // One pass; the indexed draws it made.
    std::vector<const gfx::DrawSnapshot*> Pass()
    {
        device()->ClearRecords();
        effect->Render(PPSTAGE_FIRST, pipeline.get(), 0, &world, nullptr, material);
        std::vector<const gfx::DrawSnapshot*> draws;
        for (const gfx::DrawSnapshot* s : Draws())
            if (s->call == gfx::Call::DrawIndexedPrimitive)
                draws.push_back(s);
        return draws;
    }
    static uint Primitives(const std::vector<const gfx::DrawSnapshot*>& draws, size_t from = 0, size_t to = 99)
    {
        uint sum = 0;
        for (size_t i = from; i < draws.size() && i < to; ++i)
            sum += draws[i]->args[5];
        return sum;
    }
    const float* Vertex(uint v) { return reinterpret_cast<const float*>(cls->GetVB()->GetD3DBuffer()->Bits()) + v * 7; }
    const uint16_t* Indices() { return reinterpret_cast<const uint16_t*>(cls->GetIB()->GetD3DBuffer()->Bits()); }

    std::unique_ptr<MatRain> cls;
    Material* material = nullptr;
    RainEffect2* effect = nullptr;
    std::unique_ptr<PostProcessManager> manager;
    PlainWorld world;
};

TEST_F(RainTest, TheQuadsComeFromTheSharedSequenceAndTheIndicesFollowTheQuads)
{
    uint32_t state = 0;
    for (uint q = 0; q < 3; ++q) {
        const float z = (Draw(state) / 32767.0f - 0.5f) * 2.0f;
        const float y = (Draw(state) / 32767.0f - 0.5f) * 2.0f;
        const float x = (Draw(state) / 32767.0f - 0.5f) * 2.0f;
        const float random = float((Draw(state) * 256) / 32768);
        const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        for (uint c = 0; c < 4; ++c) {
            const float* v = Vertex(4 * q + c);
            EXPECT_EQ(std::vector<float>(v, v + 7),
                      (std::vector<float>{x, y, z, corners[c][0], corners[c][1], random, float(q)}))
                << q << " " << c;
        }
    }
    // 40,000 quads of four draws each, nothing else.
    for (uint i = 12; i < 160000; ++i)
        Draw(state);
    EXPECT_EQ(GetRandomState(), state);
    const float* last = Vertex(159999);
    EXPECT_EQ(last[6], 39999.0f);
    const uint16_t* indices = Indices();
    for (uint q : {0u, 1u, 16383u, 16384u, 39999u}) {
        const uint v = 4 * q;
        EXPECT_EQ(std::vector<uint16_t>(indices + 6 * q, indices + 6 * q + 6),
                  (std::vector<uint16_t>{uint16_t(v), uint16_t(v + 1), uint16_t(v + 3), uint16_t(v + 1),
                                         uint16_t(v + 3), uint16_t(v + 2)}))
            << q;
    }
    EXPECT_EQ(cls->GetVB()->GetNumVerts(), 160000u);
    EXPECT_EQ(cls->GetVB()->GetStride(), 28u);
    EXPECT_EQ(cls->GetIB()->GetSize(), 240000u);
    EXPECT_TRUE(cls->GetIB()->Is16Bit());
}

TEST_F(RainTest, AResetOrReplacedContentsRefillTheBuffersFurtherAlongTheSequence)
{
    const std::vector<float> first(Vertex(0), Vertex(0) + 7);
    const uint32_t state = GetRandomState();
    // After a device reset both buffers are filled anew by the next
    // request, the sequence going on where it stood (the buffers live in the
    // managed pool: the device kept their old contents).
    renderer->EndScene();
    device()->LoseDevice();
    device()->ScriptCooperativeLevel({gfx::ERR_DEVICENOTRESET});
    ASSERT_EQ(renderer->BeginScene(), 0u);
    EXPECT_EQ(GetRandomState(), state) << "nothing before the next request";
    uint32_t expected = state;
    const float z = (Draw(expected) / 32767.0f - 0.5f) * 2.0f;
    EXPECT_EQ(Vertex(0)[2], z);
    EXPECT_NE(std::vector<float>(Vertex(0), Vertex(0) + 7), first);
    EXPECT_EQ(Indices()[5], 2u);
    for (uint i = 1; i < 160000; ++i)
        Draw(expected);
    EXPECT_EQ(GetRandomState(), expected);
    // Nothing more until the contents change again.
    cls->GetVB();
    cls->GetIB();
    EXPECT_EQ(GetRandomState(), expected);

    // Contents the device replaced: refilled the same way.
    const std::vector<float> second(Vertex(0), Vertex(0) + 7);
    VertexBuffer* vb = cls->GetVB();
    IndexBuffer* ib = cls->GetIB();
    std::memset(ib->GetD3DBuffer()->Bits(), 0xFF, 12);
    vb->IncrementID();
    ib->IncrementID();
    const float z2 = (Draw(expected) / 32767.0f - 0.5f) * 2.0f;
    EXPECT_EQ(Vertex(0)[2], z2);
    EXPECT_NE(std::vector<float>(Vertex(0), Vertex(0) + 7), second);
    EXPECT_EQ(Indices()[5], 2u);
    for (uint i = 1; i < 160000; ++i)
        Draw(expected);
    EXPECT_EQ(GetRandomState(), expected);
}

TEST_F(RainTest, RefusedBuffersStayUnfilledAndThePassStillRuns)
{
    struct Case {
        const char* name;
        void (*fault)(gfx::Device*);
    };
    const Case cases[] = {
        {"create", [](gfx::Device* d) {
             d->FailCreate(gfx::CreateKind::VertexBuffer, 1, gfx::ERR_INVALIDCALL);
             d->FailCreate(gfx::CreateKind::IndexBuffer, 1, gfx::ERR_INVALIDCALL);
         }},
        {"locks", [](gfx::Device* d) { d->FailLocks(2); }},
    };
    for (const Case& c : cases) {
        SetRandomState(0);
        c.fault(device());
        MatRain refused(system);
        EXPECT_EQ(GetRandomState(), 0u) << c.name;
        Material* m = NewMaterial(&refused, "postprocess/refused");
        materials.pop_back();
        m->SetScalar(MatRain::MV_USER_POWER, 1.0f);
        device()->ClearRecords();
        effect->Render(PPSTAGE_FIRST, pipeline.get(), 0, &world, nullptr, m);
        // The pass's own request made (or filled) them.
        EXPECT_NE(GetRandomState(), 0u) << c.name;
        EXPECT_NE(refused.GetVB(), nullptr) << c.name;
        EXPECT_NE(refused.GetIB(), nullptr) << c.name;
        EXPECT_EQ(Faults(), 0u) << c.name;
        m->Release();
    }
    // A device that refuses every buffer: the pass binds nothing and draws
    // nothing that could read outside a buffer.
    device()->FailCreate(gfx::CreateKind::VertexBuffer, 1, gfx::ERR_INVALIDCALL);
    device()->FailCreate(gfx::CreateKind::VertexBuffer, 2, gfx::ERR_INVALIDCALL);
    device()->FailCreate(gfx::CreateKind::IndexBuffer, 1, gfx::ERR_INVALIDCALL);
    device()->FailCreate(gfx::CreateKind::IndexBuffer, 2, gfx::ERR_INVALIDCALL);
    MatRain none(system);
    Material* m = NewMaterial(&none, "postprocess/none");
    materials.pop_back();
    m->SetScalar(MatRain::MV_USER_POWER, 1.0f);
    device()->ClearRecords();
    effect->Render(PPSTAGE_FIRST, pipeline.get(), 0, &world, nullptr, m);
    EXPECT_TRUE(Draws().empty());
    m->Release();
}

TEST_F(RainTest, TheCountsOfAPass)
{
    Level("3");
    struct Case {
        const char* name;
        float power, userPower, intensity, userIntensity;
        int mode;
        float dropPower;
        uint particles; // triangles drawn by the particle pass
        int drops;      // triangles of the drop window, -1 for no drop pass
    };
    const Case cases[] = {
        {"default user power", 0.5f, 0.0f, 1, 1, 1, 0.2f, 0, -1},
        {"half", 0.5f, 1.0f, 1, 1, 1, 0.2f, 20000, 4000},
        {"clamped", 1.0f, 4.0f, 1, 1, 1, 0.0f, 40000, 2},
        {"faint", 1.0f, 1.0f, 0.0009f, 1, 1, 0.2f, 0, -1},
        {"faint by the user", 1.0f, 1.0f, 1, 0.0009f, 1, 0.2f, 0, -1},
        {"snow", 1.0f, 0.1f, 1, 1, 0, 0.5f, 4000, -1},
        {"drops 0", 1.0f, 0.0025f, 1, 1, 1, 0.0f, 100, 2},
        {"drops 1", 1.0f, 0.0025f, 1, 1, 1, 0.01f, 100, 2},
        {"drops 7", 1.0f, 0.0025f, 1, 1, 1, 0.07f, 100, 6},
        {"not a number", NAN, 1.0f, 1, 1, 1, 0.2f, 0, -1},
    };
    for (const Case& c : cases) {
        material->SetScalar(MatRain::MV_POWER, c.power);
        material->SetScalar(MatRain::MV_USER_POWER, c.userPower);
        material->SetScalar(MatRain::MV_INTENSITY, c.intensity);
        material->SetScalar(MatRain::MV_USER_INTENSITY, c.userIntensity);
        material->SetInteger(MatRain::MV_MODE, c.mode);
        material->SetScalar(MatRain::MV_DROPS_POWER, c.dropPower);
        const auto draws = Pass();
        uint particles = 0, drops = 0;
        bool dropPass = false;
        for (const gfx::DrawSnapshot* d : draws) {
            const bool drop = d->pixelShaderLabel.find("ps_raindrops") != std::string::npos;
            (drop ? drops : particles) += d->args[5];
            dropPass |= drop;
        }
        EXPECT_EQ(particles, c.particles) << c.name;
        EXPECT_EQ(dropPass ? int(drops) : -1, c.drops) << c.name;
        if (dropPass) {
            EXPECT_EQ(VS(50)[1], 1.0f / float(c.drops)) << c.name;
        }
        EXPECT_EQ(Faults(), 0u) << c.name;
    }
    // Level 0 draws the particles without drops.
    Level("0");
    material->SetScalar(MatRain::MV_POWER, 0.5f);
    material->SetScalar(MatRain::MV_USER_POWER, 1.0f);
    material->SetInteger(MatRain::MV_MODE, 1);
    const auto draws = Pass();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->args[5], 20000u);
}

TEST_F(RainTest, AWindowPastTheLastQuadSplitsIntoTwoDrawsThatAddUp)
{
    Level("3");
    material->SetScalar(MatRain::MV_POWER, 1.0f);
    material->SetScalar(MatRain::MV_USER_POWER, 0.05f); // 2,000 triangles
    material->SetScalar(MatRain::MV_DROPS_POWER, 0.5f); // a window of 1,000
    bool split = false, whole = false;
    for (int step = 0; step < 40 && !(split && whole); ++step) {
        world.UpdateTimer(0.1, 0.0);
        const auto draws = Pass();
        std::vector<const gfx::DrawSnapshot*> drops;
        for (const gfx::DrawSnapshot* d : draws)
            if (d->pixelShaderLabel.find("ps_raindrops") != std::string::npos)
                drops.push_back(d);
        const std::vector<float> c50 = VS(50);
        const uint s = uint(c50[0]);
        ASSERT_EQ(s % 2, 0u);
        ASSERT_LT(s, 40000u);
        ASSERT_EQ(c50[2] + c50[3], 1000.0f);
        ASSERT_EQ(Primitives(drops), 1000u);
        ASSERT_EQ(drops[0]->args[1], 4 * s);
        if (s + 1000 > 40000) {
            split = true;
            ASSERT_EQ(drops.size(), 2u);
            EXPECT_EQ(drops[0]->args[5], 40000 - s);
            EXPECT_EQ(drops[1]->args[1], 0u);
            EXPECT_EQ(drops[1]->args[5], s + 1000 - 40000);
        } else {
            whole = true;
            ASSERT_EQ(drops.size(), 1u);
        }
        ASSERT_EQ(Faults(), 0u);
    }
    EXPECT_TRUE(split);
    EXPECT_TRUE(whole);
}

TEST_F(RainTest, ChunkedDrawsCoverEveryQuadOnce)
{
    const uint16_t* indices = Indices();
    for (const uint n : {40000u, 32768u, 32770u, 7u}) {
        material->SetScalar(MatRain::MV_POWER, 1.0f);
        material->SetScalar(MatRain::MV_USER_POWER, float(n) / 40000.0f);
        const auto draws = Pass();
        ASSERT_EQ(Faults(), 0u) << n;
        ASSERT_EQ(Primitives(draws), n);
        // The vertices each triangle reaches, by quad.
        std::vector<int> triangles(40000, 0);
        for (const gfx::DrawSnapshot* d : draws) {
            const uint base = d->args[1], start = d->args[4], count = d->args[5];
            for (uint t = 0; t < count; ++t) {
                const uint v = base + indices[start + 3 * t];
                const uint quad = v / 4;
                for (uint k = 1; k < 3; ++k)
                    ASSERT_EQ((base + indices[start + 3 * t + k]) / 4, quad);
                ++triangles[quad];
            }
        }
        for (uint q = 0; q < 40000; ++q)
            ASSERT_EQ(triangles[q], q < n / 2 ? 2 : (q == n / 2 && n % 2 ? 1 : 0)) << n << " quad " << q;
    }
}

TEST_F(RainTest, TheConstantsOfOnePreset)
{
    Level("3");
    world.SetWindPower(1.0f, 0.0f, 0.0f); // wind along x
    world.UpdateTimer(0.05, 0.0);
    world.UpdateTimer(0.05, 0.0); // 100 ms
    AmbientLight* unused = pipeline->SetAmbientLight();
    AmbientLight* sun = pipeline->SetAmbientLight();
    ASSERT_TRUE(unused && sun);
    sun->direction = Vector3(0, 0, 1);
    sun->diffuse = FColor{0.4f, 0.4f, 0.4f, 1};
    sun->ambient = FColor{0.2f, 0.3f, 0.4f, 1};
    sun->intensity = 2.0f;
    system->SetVector(MV_EYE_POS, Vector4(100, 200, 300, 1));
    system->SetMatrix34(MV_VIEWTRANS_MATRIX, Matrix34(0, -1, 0, 1, 0, 0, 0, 0, 1, 6, -5, -7));
    system->SetMatrix(MV_PROJECTTRANS_MATRIX, Matrix44(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16));
    system->SetScalar(MV_DEPTH_RANGE, 1000.0f);
    system->SetVector(MV_DEPTH_PARAMS, Vector4(1, 2, 3, 4));
    const struct {
        uint index;
        float value;
    } scalars[] = {
        {MatRain::MV_POWER, 0.5f},       {MatRain::MV_USER_POWER, 0.5f},    {MatRain::MV_INTENSITY, 2.0f},
        {MatRain::MV_USER_INTENSITY, 0.5f}, {MatRain::MV_WIDTH, 2.0f},      {MatRain::MV_HEIGHT, 40.0f},
        {MatRain::MV_RADIUS, 500.0f},    {MatRain::MV_DISSOLVE_OFFS, 24.0f}, {MatRain::MV_DISTANCE_WIDTH, 3.0f},
        {MatRain::MV_DISSOLVE, 50.0f},   {MatRain::MV_SPEED, 2.0f},         {MatRain::MV_RAND_MOVE, 0.1f},
        {MatRain::MV_RAND_SPEED, 0.2f},  {MatRain::MV_SNOW_SWING_SPEED, 0.003f},
        {MatRain::MV_REFRACTION_OFFSET, 0.05f},
    };
    for (const auto& s : scalars)
        material->SetScalar(s.index, s.value);
    material->SetColor(MatRain::MV_COLOR, FColor{1, 0.5f, 0.25f, 1});
    material->SetColor(MatRain::MV_EMISSIVE, FColor{0.1f, 0.1f, 0.1f, 0});
    material->SetInteger(MatRain::MV_SOFT_DIST, 100);
    material->SetInteger(MatRain::MV_SOFT_BIAS, 20);
    material->SetBoolean(MatRain::MV_TRACE, false);
    const auto draws = Pass();
    ASSERT_FALSE(draws.empty());
    ASSERT_EQ(draws[0]->args[5], 10000u);
    // The particle draw saw these; the drop pass sets only its own.
    const gfx::DrawSnapshot* d = draws[0];
    auto vs = [d](uint reg) { return std::vector<float>(d->vsFloat[reg], d->vsFloat[reg] + 4); };
    auto ps = [d](uint reg) { return std::vector<float>(d->psFloat[reg], d->psFloat[reg] + 4); };
    auto near = [](const std::vector<float>& a, const std::vector<float>& b) {
        for (size_t i = 0; i < 4; ++i)
            if (std::fabs(a[i] - b[i]) > 1e-5f * (1.0f + std::fabs(b[i])))
                return false;
        return true;
    };
    const float fx = 0.25f / std::sqrt(1.0625f), fz = -1.0f / std::sqrt(1.0625f);
    const float w = float(renderer->GetTargetWidth()), h = float(renderer->GetTargetHeight());
    EXPECT_EQ(vs(12), (std::vector<float>{0, 0, 1, 0}));
    EXPECT_TRUE(near(vs(15), {1, 1, 0.5f / w, 0.5f / h}));
    EXPECT_EQ(vs(16), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(vs(19), (std::vector<float>{13, 14, 15, 16}));
    // The view rotation: rows (0, 1, 0), (-1, 0, 0), (0, 0, 1).
    EXPECT_EQ(vs(20), (std::vector<float>{0, 1, 0, 0}));
    EXPECT_EQ(vs(21), (std::vector<float>{-1, 0, 0, 0}));
    EXPECT_EQ(vs(22), (std::vector<float>{0, 0, 1, 0}));
    EXPECT_EQ(vs(31), (std::vector<float>{100, 200, 300, 0}));
    EXPECT_TRUE(near(vs(40), {2, 40, 100, 500}));
    EXPECT_TRUE(near(vs(41), {fx, 0, fz, 24}));
    EXPECT_TRUE(near(vs(42), {0, -fx, fz, 3}));
    EXPECT_TRUE(near(vs(43), {0.2f, 0.4f, 0.6f, 0.002f}));
    EXPECT_TRUE(near(vs(44), {0, 0, 1, 0.02f}));
    EXPECT_TRUE(near(vs(45), {0.1f, 0.9f, 0.25f, 0.4f}));
    EXPECT_TRUE(near(vs(47), {0.02f, 0.02f, 0.001f, 0.2f}));
    EXPECT_TRUE(near(vs(48), {0.25f, 0.75f, 0.25f, 0.3f}));
    EXPECT_TRUE(near(vs(49), {0.1f, 0.2f, 0, 0}));
    EXPECT_TRUE(near(vs(51), {1 / w, 0, 0, -1 / h}));
    EXPECT_EQ(vs(64), (std::vector<float>{1, 0, 0, 0}));
    EXPECT_EQ(ps(0), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_TRUE(near(ps(1), {0.9f, 0.6f, 0.4f, 1}));
    EXPECT_TRUE(near(ps(2), {0.05f, 0.05f * w / h, 0, 0}));
    EXPECT_TRUE(near(ps(3), {10, -0.2f, 0, 0}));
    EXPECT_TRUE(near(ps(4), {1 / w, 1 / h, 0.5f / w, 0.5f / h}));
    // Soft rain: the soft pixel shader and the particle set's refract flag.
    EXPECT_NE(d->pixelShaderLabel.find("SOFT"), std::string::npos) << d->pixelShaderLabel;
    EXPECT_NE(d->vertexShaderLabel.find("REFRACT"), std::string::npos) << d->vertexShaderLabel;
    EXPECT_NE(d->vertexShaderLabel.find("RAIN"), std::string::npos) << d->vertexShaderLabel;
    EXPECT_EQ(d->renderStates[gfx::RS_ALPHATESTENABLE], 1u);
    EXPECT_EQ(d->renderStates[gfx::RS_ALPHAREF], 1u);
    EXPECT_EQ(d->renderStates[gfx::RS_ZWRITEENABLE], 0u);
}

TEST_F(RainTest, VisibilityFollowsItsStateWhileEntitiesAreTraced)
{
    // The weight a hidden effect reaches by fading in for `seconds`, in
    // frames of at most 0.1 s (a world step's limit).
    auto reach = [this](float seconds) {
        effect->SetVisibilityState(RainEffect2::VISIBILITY_HIDE);
        Pass();
        effect->SetVisibilityState(RainEffect2::VISIBILITY_FADE_IN);
        for (float left = seconds; left > 1e-6f; left -= 0.1f) {
            world.UpdateTimer(left < 0.1f ? left : 0.1, 0.0);
            Pass();
        }
    };
    struct Case {
        int state;
        float start, weight; // after one frame of 0.1 s
        bool draws;
    };
    const Case cases[] = {
        {RainEffect2::VISIBILITY_FADE_OUT, 1.0f, 0.9f, true},
        {RainEffect2::VISIBILITY_FADE_OUT, 0.05f, 0.0f, false},
        {RainEffect2::VISIBILITY_SHOW, 0.2f, 1.0f, true},
        {RainEffect2::VISIBILITY_HIDE, 1.0f, 0.0f, false},
        {RainEffect2::VISIBILITY_FADE_IN, 0.0f, 0.1f, true},
        {7, 0.95f, 1.0f, true},
    };
    // A new effect fades in from full weight.
    EXPECT_EQ(effect->GetVisibilityState(), RainEffect2::VISIBILITY_FADE_IN);
    EXPECT_EQ(effect->GetVisibilityWeight(), 1.0f);
    for (const Case& c : cases) {
        reach(c.start);
        ASSERT_NEAR(effect->GetVisibilityWeight(), c.start, 1e-5) << c.state;
        effect->SetVisibilityState(c.state);
        world.UpdateTimer(0.1, 0.0);
        const auto draws = Pass();
        EXPECT_NEAR(effect->GetVisibilityWeight(), c.weight, 1e-5) << c.state << " " << c.start;
        EXPECT_EQ(!draws.empty(), c.draws) << c.state << " " << c.start;
        if (c.draws) {
            EXPECT_NEAR(VS(64)[0], c.weight, 1e-5);
        }
    }
    // Without tracing the weight is 1 whatever the state.
    material->SetBoolean(MatRain::MV_TRACE, false);
    effect->SetVisibilityState(RainEffect2::VISIBILITY_HIDE);
    EXPECT_FALSE(Pass().empty());
    EXPECT_EQ(effect->GetVisibilityWeight(), 1.0f);
}

// ---- The weather helpers --------------------------------------------------------

class RainPresetTest : public RainTest {
protected:
    // Distinct values in every variable but the pointer, counted from base.
    void Fill(Material* m, float base, int mode)
    {
        for (uint i = 0; i < cls->GetNumVariables(); ++i) {
            switch (cls->GetVariableType(i)) {
            case DVT_FLOAT:
                m->SetScalar(i, base + float(i));
                break;
            case DVT_INT:
                m->SetInteger(i, int(base) + int(i));
                break;
            case DVT_BOOL:
                m->SetBoolean(i, int(base) % 2 == 0);
                break;
            case DVT_COLOR:
                m->SetColor(i, FColor{base, base + 1, base + 2, base + 3});
                break;
            case DVT_VECTOR:
                m->SetVector(i, Vector4(base, base, -base, 0));
                break;
            case DVT_TEXTURE: {
                const std::string name = "textures/t" + std::to_string(int(base)) + "_" + std::to_string(i);
                const char* text = name.c_str();
                m->SetTexture(i, &text, 1, 0);
                break;
            }
            default:
                break;
            }
        }
        m->SetInteger(MatRain::MV_MODE, mode);
    }
    static const char* Name(const Material* m, uint index)
    {
        const MaterialVarTexture* t = m->GetTexture(index);
        return t ? t->Entry(0)->name : nullptr;
    }
};

TEST_F(RainPresetTest, LerpBlendsExactlyTheBlendedValues)
{
    const uint alwaysScalars[] = {MatRain::MV_RADIUS,          MatRain::MV_POWER,      MatRain::MV_INTENSITY,
                                  MatRain::MV_WIDTH,           MatRain::MV_HEIGHT,     MatRain::MV_LUM_SUNBACK,
                                  MatRain::MV_LUM_SUN,         MatRain::MV_DISTANCE_WIDTH, MatRain::MV_DISSOLVE,
                                  MatRain::MV_DISSOLVE_OFFS,   MatRain::MV_RAND_MOVE,  MatRain::MV_RAND_SPEED,
                                  MatRain::MV_REFRACTION_OFFSET};
    const uint snowScalars[] = {MatRain::MV_SNOW_MOVEXY, MatRain::MV_SNOW_MOVEZ, MatRain::MV_SNOW_SWING_SPEED,
                                MatRain::MV_SNOW_SWING_ANGLE};
    const uint dropScalars[] = {MatRain::MV_DROPS_SIZE,       MatRain::MV_DROPS_OPACITY,   MatRain::MV_DROPS_Z,
                                MatRain::MV_DROPS_DISTWIDTH,  MatRain::MV_DROPS_POWER,     MatRain::MV_DROPS_LUM_SUN,
                                MatRain::MV_DROPS_LUM_SUNBACK, MatRain::MV_DROPS_DISSOLVE,
                                MatRain::MV_DROPS_DISSOLVE_OFFS};
    for (int mode : {0, 1}) {
        Material* from = NewMaterial(cls.get(), "weather/from");
        Material* to = NewMaterial(cls.get(), "weather/to");
        Fill(from, 100, mode);
        Fill(to, 300, 1 - mode);
        for (float t : {0.0f, 1.0f, 0.25f}) {
            Material* dst = NewMaterial(cls.get(), "weather/dst");
            Fill(dst, 700, 1);
            Material* ends[2] = {from, to};
            auto expect = [&](uint index) {
                if (t == 0.0f || t == 1.0f)
                    return ends[t == 1.0f]->GetScalar(index);
                return from->GetScalar(index) + (to->GetScalar(index) - from->GetScalar(index)) * t;
            };
            MatRain::LerpParams(dst, from, to, t);
            std::set<uint> blended;
            for (uint i : alwaysScalars)
                blended.insert(i);
            for (uint i : mode == 0 ? std::vector<uint>(std::begin(snowScalars), std::end(snowScalars))
                                    : std::vector<uint>(std::begin(dropScalars), std::end(dropScalars)))
                blended.insert(i);
            for (uint i : blended)
                EXPECT_EQ(dst->GetScalar(i), expect(i)) << "mode " << mode << " t " << t << " var " << i;
            for (uint i : {MatRain::MV_SOFT_DIST, MatRain::MV_SOFT_BIAS}) {
                const float v = float(from->GetInteger(i)) + float(to->GetInteger(i) - from->GetInteger(i)) * t;
                EXPECT_EQ(dst->GetInteger(i), int(v)) << i;
            }
            const FColor c = dst->GetColor(MatRain::MV_EMISSIVE);
            const float e = t == 0.0f ? 100.0f : (t == 1.0f ? 300.0f : 150.0f);
            EXPECT_EQ(std::vector<float>({c.r, c.g, c.b, c.a}), std::vector<float>({e, e + 1, e + 2, e + 3}));
            // Everything else keeps dst's own value.
            Material* kept = NewMaterial(cls.get(), "weather/kept");
            Fill(kept, 700, 1);
            for (uint i = 0; i < cls->GetNumVariables(); ++i) {
                if (blended.count(i) || i == MatRain::MV_SOFT_DIST || i == MatRain::MV_SOFT_BIAS ||
                    i == MatRain::MV_COLOR || i == MatRain::MV_EMISSIVE)
                    continue;
                EXPECT_EQ(dst->CompareVariable(kept, i), 0) << "mode " << mode << " var " << i;
            }
        }
    }
}

TEST_F(RainPresetTest, CompatibilityReplacementAndClones)
{
    Material* a = NewMaterial(cls.get(), "weather/a");
    Material* b = NewMaterial(cls.get(), "weather/b");
    Fill(a, 100, 1);
    Fill(b, 100, 0);
    EXPECT_TRUE(MatRain::IsLERPCompatible(a, b));
    b->SetScalar(MatRain::MV_RADIUS, 1.0f);
    const char* other = "textures/rainbow2";
    b->SetTexture(MatRain::MV_RAINBOW_TEX, &other, 1, 0);
    EXPECT_TRUE(MatRain::IsLERPCompatible(a, b));
    b->SetTexture(MatRain::MV_TEXTURE_SNOW, &other, 1, 0);
    EXPECT_FALSE(MatRain::IsLERPCompatible(a, b));
    {
        MatRain second(system);
        Material* c = NewMaterial(&second, "weather/c");
        materials.pop_back();
        EXPECT_FALSE(MatRain::IsLERPCompatible(a, c));
        c->Release();
    }

    // Replacing keeps the destination's textures and user values.
    Material* dst = NewMaterial(cls.get(), "weather/dst");
    Fill(dst, 500, 1);
    MatRain::ReplaceParams(dst, b);
    for (uint i = 0; i < cls->GetNumVariables(); ++i) {
        const bool kept = cls->GetVariableType(i) == DVT_TEXTURE || i == MatRain::MV_USER_POWER ||
                          i == MatRain::MV_USER_INTENSITY || cls->GetVariableType(i) == DVT_UNNAMED_12;
        if (!kept) {
            EXPECT_EQ(dst->CompareVariable(b, i), 0) << i;
        }
    }
    EXPECT_EQ(dst->GetScalar(MatRain::MV_USER_POWER), 500.0f);
    EXPECT_EQ(dst->GetScalar(MatRain::MV_USER_INTENSITY), 500.0f + float(MatRain::MV_USER_INTENSITY));
    EXPECT_STREQ(Name(dst, MatRain::MV_RAINBOW_TEX), "textures/t500_44");
    EXPECT_STREQ(Name(dst, MatRain::MV_TEXTURE_RAIN), "textures/t500_7");
    EXPECT_TRUE(MatRain::Cloned(dst));
    EXPECT_TRUE(MatRain::ClonedFrom(dst, b));
    EXPECT_FALSE(MatRain::ClonedFrom(dst, a));
    EXPECT_FALSE(MatRain::Cloned(a));

    // A clone: named after its source, finalised, filled, pointing back.
    Material* clone = cls->CloneMaterial(a);
    ASSERT_NE(clone, nullptr);
    materials.push_back(clone);
    EXPECT_STREQ(clone->GetName(), "weather/aClone");
    EXPECT_EQ(material_identity::ClassName(clone->GetMaterialClass()), material_identity::ClassName(cls.get()));
    EXPECT_TRUE(MatRain::Cloned(clone));
    EXPECT_TRUE(MatRain::ClonedFrom(clone, a));
    EXPECT_TRUE(MatRain::IsLERPCompatible(clone, a));
    EXPECT_EQ(clone->GetScalar(MatRain::MV_RADIUS), a->GetScalar(MatRain::MV_RADIUS));
    for (uint i : {MatRain::MV_TEXTURE_RAIN, MatRain::MV_TEXTURE_SNOW, MatRain::MV_DROPS_TEX}) {
        ASSERT_NE(Name(a, i), nullptr) << i;
        EXPECT_STREQ(Name(clone, i), Name(a, i)) << i;
        EXPECT_TRUE(material_identity::Pooled(Name(clone, i))) << i;
    }
    // Not filled from the source: its own defaults.
    EXPECT_EQ(clone->GetScalar(MatRain::MV_USER_POWER), 0.0f);
    EXPECT_EQ(clone->GetScalar(MatRain::MV_USER_INTENSITY), 1.0f);
    EXPECT_EQ(Name(clone, MatRain::MV_RAINBOW_TEX), nullptr);
}

TEST_F(RainPresetTest, TheVariablesAndTheirDefaults)
{
    EXPECT_EQ(cls->GetNumVariables(), 47u);
    EXPECT_EQ(MatRain::m_iMaxPrimitives, 40000);
    EXPECT_EQ(cls->GetVariableIndex(CStr("rainbowtex")), MatRain::MV_RAINBOW_TEX);
    EXPECT_EQ(MatRain::MV_RAINBOW_TEX, 44u);
    EXPECT_EQ(MatRain::MV_USER_INTENSITY, 45u);
    Material* m = NewMaterial(cls.get(), "weather/defaults");
    EXPECT_EQ(m->GetInteger(MatRain::MV_MODE), 1); // "rain"
    EXPECT_EQ(m->GetScalar(MatRain::MV_USER_POWER), 0.0f);
    EXPECT_EQ(m->GetScalar(MatRain::MV_USER_INTENSITY), 1.0f);
    EXPECT_EQ(m->GetInteger(MatRain::MV_TEX_DROPS), 4);
    const Vector4 d = m->GetVector(MatRain::MV_DIRECTION);
    EXPECT_EQ(std::vector<float>({d.x, d.y, d.z}), std::vector<float>({0, 0, -1}));
    EXPECT_TRUE(m->GetBoolean(MatRain::MV_TRACE));
    EXPECT_EQ(cls->GetVariableDef(MatRain::MV_TEXTURE_RAIN)->m_iUsage, 8u);
    // Without a rainbow texture the white one.
    using material_identity::TextureId;
    ASSERT_NE(TextureId(system->GetTexture(MV_WHITE_TEXTURE)), 0u);
    EXPECT_EQ(TextureId(cls->GetRainbowTex(m)), TextureId(system->GetTexture(MV_WHITE_TEXTURE)));
    Texture* bow = NewTexture("rainbow", 4, 1);
    m->SetTexture(MatRain::MV_RAINBOW_TEX, bow);
    ASSERT_NE(TextureId(bow), 0u);
    EXPECT_EQ(TextureId(cls->GetRainbowTex(m)), TextureId(bow));
    // Six pixel shaders: texture mode plain, refracting or coloured, each
    // with and without the soft fade.
    using material_identity::ShaderId;
    std::set<uint32_t> shaders;
    for (uint soft : {0u, 1u})
        for (uint mode : {0u, 1u, 2u})
            shaders.insert(ShaderId(cls->GetPixelShader(soft, mode)));
    EXPECT_EQ(shaders.size(), 6u);
    EXPECT_EQ(shaders.count(0u), 0u);
    EXPECT_EQ(cls->GetPixelShader(1, 3), nullptr);
    EXPECT_NE(ShaderId(cls->GetVertexShaderDrops(0)), ShaderId(cls->GetVertexShaderDrops(1)));
    EXPECT_NE(ShaderId(cls->GetVertexShader(1, 1, 0, 0)), ShaderId(cls->GetVertexShader(0, 1, 0, 0)));
}

} // namespace
