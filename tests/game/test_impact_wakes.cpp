// A torpedo's wake decals (one every 64 units at most, while it turns or
// runs fast enough; their place, size and time at no speed and at full
// speed) and the shell rings (claimed by the first two shell kinds, the
// 65th casing of a ring on its first part, a part's model and body given
// on its first use only).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ZeveDed/Entities/Impacts/ShellRing.h"
#include "ZeveDed/Entities/Impacts/WakeEmitter.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Shell/RunTimeTables.h"
#include "datalib/generated/TemplateLists.h"
#include "impact_effects_bench.h"
#include "interactive_bench.h"
#include "models/qlr_meshobject.h"
#include "support/part_fixture.h"

using namespace interactive_test;

namespace {

// Wave 1: MinSpeed 5, MaxSpeed 50, Power 0.5; wave 2 has no top speed.
// Decal 514: sizes 2 and 4 metres (64 and 128 units), 10 s. Shell kinds
// are Component rows 9401 to 9403.
class WakeTest : public InteractiveTest {
protected:
    void SetUp() override
    {
        InteractiveTest::SetUp();
        if (HasFatalFailure())
            return;
        Store({{"NavalVehicleWave",
                {{1, {{"MinSpeed", 5.0f}, {"MaxSpeed", 50.0f}, {"Power", 0.5f}}}, {2, {{"MaxSpeed", 0.0f}}}}},
               {"Decal", {{514, {{"MinSize", 2.0f}, {"MaxSize", 4.0f}, {"Time", 10.0f}, {"IsWaterDecal", 1.0f}}}}},
               {"Component", {{9401, {}}, {9402, {}}, {9403, {}}}}});
        tables = std::make_unique<RunTimeTables>();
        SetRunTimeTables(tables.get());
        tables->LoadGameConstants();
        water = new impact_bench::RecordingWater();
        world->SetWaterSurfaceRenderer(water);
        world->SetPhysics(&physics);
        world->SetCurrent();
    }
    void TearDown() override
    {
        impacts.reset();
        game.deferred.FlushAllCalls();
        game.preloadedModel = nullptr;
        SetRunTimeTables(nullptr);
        tables.reset();
        if (world) {
            world->SetWaterSurfaceRenderer(nullptr);
            world->SetPhysics(nullptr);
        }
        InteractiveTest::TearDown();
    }
    const CNavalVehicleWaveTemplate* Wave(int id) const { return store->GetNavalVehicleWaveList()->Get(id); }
    // A torpedo at the point heading along x (its first axis).
    static qlr::Matrix43 At(float x, float y, float z)
    {
        qlr::Matrix43 m(true);
        m.m[3] = qlr::Vector3(x, y, z);
        return m;
    }
    class NamedMesh : public qlr::MeshObject {
    public:
        explicit NamedMesh(const char* name) { SetName(name); }
    };

    std::unique_ptr<RunTimeTables> tables;
    impact_bench::RecordingWater* water = nullptr;
    part_test::RecordingPhysics physics;
    std::unique_ptr<ImpactManager> impacts;
    NamedMesh shell{"models/shell.xob"};
};

TEST_F(WakeTest, OneDecalEverySixtyFourUnitsWhileTurningOrFast)
{
    game::WakeEmitter wake(Wave(1));
    struct Step {
        qlr::Vector3 at;
        float turn;
        float speed;
        bool laid;
    };
    const Step steps[] = {
        // From the start (the last position is the origin).
        {qlr::Vector3(60.0f, 0.0f, 0.0f), 0.0f, 10.0f, false},
        {qlr::Vector3(65.0f, 0.0f, 0.0f), 0.0f, 10.0f, true},
        {qlr::Vector3(125.0f, 0.0f, 0.0f), 0.0f, 10.0f, false},
        // Only the horizontal distance counts.
        {qlr::Vector3(65.0f, 0.0f, 900.0f), 0.0f, 10.0f, false},
        {qlr::Vector3(65.0f, 65.0f, 0.0f), 0.0f, 10.0f, true},
        // Far enough, but neither turning beyond Power nor faster than
        // MinSpeed (the thresholds themselves are not enough).
        {qlr::Vector3(1000.0f, 0.0f, 0.0f), 0.5f, 5.0f, false},
        {qlr::Vector3(1000.0f, 0.0f, 0.0f), -0.6f, 0.0f, true},
        {qlr::Vector3(2000.0f, 0.0f, 0.0f), 0.0f, -6.0f, true},
    };
    for (const Step& s : steps) {
        const std::size_t before = water->decals.size();
        EXPECT_EQ(wake.Update(At(s.at.x, s.at.y, s.at.z), s.turn, s.speed), s.laid) << s.at.x << "," << s.at.y;
        EXPECT_EQ(water->decals.size(), before + (s.laid ? 1 : 0));
    }
    EXPECT_EQ(wake.GetLastPosition(), qlr::Vector3(2000.0f, 0.0f, 0.0f));
}

TEST_F(WakeTest, TheDecalAtNoSpeedAndAtFullSpeed)
{
    struct Case {
        const char* what;
        int wave;
        float turn;
        float speed;
        float along;   // of the centre from the torpedo, on its first axis
        float k;       // the share of sizes and time
    };
    const Case cases[] = {
        {"no speed, turning", 1, 1.0f, 0.0f, -64.0f, 0.2f},
        {"full speed", 1, 0.0f, 50.0f, 96.0f, 1.0f},
        {"beyond full speed", 1, 0.0f, 80.0f, 96.0f, 1.0f},
        {"half speed", 1, 0.0f, 25.0f, 16.0f, 0.6f},
        // Turning the other way lays it on the other side.
        {"full speed, turning back", 1, -1.0f, 50.0f, -96.0f, 1.0f},
        // A wave without a top speed lays the smallest wake, not NaN.
        {"no top speed", 2, 0.0f, 10.0f, -64.0f, 0.2f},
    };
    for (const Case& c : cases) {
        water->decals.clear();
        water->lifetimes.clear();
        game::WakeEmitter wake(Wave(c.wave));
        ASSERT_TRUE(wake.Update(At(1000.0f, 2000.0f, 3.0f), c.turn, c.speed)) << c.what;
        ASSERT_EQ(water->decals.size(), 1u);
        const qlr::WaterDecalDesc& d = water->decals[0];
        EXPECT_NEAR(d.position.x, 1000.0f + c.along, 1e-3f) << c.what;
        EXPECT_FLOAT_EQ(d.position.y, 2000.0f) << c.what;
        EXPECT_FLOAT_EQ(d.position.z, 7.5f) << c.what << ": never below 7.5";
        EXPECT_EQ(d.currentPosition, d.position);
        EXPECT_NEAR(d.size, c.k * 1.8f * 64.0f, 1e-3f) << c.what;
        EXPECT_NEAR(d.sizeGrowth, c.k * (2.25f * 128.0f - 1.8f * 64.0f), 1e-3f) << c.what;
        EXPECT_NEAR(water->lifetimes[0], c.k * 10.0f, 1e-4f) << c.what;
        // Turned and drifting along the side axis.
        const float side = c.turn < 0.0f ? -1.0f : 1.0f;
        EXPECT_FLOAT_EQ(d.velocity.x, -0.15f * side) << c.what;
        EXPECT_FLOAT_EQ(d.velocity.y, 0.0f);
        EXPECT_TRUE(d.direction.x == 0.0f && d.direction.y == side) << c.what;
        EXPECT_FLOAT_EQ(d.angle, std::atan2(side, 0.0f)) << c.what;
        EXPECT_TRUE(d.animation.x == 0.0f && d.animation.y == -0.1f);
    }
    // Above 7.5 the torpedo's own height is kept.
    game::WakeEmitter high(Wave(1));
    ASSERT_TRUE(high.Update(At(0.0f, 100.0f, 20.0f), 0.0f, 10.0f));
    EXPECT_FLOAT_EQ(water->decals.back().position.z, 20.0f);
}

TEST_F(WakeTest, WithoutItsDecalAWakeLaysNothing)
{
    SetRunTimeTables(nullptr);
    game::WakeEmitter none(Wave(1));
    SetRunTimeTables(tables.get());
    EXPECT_FALSE(none.Update(At(500.0f, 0.0f, 0.0f), 1.0f, 20.0f));
    game::WakeEmitter noWave(nullptr);
    EXPECT_FALSE(noWave.Update(At(500.0f, 0.0f, 0.0f), 1.0f, 20.0f));
    EXPECT_TRUE(water->decals.empty());
}

TEST_F(WakeTest, ShellRingsServeTwoKindsAndReuseTheirParts)
{
    impacts = std::make_unique<ImpactManager>(MakeImpactEntity);
    impacts->CreateWorldPools();
    ComponentPool* first = impacts->FindShellRing(9401);
    ComponentPool* second = impacts->FindShellRing(9402);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->m_key, 9401);
    EXPECT_EQ(second->m_key, 9402);
    EXPECT_EQ(impacts->FindShellRing(9403), nullptr) << "a third kind gets no ring and no casings";
    EXPECT_EQ(impacts->FindShellRing(9401)->m_key, 9401);
    ASSERT_EQ(first->m_entities.Count(), 64u);

    game.preloadedModel = &shell;
    game.modelRequests.clear();
    game::ShellRing ring(*first);
    const qlr::Vector3 eject(0.0f, 1.0f, 0.0f);
    const qlr::Vector3 holder(1.0f, 2.0f, 3.0f);
    for (int i = 0; i < 64; ++i)
        ring.Place(At(float(i), 0.0f, 0.0f), eject, i == 0 ? holder : qlr::Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(first->m_cursor, 0) << "the cursor returns to 0 at 64";
    // Each part got the shell's model and its body on its first use.
    EXPECT_EQ(game.modelRequests.size(), 64u);
    EXPECT_EQ(game.modelRequests[0], (std::pair<int, bool>{9401, false}));
    qlr::Entity* part0 = first->m_entities[0];
    ASSERT_NE(part0->GetPhysics(), nullptr);
    EXPECT_TRUE(part0->IsFlagSet(qlr::TFL_VISIBLE) && part0->IsFlagSet(qlr::TFL_ACTIVE));
    EXPECT_EQ(part0->GetPhysics()->GetVelocity(), holder) << "the holder's velocity";

    // The 65th casing reuses the first part: placed anew, no second model
    // nor body, and a holder at rest leaves its velocity.
    ring.Place(At(650.0f, 0.0f, 0.0f), eject, qlr::Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(first->m_cursor, 1);
    EXPECT_EQ(part0->GetOrigin(), qlr::Vector3(650.0f, 0.0f, 0.0f));
    EXPECT_EQ(first->m_entities[1]->GetOrigin(), qlr::Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(game.modelRequests.size(), 64u);
    EXPECT_EQ(part0->GetPhysics()->GetVelocity(), holder);
    // The other ring's parts were not touched.
    EXPECT_EQ(second->m_cursor, 0);
    EXPECT_FALSE(second->m_entities[0]->IsFlagSet(qlr::TFL_ACTIVE));

    // A ring without parts launches nothing.
    ComponentPool empty;
    game::ShellRing(empty).Place(At(1.0f, 0.0f, 0.0f), eject, holder);
    EXPECT_EQ(empty.m_cursor, 0);
}

} // namespace
