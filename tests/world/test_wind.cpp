// Wind: the global wind, the per-frame table of active emitters, the
// emitter masks and the local wind at one point and at four points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "plain_world.h"

namespace {

using namespace qlr;

class WindWorld : public PlainWorld {
public:
    using BaseWorld::PrepareActiveWindEmitters;
    void MarkWindEmitter(uint slot, const WindEmitterDesc& desc) override { marked.push_back({slot, desc.radius}); }
    std::vector<std::pair<uint, float>> marked;
};

class Emitter : public WindEmitter {
public:
    explicit Emitter(const WindEmitterDesc& d, bool blowing = true) : desc(d), blows(blowing) {}
    bool GetEmitterDesc(WindEmitterDesc* out) override
    {
        *out = desc;
        return blows;
    }
    WindEmitterDesc desc;
    bool blows;
};

WindEmitterDesc Desc(int type, Vector3 position, float radius, float strength, uint flags = 0,
                     Vector3 direction = Vector3(0, 0, 1), float cone = 0.0f)
{
    WindEmitterDesc d;
    d.type = type;
    d.position = position;
    d.radius = radius;
    d.strength = strength;
    d.strength3D = strength * 2.0f;
    d.flags = flags;
    d.direction = direction;
    d.coneAngle = cone;
    return d;
}

TEST(Wind, GlobalWindAloneIsTheRotatedGlobalDirection)
{
    WindWorld world;
    EXPECT_EQ(world.GetWindPower(), 10.0f);
    EXPECT_EQ(world.GetWindDir(), Vector3(1, 0, 0));
    world.SetWindPower(4.0f, 7.0f, 0.5f);
    EXPECT_EQ(world.GetWindSecondary(), 7.0f);
    WindInfo info;
    world.WindPrepare(info, 1.0f);
    EXPECT_EQ(info.power, 4.0f);
    EXPECT_EQ(info.amplitude, 1.0f);
    EXPECT_FLOAT_EQ(info.cos, std::cos(0.5f));

    // Time 0 and no phase: the normalised global direction itself.
    Vector3 out;
    EXPECT_FLOAT_EQ(world.GetLocalWindDir(0xFFFFFFFFu, Vector3(3, 4, 5), info, 1.0f, out, WIND_NOPHASE), 4.0f);
    EXPECT_NEAR(out.x, std::cos(0.5f), 1e-3f);
    EXPECT_NEAR(out.y, std::sin(0.5f), 1e-3f);
    EXPECT_EQ(out.z, 0.0f);

    // A quarter turn of oscillation with amplitude 1 turns it by 90
    // degrees clockwise.
    info.time = 0.25f;
    world.GetLocalWindDir(0, Vector3(0, 0, 0), info, 1.0f, out, WIND_NOPHASE);
    EXPECT_NEAR(out.x, std::sin(0.5f), 1e-3f);
    EXPECT_NEAR(out.y, -std::cos(0.5f), 1e-3f);

    // 3D: exact normalisation, strength the global power.
    EXPECT_FLOAT_EQ(world.GetLocalWindDir(0, Vector3(0, 0, 0), info, 1.0f, out, WIND_3D), 4.0f);
    EXPECT_FLOAT_EQ(out.x, std::cos(0.5f));
    EXPECT_FLOAT_EQ(out.z, 0.0f);
}

TEST(Wind, ActiveTableTakesBlowingEmittersUpToThirtyTwo)
{
    WindWorld world;
    std::vector<std::unique_ptr<Emitter>> emitters;
    for (int i = 0; i < 40; ++i) {
        // Every fourth answers it does not blow; every fifth is too small.
        const float radius = i % 5 == 4 ? 1.0f : 10.0f + i;
        emitters.push_back(std::make_unique<Emitter>(Desc(WIND_RADIAL, Vector3(0, 0, 0), radius, 1), i % 4 != 3));
        world.AddWindEmitter(emitters.back().get());
    }
    world.AddWindEmitter(emitters[0].get());
    EXPECT_EQ(world.GetNumWindEmitters(), 40u);
    const uint before = world.GetWindCount();
    world.PrepareActiveWindEmitters();
    EXPECT_EQ(world.GetWindCount(), before + 1);
    // 40 - 10 not blowing - 8 too small (two overlap) = 24 blow: all in.
    EXPECT_EQ(world.GetNumActiveWindEmitters(), 24u);

    for (int i = 40; i < 60; ++i) {
        emitters.push_back(std::make_unique<Emitter>(Desc(WIND_RADIAL, Vector3(0, 0, 0), 100.0f + i, 1)));
        world.AddWindEmitter(emitters.back().get());
    }
    world.marked.clear();
    world.PrepareActiveWindEmitters();
    ASSERT_EQ(world.GetNumActiveWindEmitters(), 32u);
    ASSERT_EQ(world.marked.size(), 32u);
    EXPECT_EQ(world.GetWindEmitter(32), nullptr);
    // In address order, each marked with its slot.
    std::vector<Emitter*> blowing;
    std::vector<Emitter*> sorted;
    for (auto& e : emitters)
        sorted.push_back(e.get());
    std::sort(sorted.begin(), sorted.end());
    for (Emitter* e : sorted)
        if (e->blows && e->desc.radius > 1.0f)
            blowing.push_back(e);
    for (uint i = 0; i < 32; ++i) {
        EXPECT_EQ(world.marked[i].first, i);
        EXPECT_EQ(world.marked[i].second, blowing[i]->desc.radius);
        EXPECT_EQ(world.GetWindEmitter(i)->radiusSq, blowing[i]->desc.radius * blowing[i]->desc.radius);
    }
    // The 33rd blowing one is absent this frame.
    const float absent = blowing[32]->desc.radius * blowing[32]->desc.radius;
    for (uint i = 0; i < 32; ++i)
        EXPECT_NE(world.GetWindEmitter(i)->radiusSq, absent);

    world.RemoveWindEmitter(blowing[0]);
    world.RemoveWindEmitter(blowing[0]);
    EXPECT_EQ(world.GetNumWindEmitters(), 59u);
}

TEST(Wind, PointMaskIsStrictAndBoxMaskInclusive)
{
    WindWorld world;
    Emitter e(Desc(WIND_RADIAL, Vector3(0, 0, 0), 4.0f, 1));
    world.AddWindEmitter(&e);
    EXPECT_EQ(world.GetActiveWindEmitters(AAB(-1, -1, -1, 1, 1, 1)), 0u);
    world.PrepareActiveWindEmitters();
    EXPECT_EQ(world.GetActiveWindEmitters(Vector3(4, 0, 0)), 0u);
    EXPECT_EQ(world.GetActiveWindEmitters(Vector3(3.9f, 0, 0)), 1u);
    EXPECT_EQ(world.GetActiveWindEmitters(AAB(4, -1, -1, 5, 1, 1)), 1u);
    EXPECT_EQ(world.GetActiveWindEmitters(AAB(4.01f, -1, -1, 5, 1, 1)), 0u);
    EXPECT_EQ(world.GetActiveWindEmitters(AAB(-1, -1, -1, 1, 1, 1)), 1u);
}

struct WindSetup {
    WindWorld world;
    std::vector<std::unique_ptr<Emitter>> emitters;
    WindInfo info;
    void Add(const WindEmitterDesc& d)
    {
        emitters.push_back(std::make_unique<Emitter>(d));
        world.AddWindEmitter(emitters.back().get());
    }
    void Prepare(float power = 0.0f)
    {
        world.SetWindPower(power, 2.0f, 0.0f);
        world.PrepareActiveWindEmitters();
        world.WindPrepare(info, 1.0f);
    }
};

TEST(Wind, RadialEmitterFallsOffToNothingAtItsRadius)
{
    WindSetup w;
    w.Add(Desc(WIND_RADIAL, Vector3(0, 0, 0), 4.0f, 8.0f));
    w.Prepare();
    Vector3 out;
    // Linear fall-off: half way is half strength; cubed: an eighth (within
    // the reciprocal estimate's precision).
    EXPECT_NEAR(w.world.GetLocalWindDir(1, Vector3(2, 0, 0), w.info, 0.0f, out, WIND_NOPHASE | WIND_LINEAR), 4.0f,
                1e-2f);
    EXPECT_NEAR(out.x, 1.0f, 1e-3f);
    EXPECT_NEAR(w.world.GetLocalWindDir(1, Vector3(0, 2, 0), w.info, 0.0f, out, WIND_NOPHASE), 1.0f, 1e-2f);
    EXPECT_NEAR(out.y, 1.0f, 1e-3f);
    // At the radius: nothing from it; beyond: not reached.
    EXPECT_EQ(w.world.GetLocalWindDir(1, Vector3(4, 0, 0), w.info, 0.0f, out, WIND_NOPHASE), 0.0f);
    EXPECT_EQ(w.world.GetLocalWindDir(1, Vector3(5, 0, 0), w.info, 0.0f, out, WIND_NOPHASE), 0.0f);
    // Not selected by the mask.
    EXPECT_EQ(w.world.GetLocalWindDir(2, Vector3(2, 0, 0), w.info, 0.0f, out, WIND_NOPHASE), 0.0f);
}

TEST(Wind, EmitterAtThePointGivesNothingAndStaysFinite)
{
    WindSetup w;
    w.Add(Desc(WIND_RADIAL, Vector3(1, 1, 1), 4.0f, 8.0f));
    w.Add(Desc(WIND_CONE, Vector3(1, 1, 1), 4.0f, 8.0f, 0, Vector3(1, 0, 0), 1.0f));
    w.Prepare(3.0f);
    for (uint flags : {0u, uint(WIND_3D), uint(WIND_3D | WIND_VERTICAL), uint(WIND_NOPHASE)}) {
        Vector3 out;
        const float s = w.world.GetLocalWindDir(3, Vector3(1, 1, 1), w.info, 0.0f, out, flags);
        EXPECT_FLOAT_EQ(s, 3.0f) << flags;
        EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z)) << flags;
        SimdMatrix34 points = {{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}};
        SimdMatrix34 dirs;
        const SimdVector v = w.world.GetLocalWindDirVec(3, points, w.info, 0.0f, dirs, flags);
        for (int lane = 0; lane < 4; ++lane) {
            EXPECT_NEAR(v.v[lane], 3.0f, 1e-5f) << flags;
            EXPECT_TRUE(std::isfinite(dirs.m[0][lane]) && std::isfinite(dirs.m[1][lane])) << flags;
        }
    }
}

TEST(Wind, VerticalComponentOnlyWithFlagTwo)
{
    WindSetup w;
    w.Add(Desc(WIND_RADIAL, Vector3(0, 0, -2), 10.0f, 8.0f, WIND_LINEAR));
    w.Prepare();
    Vector3 out;
    const Vector3 p(0, 1, 0);
    w.world.GetLocalWindDir(1, p, w.info, 0.0f, out, WIND_3D);
    EXPECT_EQ(out.z, 0.0f);
    EXPECT_NEAR(out.y, 1.0f, 1e-5f);
    // The caller's flag 2 keeps it: pointing up and out.
    const float s = w.world.GetLocalWindDir(1, p, w.info, 0.0f, out, WIND_3D | WIND_VERTICAL);
    EXPECT_GT(out.z, 0.8f);
    EXPECT_NEAR(out.Length(), 1.0f, 1e-5f);
    // Strength for flag 8 (16) with linear fall-off at distance sqrt(5).
    EXPECT_NEAR(s, 16.0f * (1.0f - std::sqrt(5.0f) / 10.0f), 1e-2f);
}

TEST(Wind, ConeAndDirectionalEmitters)
{
    WindSetup w;
    // A cone of 90 degrees along +x, and a directional push along +y.
    w.Add(Desc(WIND_CONE, Vector3(0, 0, 0), 10.0f, 10.0f, WIND_LINEAR, Vector3(1, 0, 0), 1.5707964f));
    w.Add(Desc(WIND_DIRECTIONAL, Vector3(100, 0, 0), 10.0f, 5.0f, WIND_LINEAR, Vector3(0, 1, 0)));
    w.Prepare();
    const uint first = w.world.GetWindEmitter(0)->type == WIND_CONE ? 1u : 2u;
    const uint second = first ^ 3u;
    Vector3 out;
    // On the axis the cone factor is 1; outside the cone 0.
    EXPECT_NEAR(w.world.GetLocalWindDir(first, Vector3(5, 0, 0), w.info, 0.0f, out, WIND_3D), 10.0f, 1e-2f);
    EXPECT_EQ(w.world.GetLocalWindDir(first, Vector3(-5, 0, 0), w.info, 0.0f, out, WIND_3D), 0.0f);
    EXPECT_EQ(w.world.GetLocalWindDir(first, Vector3(0, 5, 0), w.info, 0.0f, out, WIND_3D), 0.0f);
    // The directional push blows along its direction wherever it reaches.
    EXPECT_NEAR(w.world.GetLocalWindDir(second, Vector3(100, 5, 0), w.info, 0.0f, out, WIND_3D), 5.0f, 1e-4f);
    EXPECT_NEAR(out.y, 1.0f, 1e-5f);
}

class WindVecTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Vector3 dirs[] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0.6f, 0.8f, 0)};
        for (int i = 0; i < 8; ++i) {
            const int type = 1 + i % 3;
            w.Add(Desc(type, Vector3(float(i * 3 - 10), float(i % 4) * 2 - 3, float(i % 2)), 12.0f + i, 3.0f + i,
                       i % 2 ? WIND_LINEAR : (i % 3 ? WIND_VERTICAL : 0u), dirs[i % 3], 1.2f));
        }
        w.Prepare(2.0f);
        w.info.time = 12.37f;
    }
    // Four points per block; the scalar and the lane results side by side.
    void Compare(uint flags, float amplitude, bool expectEqual)
    {
        w.info.amplitude = amplitude;
        int differing = 0;
        for (int block = 0; block < 16; ++block) {
            SimdMatrix34 points;
            Vector3 p[4];
            for (int lane = 0; lane < 4; ++lane) {
                p[lane] = Vector3(float(block) * 1.3f - 12.0f + lane, float(lane) * 2.1f - 4.0f, float(block % 3) - 1);
                points.m[0][lane] = p[lane].x;
                points.m[1][lane] = p[lane].y;
                points.m[2][lane] = p[lane].z;
            }
            SimdMatrix34 dirs;
            const uint mask = w.world.GetActiveWindEmitters(AAB(-40, -40, -40, 40, 40, 40));
            const SimdVector s = w.world.GetLocalWindDirVec(mask, points, w.info, 0.37f, dirs, flags);
            for (int lane = 0; lane < 4; ++lane) {
                Vector3 out;
                const float one = w.world.GetLocalWindDir(mask, p[lane], w.info, 0.37f, out, flags);
                EXPECT_NEAR(s.v[lane], one, 1e-3f * (1.0f + std::fabs(one)));
                const float dx = dirs.m[0][lane] - out.x, dy = dirs.m[1][lane] - out.y,
                            dz = dirs.m[2][lane] - out.z;
                const bool same = std::fabs(dx) < 5e-3f && std::fabs(dy) < 5e-3f && std::fabs(dz) < 5e-3f;
                if (expectEqual) {
                    EXPECT_TRUE(same) << "block " << block << " lane " << lane << ": " << dirs.m[0][lane] << ","
                                      << dirs.m[1][lane] << " vs " << out.x << "," << out.y;
                }
                differing += !same;
            }
        }
        if (!expectEqual) {
            EXPECT_GT(differing, 0);
        }
    }
    WindSetup w;
};

TEST_F(WindVecTest, FourLanesAgreeWithOnePointAtAmplitudeOneAndIn3D)
{
    Compare(0, 1.0f, true);
    Compare(WIND_NOPHASE, 1.0f, true);
    Compare(WIND_3D, 0.3f, true);
    Compare(WIND_3D | WIND_VERTICAL, 1.0f, true);
}

TEST_F(WindVecTest, FourLanesPutTheAmplitudeOnTheCosineTerm)
{
    Compare(0, 0.5f, false);
    // The lane form: x = n.y sin t + n.x cos t amp, y = n.y cos t amp - n.x sin t.
    WindSetup g;
    g.Prepare(1.0f); // global wind only, along +x
    g.info.time = 0.125f;
    g.info.amplitude = 0.5f;
    SimdMatrix34 points = {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}};
    SimdMatrix34 dirs;
    g.world.GetLocalWindDirVec(0, points, g.info, 1.0f, dirs, WIND_NOPHASE);
    const float t = 0.125f * 6.2831855f;
    EXPECT_NEAR(dirs.m[0][0], std::cos(t) * 0.5f, 1e-3f);
    EXPECT_NEAR(dirs.m[1][0], -std::sin(t), 1e-3f);
    Vector3 out;
    g.world.GetLocalWindDir(0, Vector3(0, 0, 0), g.info, 1.0f, out, WIND_NOPHASE);
    EXPECT_NEAR(out.x, std::cos(t), 1e-3f);
    EXPECT_NEAR(out.y, -std::sin(t) * 0.5f, 1e-3f);
}

TEST_F(WindVecTest, AngleWrapKeepsLargeTimesAccurate)
{
    w.info.time = 1000.3f;
    Compare(0, 1.0f, true);
    w.info.time = -517.9f;
    Compare(0, 1.0f, true);
}

} // namespace
