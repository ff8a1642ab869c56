// The carrier's wake and sails: the strength its wave row makes of its
// speed, the four points' decals (their order, the random spread drawn side
// first, the minimum move of each point, the widening of a sliding point),
// the first frame that only records where the points are, and the sail
// effects that start above 0.15 and stop below 0.1; the engine factor the
// frame gives a cruising record's path follower.
#include <gtest/gtest.h>

#include <cmath>

#include "AILib/Pathfinding/GameRandom.h"
#include "ZeveDed/Entities/StandIns/StandInCarrierViewServices.h"
#include "carrier_bench.h"

namespace carrier_wake_test {
namespace {

using carrier_test::BenchCarrier;
using carrier_test::CarrierTest;

using game::Carrier;

// A carrier whose speed is the test's and whose wake decals are noted.
class WakeCarrier : public BenchCarrier {
public:
    float GetSpeed() override { return speed; }
    void LayWakeDecal(const qlr::WaterDecalDesc& desc, float intensity) override
    {
        decals.push_back({desc, intensity});
    }
    struct Decal {
        qlr::WaterDecalDesc desc;
        float intensity;
    };
    float speed = 0.0f;
    std::vector<Decal> decals;
};

void ExpectPair(const qlr::Vector2& v, float x, float y)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
}

qlr::Matrix43 At(float x, float y, float heading)
{
    return qlr::Matrix43(qlr::Matrix33::FromAngles(0.0f, 0.0f, heading, 1.0f), qlr::Vector3(x, y, 48.0f));
}

game::StandInCarrierViewServices& Views()
{
    return static_cast<game::StandInCarrierViewServices&>(game::CarrierViewServices::Get());
}

class CarrierWakeTest : public CarrierTest {
public:
    void SetUp() override
    {
        CarrierTest::SetUp();
        auto tables = CarrierTables();
        // The wave: no wake below 5, full from 20. Two sail points, one
        // without a particle row.
        tables["NavalVehicle"][80]["Wave"] = 81.0f;
        tables["NavalVehicleWave"] = {{81, {{"MinSpeed", 5.0f}, {"MaxSpeed", 20.0f}}}};
        tables["Particles"][65] = {};
        tables["EntityDust"] = {
            {1, {{"Entity", 617}, {"Particle", 65}, {"OX", 100.0f}, {"OY", 50.0f}, {"OZ", 300.0f}, {"AY", 90.0f}}},
            {2, {{"Entity", 617}, {"OX", -100.0f}}}};
        Store(tables);
        Views().Reset();
        carrier = MakeCarrier<WakeCarrier>();
        carrier->SetMatrix(At(0.0f, 0.0f, 0.0f));
    }
    void TearDown() override
    {
        carrier.reset();
        Views().Reset();
        CarrierTest::TearDown();
    }
    // The world positions of the four points at a matrix.
    static qlr::Vector3 PointAt(const qlr::Matrix43& m, unsigned k)
    {
        static const qlr::Vector3 local[4] = {qlr::Vector3(2080.0f, 0.0f, 0.0f), qlr::Vector3(-2624.0f, 0.0f, 0.0f),
                                              qlr::Vector3(-896.0f, 832.0f, 0.0f),
                                              qlr::Vector3(-896.0f, -832.0f, 0.0f)};
        return m.TransformPoint(local[k]);
    }
    std::unique_ptr<WakeCarrier> carrier;
};

TEST_F(CarrierWakeTest, TheStrengthIsTheSpeedsShareOfTheWavesTopSpeedFromItsLeastSpeedOn)
{
    const struct {
        float speed, strength;
    } cases[] = {{0.0f, 0.0f}, {4.9f, 0.0f}, {5.0f, 0.25f}, {10.0f, 0.5f}, {20.0f, 1.0f}, {35.0f, 1.0f}};
    for (const auto& c : cases) {
        carrier->speed = c.speed;
        EXPECT_FLOAT_EQ(carrier->GetWakeStrength(), c.strength) << c.speed;
    }
}

TEST_F(CarrierWakeTest, AWaveWithoutATopSpeedOrNoWaveRowMakesNoWake)
{
    for (const bool withRow : {true, false}) {
        SCOPED_TRACE(withRow ? "top speed 0" : "no wave row");
        auto tables = CarrierTables();
        if (withRow) {
            tables["NavalVehicle"][80]["Wave"] = 81.0f;
            tables["NavalVehicleWave"] = {{81, {{"MinSpeed", 0.0f}, {"MaxSpeed", 0.0f}}}};
        }
        carrier.reset();
        game.players[1]->carrier.reset();
        Store(tables);
        carrier = MakeCarrier<WakeCarrier>();
        carrier->speed = 10.0f;
        EXPECT_EQ(carrier->GetWakeStrength(), 0.0f);
    }
}

TEST_F(CarrierWakeTest, TheFirstUpdateOnlyRecordsWhereThePointsAre)
{
    for (const qlr::Vector3& point : carrier->GetWakePoints())
        EXPECT_EQ(point, qlr::Vector3(-1000000.0f, -1000000.0f, -1000000.0f));
    carrier->UpdateWake(1.0f);
    EXPECT_TRUE(carrier->decals.empty());
    for (unsigned k = 0; k < 4; ++k)
        EXPECT_EQ(carrier->GetWakePoints()[k], PointAt(At(0.0f, 0.0f, 0.0f), k)) << k;
}

// Under a fixed seed the decals of a run straight ahead come in point order,
// each shifted along its motion by 2 x 32 and spread by the draws of the
// game's generator, the side one first.
TEST_F(CarrierWakeTest, AStraightRunLaysOneDecalPerPointInOrderUnderAFixedSeed)
{
    carrier->UpdateWake(1.0f);
    const qlr::Matrix43 moved = At(400.0f, 0.0f, 0.0f);
    carrier->SetMatrix(moved);
    SeedRandom(1234);
    carrier->UpdateWake(1.0f);
    ASSERT_EQ(carrier->decals.size(), 4u);
    EXPECT_EQ(carrier->GetWakeDecalCount(), 4u);
    SeedRandom(1234);
    // Bow, stern, then the two quarters: length, width, intensity at
    // g = 0.6.
    const float sizes[4][3] = {{55.0f, 110.0f, 5.0f}, {70.0f, 100.0f, 10.0f}, {30.0f, 60.0f, 4.0f}, {30.0f, 60.0f, 4.0f}};
    for (unsigned k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const float side = RandomSigned(64.0f);
        const float along = RandomSigned(128.0f);
        const auto& decal = carrier->decals[k];
        const qlr::Vector3 p = PointAt(moved, k);
        EXPECT_NEAR(decal.desc.position.x, p.x + along * 0.5f + 64.0f, 1e-3f);
        EXPECT_NEAR(decal.desc.position.y, p.y + side * 0.5f, 1e-3f);
        EXPECT_FLOAT_EQ(decal.desc.position.z, 7.5f);
        EXPECT_NEAR(decal.desc.size, 0.6f * sizes[k][0] * 32.0f, 1e-3f);
        EXPECT_NEAR(decal.desc.size + decal.desc.sizeGrowth, 0.6f * sizes[k][1] * 32.0f, 1e-2f);
        EXPECT_NEAR(decal.intensity, 0.6f * sizes[k][2], 1e-5f);
        ExpectPair(decal.desc.velocity, -50.0f, 0.0f);
        ExpectPair(decal.desc.direction, 0.0f, 1.0f);
        ExpectPair(decal.desc.animation, 0.0f, 0.4f);
        EXPECT_EQ(carrier->GetWakePoints()[k], p);
    }
}

TEST_F(CarrierWakeTest, APointThatMovedLessThanItsMinimumKeepsItsPositionAndLaysNothing)
{
    carrier->UpdateWake(1.0f);
    const auto before = carrier->GetWakePoints();
    // 200: past the quarters' 5 x 32, short of the bow's and stern's 10 x 32.
    carrier->SetMatrix(At(200.0f, 0.0f, 0.0f));
    carrier->UpdateWake(1.0f);
    ASSERT_EQ(carrier->decals.size(), 2u);
    EXPECT_GT(carrier->decals[0].desc.position.y, 0.0f) << "the +y quarter first";
    EXPECT_LT(carrier->decals[1].desc.position.y, 0.0f);
    EXPECT_EQ(carrier->GetWakePoints()[0], before[0]);
    EXPECT_EQ(carrier->GetWakePoints()[1], before[1]);
    EXPECT_EQ(carrier->GetWakePoints()[2], PointAt(At(200.0f, 0.0f, 0.0f), 2));
    // Another 200: the bow and stern have now gone 400 since their last
    // decal.
    carrier->decals.clear();
    carrier->SetMatrix(At(400.0f, 0.0f, 0.0f));
    carrier->UpdateWake(1.0f);
    EXPECT_EQ(carrier->decals.size(), 4u);
}

// A point that slides sideways or backwards lays a wider decal, set back
// along the bow's axis; one moving straight ahead is neither.
TEST_F(CarrierWakeTest, ASlidingPointsDecalIsWiderAndSetBack)
{
    const struct {
        const char* what;
        float dx, dy;
        float straightness;
    } cases[] = {{"ahead", 400.0f, 0.0f, 1.0f},
                 {"sideways", 0.0f, 400.0f, 0.0f},
                 {"astern", -400.0f, 0.0f, 0.0f},
                 {"half a turn off", 400.0f, 400.0f, std::sqrt(0.5f)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // From the start, where the points are recorded (again).
        carrier->SetMatrix(At(0.0f, 0.0f, 0.0f));
        carrier->UpdateWake(0.5f);
        carrier->decals.clear();
        const qlr::Matrix43 moved = At(c.dx, c.dy, 0.0f);
        carrier->SetMatrix(moved);
        carrier->UpdateWake(0.5f);
        ASSERT_EQ(carrier->decals.size(), 4u);
        // The bow's decal at h = 0.25: g = 0.4, widened by (1 - c) x 0.5,
        // set back by (1 - c) x 20 x 32, pushed 32 along the motion.
        const auto& bow = carrier->decals[0];
        const float widening = (1.0f - c.straightness) * 0.5f + 1.0f;
        EXPECT_NEAR(bow.desc.size, 0.4f * widening * 55.0f * 32.0f, 1e-2f);
        EXPECT_NEAR(bow.intensity, 0.4f * 5.0f, 1e-5f);
        const float length = std::sqrt(c.dx * c.dx + c.dy * c.dy);
        const qlr::Vector3 p = PointAt(moved, 0);
        const float cx = p.x + c.dx / length * 32.0f - (1.0f - c.straightness) * 640.0f;
        const float cy = p.y + c.dy / length * 32.0f;
        // The spread at h = 0.25 is at most 32 along x and 16 along y.
        EXPECT_LE(std::fabs(bow.desc.position.x - cx), 32.0f + 1e-3f);
        EXPECT_LE(std::fabs(bow.desc.position.y - cy), 16.0f + 1e-3f);
    }
}

TEST_F(CarrierWakeTest, NoStrengthLaysNoDecalsButThePointsFollowTheCarrier)
{
    carrier->UpdateWake(0.0f);
    carrier->SetMatrix(At(400.0f, 0.0f, 0.0f));
    carrier->UpdateWake(0.0f);
    EXPECT_TRUE(carrier->decals.empty());
    EXPECT_EQ(carrier->GetWakePoints()[0], PointAt(At(400.0f, 0.0f, 0.0f), 0));
}

// The sails start above 0.15 and stop below 0.1; between the two they keep
// their state. A stop lets the effects fade and keeps the emitters.
TEST_F(CarrierWakeTest, TheSailsStartAbove015AndStopBelow01)
{
    const struct {
        float strength;
        bool on;
        std::size_t live;
    } steps[] = {{0.12f, false, 0}, {0.16f, true, 1}, {0.12f, true, 1}, {0.1f, true, 1},
                 {0.08f, false, 0}, {0.12f, false, 0}, {0.16f, true, 1}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.strength);
        carrier->UpdateWake(s.strength);
        EXPECT_EQ(carrier->AreSailEffectsOn(), s.on);
        EXPECT_EQ(Views().LiveParticles(), s.live);
    }
    // One point has no particle row: it runs nothing.
    EXPECT_EQ(Views().started, (std::vector<int>{65, 65}));
    EXPECT_EQ(Views().ended, (std::vector<std::string>{"65 fades"}));
    EXPECT_EQ(carrier->GetSailEmitters().size(), 2u);
}

TEST_F(CarrierWakeTest, RunningSailEffectsStandAtTheirPointsAndFollowTheCarrier)
{
    carrier->UpdateWake(1.0f);
    ASSERT_EQ(Views().particles.size(), 1u);
    const auto& effect = Views().particles.begin()->second;
    EXPECT_EQ(effect.owner, carrier->GetSerial());
    EXPECT_EQ(effect.at.m[3], qlr::Vector3(100.0f, 50.0f, 348.0f));
    // Turned 90 degrees by its angles.
    EXPECT_NEAR(effect.at.m[0].y, 1.0f, 1e-5f);
    carrier->SetMatrix(At(1000.0f, 0.0f, 90.0f));
    carrier->UpdateWake(1.0f);
    EXPECT_NEAR((effect.at.m[3] - qlr::Vector3(950.0f, 100.0f, 348.0f)).Length(), 0.0f, 1e-3f);
    EXPECT_NEAR(effect.at.m[0].x, -1.0f, 1e-5f) << "its angles turn with the carrier";
    EXPECT_GE(effect.moves, 1u);
}

TEST_F(CarrierWakeTest, DeactivationDeletesTheSailEffectsAndTheirEmitters)
{
    carrier->UpdateWake(1.0f);
    ASSERT_EQ(Views().LiveParticles(), 1u);
    carrier->Deactivate();
    EXPECT_EQ(Views().LiveParticles(), 0u);
    EXPECT_EQ(Views().ended, (std::vector<std::string>{"65 deleted"}));
    EXPECT_TRUE(carrier->GetSailEmitters().empty());
    EXPECT_FALSE(carrier->AreSailEffectsOn());
}

// The frame runs the wake only while the controlled player has a carrier
// record.
TEST_F(CarrierWakeTest, TheFrameRunsTheWakeOnlyWhileTheControlledPlayerHasACarrier)
{
    carrier->speed = 20.0f;
    game.controlled = game.players[0].get();
    carrier->UpdateFrame(0.1f);
    EXPECT_EQ(carrier->GetWakePoints()[0], qlr::Vector3(-1000000.0f, -1000000.0f, -1000000.0f));
    EXPECT_FALSE(carrier->AreSailEffectsOn());
    game.controlled = game.players[1].get();
    carrier->UpdateFrame(0.1f);
    EXPECT_EQ(carrier->GetWakePoints()[0], PointAt(carrier->IGetMatrix(), 0));
    EXPECT_TRUE(carrier->AreSailEffectsOn());
}

// While the record cruises, the frame hands its path follower the engines'
// power share: the larger of the minimal engine ratio and the engine zone's
// health. A follower that does not cruise, or a frame that runs no wake,
// keeps the factor it had.
TEST_F(CarrierWakeTest, TheCruisingFollowerSailsWithTheEnginesPowerShare)
{
    game::PathFollower* follower = Record()->EnsurePathFollower();
    ASSERT_NE(follower, nullptr);
    EXPECT_EQ(follower->GetEngineFactor(), 1.0f);
    constexpr float kKept = 0.77f;
    const struct {
        const char* what;
        bool cruising, withCarrier, zone;
        float health, ratio, factor;
    } cases[] = {
        {"not cruising", false, true, true, 0.2f, 0.0f, kKept},
        {"cruising, no engine zone", true, true, false, 0.0f, 0.3f, 1.0f},
        {"cruising, engine at 0.4", true, true, true, 0.4f, 0.0f, 0.4f},
        {"cruising, engine at 0.2, minimal ratio 0.5", true, true, true, 0.2f, 0.5f, 0.5f},
        {"cruising, engine at 0.9, minimal ratio 0.5", true, true, true, 0.9f, 0.5f, 0.9f},
        {"cruising, engine destroyed", true, true, true, 0.0f, 0.0f, 0.0f},
        {"cruising, the controlled player has no carrier", true, false, true, 0.4f, 0.0f, kKept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Carriers().repairSystems.clear();
        if (c.zone)
            Carriers().SetZone(carrier.get(), 1, c.health);
        carrier->SetMinimalEngineRatio(c.ratio);
        SetCruising(c.cruising);
        follower->SetEngineFactor(kKept);
        game.controlled = game.players[c.withCarrier ? 1 : 0].get();
        carrier->UpdateFrame(0.1f);
        EXPECT_FLOAT_EQ(follower->GetEngineFactor(), c.factor);
    }
}

} // namespace
} // namespace carrier_wake_test
