// The aircraft: the rate functions of the flight code, the engine sounds
// over their curves, the save record, the view target on control, and the
// translation and attitude laws.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "aircraft_bench.h"
#include "support/memory_save.h"

using namespace aircraft_test;
using game::Aircraft;

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

class AircraftLawTest : public AircraftTest {
protected:
    const CAirVehicleTemplate& Row() const
    {
        const CAirVehicleTemplate* row = store->GetAirVehicleList()->GetById(60);
        EXPECT_NE(row, nullptr);
        return *row;
    }
};

struct LimitCase {
    float a, v, vmax, expect;
};

TEST(AircraftRates, LimitThrustBySpeedFadesOnlyAlongTheMotion)
{
    const LimitCase cases[] = {
        {10.0f, 0.0f, 100.0f, 10.0f},    // at rest: whole
        {10.0f, 50.0f, 100.0f, 5.0f},    // half way to the top speed
        {10.0f, 100.0f, 100.0f, 0.0f},   // at the top speed, same sign
        {10.0f, 150.0f, 100.0f, 0.0f},   // above it
        {-10.0f, -150.0f, 100.0f, 0.0f}, // the same backwards
        {10.0f, -150.0f, 100.0f, 10.0f}, // against the motion: never reduced
        {-10.0f, 150.0f, 100.0f, -10.0f},
        {-10.0f, 0.0f, 100.0f, -10.0f},  // sign(0) is +1: against the thrust
        {-10.0f, -0.0f, 100.0f, -10.0f}, // -0 reads as negative: along it, at rest
        {10.0f, -0.0f, 100.0f, 10.0f},
        // No usable top speed: nothing along the motion, never NaN.
        {10.0f, 5.0f, 0.0f, 0.0f},
        {10.0f, -5.0f, 0.0f, 10.0f},
        {10.0f, 5.0f, -3.0f, 0.0f},
        {10.0f, 5.0f, Inf, 0.0f},
        {10.0f, 5.0f, NaN, 0.0f},
    };
    for (const LimitCase& c : cases)
        EXPECT_FLOAT_EQ(Aircraft::LimitThrustBySpeed(c.a, c.v, c.vmax), c.expect)
            << "a " << c.a << " v " << c.v << " vmax " << c.vmax;
}

TEST(AircraftRates, ApproachAndBlendNeverPassTheTarget)
{
    struct Case {
        float current, target, step, approach, blend;
    };
    // step: rate * dt for Approach (dt 1) and k for Blend.
    const Case cases[] = {
        {0.0f, 1.0f, 0.25f, 0.25f, 0.25f},
        {0.0f, 1.0f, 2.0f, 1.0f, 1.0f},
        {1.0f, -1.0f, 0.5f, 0.5f, 0.0f},
        {1.0f, -1.0f, 3.0f, -1.0f, -1.0f},
        {0.5f, 0.5f, 1.0f, 0.5f, 0.5f},
        {-0.0f, 0.0f, 1.0f, -0.0f, 0.0f},
        {0.2f, 0.6f, 0.0f, 0.2f, 0.2f},
        {0.2f, 0.6f, -1.0f, 0.2f, 0.2f}, // a negative rate or k moves nothing away
        {0.2f, 0.6f, NaN, 0.2f, 0.2f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Aircraft::Approach(c.current, c.target, 1.0f, c.step), c.approach)
            << c.current << " -> " << c.target;
        EXPECT_FLOAT_EQ(Aircraft::Blend(c.current, c.target, c.step), c.blend) << c.current << " -> " << c.target;
    }
    // Equal values answer the target itself: -0 blended to 0 is +0.
    EXPECT_FALSE(std::signbit(Aircraft::Blend(-0.0f, 0.0f, 0.5f)));
}

TEST(AircraftRates, HeadingsAndAngleDeltas)
{
    struct Heading {
        float x, y, expect;
    };
    const Heading headings[] = {
        {1.0f, 0.0f, 0.0f},     {0.0f, 1.0f, 90.0f},   {-1.0f, 0.0f, 180.0f}, {0.0f, -1.0f, 270.0f},
        {1.0f, -1.0f, 315.0f},  {0.0f, 0.0f, 0.0f},    {-0.0f, -0.0f, 0.0f},  {-1.0f, -0.0f, 180.0f},
        {1.0f, -0.0f, 0.0f},    {1.0f, -1e-30f, 0.0f},
    };
    for (const Heading& h : headings) {
        const float got = Aircraft::HeadingOf(h.x, h.y);
        EXPECT_NEAR(got, h.expect, 1e-4f) << h.x << ", " << h.y;
        EXPECT_TRUE(got >= 0.0f && got < 360.0f && !std::signbit(got)) << h.x << ", " << h.y << " -> " << got;
    }
    struct Delta {
        float a, b, expect;
    };
    const Delta deltas[] = {
        {10.0f, 350.0f, 20.0f}, {350.0f, 10.0f, -20.0f}, {190.0f, 10.0f, -180.0f}, {10.0f, 190.0f, -180.0f},
        {0.0f, 0.0f, 0.0f},     {-0.0f, 0.0f, 0.0f},     {725.0f, 0.0f, 5.0f},     {-725.0f, 0.0f, -5.0f},
        {1e9f, 0.0f, std::fmod(1e9f, 360.0f) - 360.0f * (std::fmod(1e9f, 360.0f) >= 180.0f)},
        {NaN, 0.0f, 0.0f},      {Inf, 10.0f, 0.0f},
    };
    for (const Delta& d : deltas) {
        const float got = Aircraft::AngleDelta(d.a, d.b);
        EXPECT_FLOAT_EQ(got, d.expect) << d.a << " - " << d.b;
        EXPECT_TRUE(got >= -180.0f && got < 180.0f) << d.a << " - " << d.b;
    }
    // The sign is the sign bit.
    EXPECT_EQ(Aircraft::Sign(-0.0f), -1.0f);
    EXPECT_EQ(Aircraft::Sign(0.0f), 1.0f);
}

TEST_F(AircraftTest, EngineSoundsFollowTheirCurves)
{
    const game::SoundCurve low{0.0f, 1.0f, 0.5f, 0.5f, 1.5f};
    const game::SoundCurve high{0.5f, 1.0f, 0.0f, 1.0f, 2.0f};
    struct Case {
        const char* what;
        bool curves;
        bool soundSet;
        bool wreck;
        bool failLow;
        float load;
        std::vector<std::string> started;
    };
    const Case cases[] = {
        {"sounds without curves (missing in the set)", false, true, false, false, 0.6f, {}},
        {"both in their curves", true, true, false, false, 0.6f, {"low", "high"}},
        {"only low in its curve", true, true, false, false, 0.3f, {"low"}},
        {"low fails: high waits", true, true, false, true, 0.6f, {"low"}},
        {"no load", true, true, false, false, 0.0f, {}},
        {"no sound set", true, false, false, false, 0.6f, {}},
        {"wreck", true, true, true, false, 0.6f, {}},
    };
    for (const Case& c : cases) {
        auto aircraft = MakeUnit<BenchAircraft>();
        if (c.curves)
            aircraft->SetCurves(low, high);
        aircraft->hasSoundSet = c.soundSet;
        aircraft->failLow = c.failLow;
        if (c.wreck)
            aircraft->m_traits |= game::InteractiveEntity::Wreck;
        aircraft->SetEngineLoad(c.load);
        aircraft->UpdateEngineSound();
        EXPECT_EQ(aircraft->started, c.started) << c.what;
    }

    // A new aircraft's curves are (0, 0, 0, 1, 1); with a set that has no
    // "low" or "high" the model leaves them so.
    auto plain = MakeUnit<BenchAircraft>();
    for (const game::SoundCurve* curve : {&plain->GetEngineCurveLow(), &plain->GetEngineCurveHigh()}) {
        EXPECT_EQ(curve->begin, 0.0f);
        EXPECT_EQ(curve->end, 0.0f);
        EXPECT_EQ(curve->topwidth, 0.0f);
        EXPECT_EQ(curve->freqmin, 1.0f);
        EXPECT_EQ(curve->freqmax, 1.0f);
    }

    // A failed low start is retried; the high one follows in the step whose
    // low start did not fail. A sound whose volume falls to 0 is stopped.
    auto retry = MakeUnit<BenchAircraft>();
    retry->SetCurves(low, high);
    retry->failLow = true;
    retry->SetEngineLoad(0.6f);
    retry->UpdateEngineSound();
    retry->failLow = false;
    retry->UpdateEngineSound();
    EXPECT_EQ(retry->started, (std::vector<std::string>{"low", "low", "high"}));
    retry->UpdateEngineSound();
    EXPECT_EQ(retry->started.size(), 3u) << "playing sounds are not started again";
    retry->SetEngineLoad(0.3f);
    retry->UpdateEngineSound();
    EXPECT_EQ(retry->GetEngineSoundHigh(), qlr::SOUND_NOT_PLAYING);
    EXPECT_NE(retry->GetEngineSoundLow(), qlr::SOUND_NOT_PLAYING);
    retry->StopSounds();
    EXPECT_EQ(retry->GetEngineSoundLow(), qlr::SOUND_NOT_PLAYING);
}

TEST_F(AircraftTest, RecordKeepsLoadAndFlightLevelFlagAndRefusesANaNLoad)
{
    auto aircraft = MakeUnit<BenchAircraft>();
    aircraft->SetEngineLoad(0.75f);
    aircraft->AutoAdjustFlightLevel(false);
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { aircraft->Serialize(out); }));
    auto back = MakeUnit<BenchAircraft>();
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
        back->Serialize(in);
        EXPECT_FALSE(in.HasReadError());
    }));
    EXPECT_EQ(back->GetEngineLoad(), 0.75f);
    EXPECT_FALSE(back->GetAutoAdjustFlightLevel());

    // A load that is not a number: the record is refused whole.
    MemorySave shortSave;
    ASSERT_TRUE(shortSave.Save([&](qlr::SerializeOutputAdapter& out) {
        aircraft->Vehicle::Serialize(out);
        out.WriteFloat(NaN);
        out.WriteBool(false);
    }));
    auto other = MakeUnit<BenchAircraft>();
    ASSERT_TRUE(shortSave.Load([&](qlr::SerializeInputAdapter& in) {
        other->Serialize(in);
        EXPECT_TRUE(in.HasReadError());
    }));
    EXPECT_EQ(other->GetEngineLoad(), 0.0f);
    EXPECT_TRUE(other->GetAutoAdjustFlightLevel());
}

TEST_F(AircraftTest, ControlSetsTheViewTargetByWreck)
{
    auto aircraft = MakeUnit<BenchAircraft>();
    aircraft->EnterControl();
    aircraft->m_traits |= game::InteractiveEntity::Wreck;
    static_cast<game::Unit&>(*aircraft).EnterControl();
    ASSERT_EQ(AirServices().viewTargets.size(), 2u);
    EXPECT_EQ(AirServices().viewTargets[0].second, 3);
    EXPECT_EQ(AirServices().viewTargets[1].second, 2);
    EXPECT_EQ(aircraft->GetNetKind(), 2);
}

TEST_F(AircraftLawTest, ThrustIsLimitedAndDoesNotClimbAboveTheBand)
{
    const CAirVehicleTemplate& row = Row();
    Aircraft::ThrustInput in;
    in.throttle = 1.0f;
    // Level: Speed * 32 * gain along the heading.
    in.frame = Aircraft::HeadingFrame(qlr::Vector3(90.0f, 0.0f, 30.0f));
    qlr::Vector3 f = Aircraft::Thrust(row, in);
    EXPECT_NEAR(f.x, 0.0f, 1e-2f);
    EXPECT_NEAR(f.y, 10.0f * 32.0f * 50.0f, 1e-1f);
    EXPECT_NEAR(f.z, 0.0f, 1e-3f) << "the heading frame has no roll";

    // At the forward speed limit nothing more pushes along.
    in.local = qlr::Vector3(row.ForwardSpeed * 32.0f, 0.0f, 0.0f);
    f = Aircraft::Thrust(row, in);
    EXPECT_NEAR(f.Length(), 0.0f, 1e-3f);
    // With the afterburner the limit grows by Forsage.
    in.afterburner = 1.0f;
    f = Aircraft::Thrust(row, in);
    EXPECT_GT(f.Length(), 0.0f);

    // Nose up (negative elevation): the thrust climbs, except at or above
    // the top of the band.
    in = Aircraft::ThrustInput();
    in.throttle = 1.0f;
    in.frame = Aircraft::HeadingFrame(qlr::Vector3(0.0f, -30.0f, 0.0f));
    in.height = 0.0f;
    EXPECT_GT(Aircraft::Thrust(row, in).z, 0.0f);
    in.height = row.MaxElevation * 32.0f;
    f = Aircraft::Thrust(row, in);
    EXPECT_EQ(f.z, 0.0f);
    EXPECT_GT(f.x, 0.0f);
    // Nose down keeps its descent there.
    in.frame = Aircraft::HeadingFrame(qlr::Vector3(0.0f, 30.0f, 0.0f));
    EXPECT_LT(Aircraft::Thrust(row, in).z, 0.0f);

    // Reverse throttle is weakened; a climbing nose adds to forward throttle.
    EXPECT_FLOAT_EQ(Aircraft::CompensatedThrottle(row, -1.0f, 0.0f), -0.5f);
    EXPECT_FLOAT_EQ(Aircraft::CompensatedThrottle(row, 1.0f, 0.5f), 0.75f);
}

TEST_F(AircraftLawTest, RowsWithoutSpeedLimitsAreWarnedOnceAndGiveNoThrustAlongTheMotion)
{
    auto tables = AirTables();
    tables["AirVehicle"][60]["ForwardSpeed"] = 0.0f;
    Store(tables);
    const unsigned before = Aircraft::GetRowWarnings();
    Aircraft::ThrustInput in;
    in.throttle = 1.0f;
    in.local = qlr::Vector3(5.0f, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i) {
        const qlr::Vector3 f = Aircraft::Thrust(Row(), in);
        EXPECT_TRUE(std::isfinite(f.x) && std::isfinite(f.y) && std::isfinite(f.z));
        EXPECT_EQ(f.x, 0.0f);
    }
    EXPECT_EQ(Aircraft::GetRowWarnings(), before + 1);
}

// The warning given once per row comes again for the row of each new
// store: stores made in turn take up the memory of the ones before, and
// their rows that of earlier rows.
TEST_F(AircraftLawTest, TheRowOfANewStoreIsWarnedAboutAgain)
{
    auto tables = AirTables();
    tables["AirVehicle"][60]["ForwardSpeed"] = 0.0f;
    Aircraft::ThrustInput in;
    in.throttle = 1.0f;
    in.local = qlr::Vector3(5.0f, 0.0f, 0.0f);
    for (int round = 0; round < 4; ++round) {
        Store(tables);
        const unsigned before = Aircraft::GetRowWarnings();
        Aircraft::Thrust(Row(), in);
        Aircraft::Thrust(Row(), in);
        EXPECT_EQ(Aircraft::GetRowWarnings(), before + 1) << round;
    }
}

TEST(AircraftAttitude, TorquesLevelTheRollYawAboutTheWorldAndDampTheSpin)
{
    const qlr::Matrix43 level(true);
    const qlr::Vector3 still(0.0f, 0.0f, 0.0f);
    // Roll levelling: -r * 400 about the body's x.
    qlr::Vector3 t = Aircraft::AttitudeTorque(0.0f, level, still, qlr::Vector3(0.0f, 0.0f, 10.0f), 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(t.x, -4000.0f);
    EXPECT_FLOAT_EQ(t.z, 0.0f);

    // Yaw: banked into the turn (x) and turned about the world's z, even
    // when the body is rolled on its side.
    qlr::Matrix43 rolled(true);
    rolled.m[1] = qlr::Vector3(0.0f, 0.0f, 1.0f);
    rolled.m[2] = qlr::Vector3(0.0f, -1.0f, 0.0f);
    t = Aircraft::AttitudeTorque(0.0f, rolled, still, qlr::Vector3(0.0f, 0.0f, 0.0f), 99.0f, 0.0f);
    EXPECT_FLOAT_EQ(t.z, 99.0f * 120.0f);
    EXPECT_FLOAT_EQ(t.x, -99.0f * 120.0f);
    // No yaw while the body already turns faster than the command.
    t = Aircraft::AttitudeTorque(0.0f, level, qlr::Vector3(0.0f, 0.0f, 150.0f), qlr::Vector3(0.0f, 0.0f, 0.0f), 99.0f,
                                 0.0f);
    EXPECT_FLOAT_EQ(t.z, 0.0f);

    // Pitch: pushed while steep only back towards level.
    t = Aircraft::AttitudeTorque(0.0f, level, still, qlr::Vector3(0.0f, 10.0f, 0.0f), 0.0f, 99.0f);
    EXPECT_FLOAT_EQ(t.y, 9900.0f);
    t = Aircraft::AttitudeTorque(0.0f, level, still, qlr::Vector3(0.0f, 40.0f, 0.0f), 0.0f, 99.0f);
    EXPECT_FLOAT_EQ(t.y, 0.0f);
    t = Aircraft::AttitudeTorque(0.0f, level, still, qlr::Vector3(0.0f, 40.0f, 0.0f), 0.0f, -99.0f);
    EXPECT_FLOAT_EQ(t.y, -9900.0f);

    // Damping: the spin times BodyCoef, its z half again.
    t = Aircraft::AttitudeTorque(2.0f, level, qlr::Vector3(1.0f, 2.0f, 4.0f), still, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(t.x, -2.0f);
    EXPECT_FLOAT_EQ(t.y, -4.0f);
    EXPECT_FLOAT_EQ(t.z, -12.0f);
}

} // namespace
