// The strategic route's resampling, smoothing, positions and headings, the
// route follower's steps (acceleration, alignment, arrival, the end), and
// both save records.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/StrategyMap/RouteFollower.h"
#include "ZeveDed/StrategyMap/RouteVehicle.h"
#include "ZeveDed/StrategyMap/StrategicRoute.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateRecords.h"
#include "math/qlr_matrix.h"
#include "support/log_capture.h"
#include "template_cache.h"

using strategymap::RouteFollower;
using strategymap::StrategicRoute;
using qlr::Vector3;

namespace {

class Ship : public strategymap::RouteVehicle {
public:
    AngleValue& GetRouteHeading() override { return heading; }
    bool IsSailingSlow() const override { return slow; }
    void ReportRouteSpeed(float speed) override { reported.push_back(speed); }
    Vector3 GetRouteMapPosition() const override { return position; }

    AngleValue heading;
    bool slow = false;
    Vector3 position{0.0f, 0.0f, 0.0f};
    std::vector<float> reported;
};

CNavalVehicleTemplate Row(float speed, float acc, float dcc)
{
    CNavalVehicleTemplate row{};
    row.Speed = speed;
    row.SlowSpeed = speed * 0.5f;
    row.Acc = acc;
    row.Dcc = dcc;
    return row;
}

StrategicRoute Straight(float length)
{
    StrategicRoute route;
    route.Reserve(2);
    route.AddControlPoint(Vector3(0.0f, 0.0f, 0.0f));
    route.AddControlPoint(Vector3(length, 0.0f, 0.0f));
    route.Build();
    return route;
}

// Writes a record through the engine's adapters and reads it into `read`:
// true when the record was taken.
template <class T> bool ReadBack(const std::function<void(qlr::SerializeOutputAdapter&)>& write, T& read)
{
    const char* name = "RouteRecord";
    if (!qlr::SerializeFactory::IsRegistered(name))
        qlr::SerializeFactory::Register(name, [](qlr::uint, const char*) -> void* { return nullptr; });
    const qlr::uint code = qlr::MakeTypeCode('S', 'A', 'V', 'E');
    const qlr::uint tag = qlr::MakeTypeCode('R', 'O', 'U', 'T');
    std::unique_ptr<qlr::StaticBuffer> strings(qlr::CreateStaticBuffer(1 << 16, 0));
    qlr::StaticBuffer* previous = qlr::g_pStatic;
    qlr::g_pStatic = strings.get();
    qlr::MemoryBuffer buffer;
    {
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(code, 1, 0, &stream);
        static const int marker = 0;
        out.BeginObject(tag, name, &marker);
        write(out);
        out.EndObject();
        EXPECT_TRUE(out.Close());
    }
    buffer.Seek(0);
    struct Reader : qlr::SerializeInputAdapter {
        Reader(qlr::CInputStream* s, qlr::StaticBuffer* pool, T& t, qlr::uint code)
            : qlr::SerializeInputAdapter(code, 1, 0, s, pool), target(t)
        {
        }
        void* CreateObject(qlr::uint, qlr::uint, const char*) override { return &target; }
        void RestoreObject(void* object, qlr::uint, const char*) override
        {
            ok = object == &target && target.Read(*this);
        }
        T& target;
        bool ok = false;
    };
    qlr::CMemoryInputStream input(&buffer);
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    Reader reader(&input, pool.get(), read, code);
    bool ok = reader.IsValid() && reader.CreateAllObjects();
    if (ok)
        reader.RestoreAllObjects();
    qlr::g_pStatic = previous;
    return ok && reader.ok;
}

template <class T> bool RoundTrip(const T& saved, T& read)
{
    return ReadBack([&](qlr::SerializeOutputAdapter& out) { saved.Write(out); }, read);
}

TEST(StrategicRouteTest, BuildsEvenSamplesBetweenTheEndsAndKeepsThemInPlace)
{
    StrategicRoute route;
    route.Reserve(3);
    route.AddControlPoint(Vector3(0.0f, 0.0f, 0.0f));
    route.AddControlPoint(Vector3(0.01f, 0.01f, 0.0f)); // squared 0.0002: the same point
    route.AddControlPoint(Vector3(200.0f, 0.0f, 0.0f));
    route.AddControlPoint(Vector3(200.0f, 200.0f, 0.0f));
    route.AddControlPoint(Vector3(0.0f, 200.0f, 0.0f)); // past the capacity of 3
    ASSERT_EQ(route.GetControlCount(), 3);
    route.Build();
    ASSERT_TRUE(route.IsBuilt());
    const auto& samples = route.GetSamples();
    // 400 units every 40: ten steps and the last point.
    ASSERT_EQ(samples.size(), 11u);
    EXPECT_EQ(samples.front().position, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(samples.back().position, Vector3(200.0f, 200.0f, 0.0f));
    // Smoothing pulls the corner's samples inside it.
    const Vector3 corner = samples[5].position;
    EXPECT_LT(corner.x, 200.0f);
    EXPECT_GT(corner.y, 0.0f);
    // The distances add up along the samples.
    EXPECT_EQ(samples[0].distance, 0.0f);
    for (std::size_t i = 1; i < samples.size(); ++i)
        EXPECT_NEAR(samples[i].distance - samples[i - 1].distance,
                    (samples[i].position - samples[i - 1].position).Length(), 1e-3f);
    EXPECT_FLOAT_EQ(route.GetLength(), samples.back().distance);
    EXPECT_LT(route.GetLength(), 400.0f);
    // A second build changes nothing.
    const float length = route.GetLength();
    route.Build();
    EXPECT_EQ(route.GetLength(), length);
}

TEST(StrategicRouteTest, EachSmoothingPassBlendsTheSamplesAsTheyWereBeforeIt)
{
    // An L of two 80-unit legs is sampled every 40 units exactly: (0, 0),
    // (40, 0), the corner, (80, 40), (80, 80). Four passes follow, each
    // computed here from a copy of the samples before it; a pass that took
    // the sample before it as already blended lands elsewhere.
    StrategicRoute route;
    route.Reserve(3);
    route.AddControlPoint(Vector3(0.0f, 0.0f, 0.0f));
    route.AddControlPoint(Vector3(80.0f, 0.0f, 0.0f));
    route.AddControlPoint(Vector3(80.0f, 80.0f, 0.0f));
    route.Build();
    std::vector<Vector3> expected = {Vector3(0.0f, 0.0f, 0.0f), Vector3(40.0f, 0.0f, 0.0f),
                                     Vector3(80.0f, 0.0f, 0.0f), Vector3(80.0f, 40.0f, 0.0f),
                                     Vector3(80.0f, 80.0f, 0.0f)};
    for (int pass = 0; pass < 4; ++pass) {
        const std::vector<Vector3> before = expected;
        for (std::size_t m = 1; m + 1 < before.size(); ++m)
            expected[m] = before[m - 1] * 0.25f + before[m] * 0.5f + before[m + 1] * 0.25f;
    }
    const auto& samples = route.GetSamples();
    ASSERT_EQ(samples.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(samples[i].position.x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(samples[i].position.y, expected[i].y, 1e-3f) << i;
    }
}

TEST(StrategicRouteTest, PositionsAndHeadingsByFraction)
{
    StrategicRoute route = Straight(400.0f);
    const int count = route.GetSampleCount();
    ASSERT_EQ(count, 11);
    struct Case {
        float fraction;
        float x;
        int sample;
    } cases[] = {
        {0.0f, 0.0f, 0}, {0.5f, 200.0f, 5}, {1.0f, 400.0f, 10}, {-0.5f, 0.0f, 0}, {NAN, 0.0f, 0}, {7.0f, 400.0f, 10},
    };
    for (const Case& c : cases) {
        const Vector3 p = route.PositionAt(c.fraction);
        const float expectedX = c.fraction > 0.0f && c.fraction < 1.0f ? c.fraction * 11.0f * 40.0f : c.x;
        EXPECT_NEAR(p.x, std::min(expectedX, 400.0f), 1e-3f) << c.fraction;
        EXPECT_EQ(route.GetCurrentSample(), c.sample) << c.fraction;
    }
    EXPECT_FLOAT_EQ(route.HeadingAt(0.3f), 0.0f);

    StrategicRoute north;
    north.Reserve(2);
    north.AddControlPoint(Vector3(0.0f, 0.0f, 0.0f));
    north.AddControlPoint(Vector3(0.0f, 400.0f, 0.0f));
    north.Build();
    EXPECT_NEAR(north.HeadingAt(0.5f), 90.0f, 1e-3f);
    EXPECT_NEAR(north.HeadingAt(1.0f), 90.0f, 1e-3f);

    StrategicRoute empty;
    EXPECT_EQ(empty.PositionAt(0.5f), Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(empty.HeadingAt(0.5f), 0.0f);
}

TEST(StrategicRouteTest, ASpacingThatIsNotPositiveTakesTheDefaultWithOneWarning)
{
    const std::vector<uint8_t> cache =
        TemplateCache({{"Constant", {{StrategicRoute::SpacingConstant, {{"FloatValue", 0.0f}}}}}}, "route-spacing");
    DataTemplateStore store("", cache.data(), cache.size(), "route-spacing");
    ASSERT_EQ(store.Result, 0);
    GetGameConstants().Load(&store);
    LogCapture log;
    StrategicRoute first = Straight(400.0f);
    StrategicRoute second = Straight(400.0f);
    GetGameConstants() = GameConstants();
    EXPECT_EQ(first.GetSampleCount(), 11);
    EXPECT_EQ(second.GetSampleCount(), 11);
    int warnings = 0;
    for (const std::string& line : log.lines)
        warnings += line.rfind("3 !!! StrategicRoute", 0) == 0;
    EXPECT_LE(warnings, 1);
}

TEST(RouteFollowerTest, OneControlPointFinishesAtOnceWhereThePointIs)
{
    const CNavalVehicleTemplate row = Row(100.0f, 10.0f, 50.0f);
    RouteFollower follower;
    follower.SetRecord(&row);
    follower.Reserve(3);
    follower.GetRoute().AddControlPoint(Vector3(30.0f, 40.0f, 0.0f));
    follower.GetRoute().AddControlPoint(Vector3(30.0f, 40.0005f, 0.0f)); // the same point
    follower.GetRoute().Build();
    EXPECT_FALSE(follower.GetRoute().IsBuilt());
    Ship ship;
    ship.heading = AngleValue(45.0f);
    qlr::Matrix43 out(true);
    follower.Advance(out, ship, 0.1f, 1.0f);
    EXPECT_EQ(out.m[3], Vector3(30.0f, 40.0f, 0.0f));
    EXPECT_EQ(follower.GetRoute().GetControlCount(), 0) << "finished: the route is freed";

    // Without control points the vehicle stays where it is.
    ship.position = Vector3(5.0f, 6.0f, 0.0f);
    follower.Advance(out, ship, 0.1f, 1.0f);
    EXPECT_EQ(out.m[3], ship.position);
}

TEST(RouteFollowerTest, AlignmentScalesTheStepAndThirtyDegreesStalls)
{
    const CNavalVehicleTemplate row = Row(100.0f, 1000.0f, 1.0f);
    struct Case {
        float heading;
        float factor; // of the aligned step's (1 - 0.001)^3
    } cases[] = {{0.0f, 1.0f}, {15.0f, 0.125f / 0.997003f}, {30.0f, 0.0f}, {60.0f, 0.0f}, {330.0f, 0.0f}};
    for (const Case& c : cases) {
        RouteFollower follower;
        follower.SetRecord(&row);
        follower.GetRoute() = Straight(4000.0f);
        Ship ship;
        ship.heading = AngleValue(c.heading);
        qlr::Matrix43 out(true);
        // A tiny dt keeps the heading where it was.
        const float dt = 1e-4f;
        follower.Advance(out, ship, dt, 1.0f);
        const float speed = std::min(1000.0f * dt, 100.0f);
        const float aligned = 0.999f * 0.999f * 0.999f * dt * speed * RouteFollower::StepScale;
        ASSERT_EQ(ship.reported.size(), 1u);
        const float step = aligned * c.factor;
        EXPECT_NEAR(ship.reported[0], 100.0f * step, 100.0f * (step * 1e-3f + 1e-12f)) << c.heading;
        EXPECT_NEAR(follower.GetProgress() * follower.GetRoute().GetLength(), step, step * 1e-3f + 1e-12f)
            << c.heading;
    }
}

TEST(RouteFollowerTest, SpeedsUpToTheTopSpeedAndSlowsNearTheEndButArrives)
{
    const CNavalVehicleTemplate row = Row(100.0f, 50.0f, 20.0f);
    RouteFollower follower;
    follower.SetRecord(&row);
    follower.GetRoute() = Straight(200.0f);
    const float length = follower.GetRoute().GetLength();
    Ship ship;
    qlr::Matrix43 out(true);
    follower.Advance(out, ship, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(follower.GetSpeed(), 50.0f);
    EXPECT_FLOAT_EQ(follower.SpeedRatio(), 0.5f);
    follower.Advance(out, ship, 1.0f, 1.0f);
    follower.Advance(out, ship, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(follower.GetSpeed(), 100.0f) << "capped at Speed";
    ship.slow = true;
    follower.Advance(out, ship, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(follower.GetSpeed(), 50.0f) << "SlowSpeed while slow";
    ship.slow = false;

    // Within Dcc of the end the step is remaining / Dcc + 0.1 of a full one.
    int steps = 0;
    bool sawShrink = false;
    while (follower.GetRoute().GetControlCount() > 0 && steps < 100000) {
        const float remaining = length - length * follower.GetProgress();
        const float before = follower.GetProgress();
        const float arrival = follower.ArrivalFactor();
        if (remaining <= 20.0f) {
            EXPECT_NEAR(arrival, remaining / 20.0f + 0.1f, 1e-4f);
            sawShrink = true;
        } else {
            EXPECT_EQ(arrival, 1.0f);
        }
        ship.reported.clear();
        follower.Advance(out, ship, 0.5f, 1.0f);
        if (follower.GetRoute().GetControlCount() > 0)
            EXPECT_GT(follower.GetProgress(), before);
        ++steps;
    }
    EXPECT_TRUE(sawShrink);
    EXPECT_LT(steps, 100000) << "the end is reached";
    EXPECT_EQ(out.m[3], Vector3(200.0f, 0.0f, 0.0f));
    EXPECT_EQ(follower.GetProgress(), 0.0f);
}

TEST(RouteFollowerTest, TheHeadingTurnsTowardTheRouteUntilItMoves)
{
    const CNavalVehicleTemplate row = Row(100.0f, 100.0f, 1.0f);
    RouteFollower follower;
    follower.SetRecord(&row);
    follower.GetRoute() = Straight(4000.0f);
    Ship ship;
    ship.heading = AngleValue(90.0f);
    qlr::Matrix43 out(true);
    int stalled = 0;
    for (int i = 0; i < 200 && follower.GetProgress() == 0.0f; ++i, ++stalled)
        follower.Advance(out, ship, 0.1f, 1.0f);
    EXPECT_GT(stalled, 1) << "it stands while turned away";
    EXPECT_GT(follower.GetProgress(), 0.0f) << "and moves once it has turned";
    EXPECT_LT(std::fabs(AngleValue::Delta(ship.heading.Get(), 0.0f)), 30.0f);
}

TEST(RouteSaveTest, RoutesAndFollowersReadBackAsTheyWereSaved)
{
    const CNavalVehicleTemplate row = Row(100.0f, 50.0f, 20.0f);
    RouteFollower follower;
    follower.SetRecord(&row);
    follower.Reserve(4);
    for (const Vector3& p : {Vector3(0.0f, 0.0f, 0.0f), Vector3(300.0f, 0.0f, 0.0f), Vector3(300.0f, 300.0f, 0.0f)})
        follower.GetRoute().AddControlPoint(p);
    follower.GetRoute().Build();
    Ship ship;
    qlr::Matrix43 out(true);
    for (int i = 0; i < 5; ++i)
        follower.Advance(out, ship, 0.5f, 1.0f);

    RouteFollower read;
    ASSERT_TRUE(RoundTrip(follower, read));
    EXPECT_EQ(read.GetProgress(), follower.GetProgress());
    EXPECT_EQ(read.GetSpeed(), follower.GetSpeed());
    EXPECT_EQ(read.GetHeading(), follower.GetHeading());
    const StrategicRoute& a = follower.GetRoute();
    const StrategicRoute& b = read.GetRoute();
    EXPECT_EQ(b.GetControlCount(), a.GetControlCount());
    EXPECT_EQ(b.GetControlCapacity(), 4);
    ASSERT_EQ(b.GetSampleCount(), a.GetSampleCount());
    EXPECT_EQ(b.GetCurrentSample(), a.GetCurrentSample());
    EXPECT_EQ(b.GetLength(), a.GetLength());
    for (int i = 0; i < a.GetSampleCount(); ++i) {
        EXPECT_EQ(b.GetSamples()[std::size_t(i)].position, a.GetSamples()[std::size_t(i)].position);
        EXPECT_EQ(b.GetSamples()[std::size_t(i)].distance, a.GetSamples()[std::size_t(i)].distance);
    }
    // The read route goes on the same way.
    read.SetRecord(&row);
    qlr::Matrix43 again(true);
    Ship other;
    other.heading = ship.heading;
    follower.Advance(out, ship, 0.5f, 1.0f);
    read.Advance(again, other, 0.5f, 1.0f);
    EXPECT_EQ(again.m[3], out.m[3]);

    // An empty route saves and reads as empty.
    StrategicRoute none, noneRead;
    noneRead.Reserve(3);
    ASSERT_TRUE(RoundTrip(none, noneRead));
    EXPECT_EQ(noneRead.GetControlCapacity(), 0);
    EXPECT_FALSE(noneRead.IsBuilt());
}

TEST(RouteSaveTest, ARefusedRecordLeavesTheRouteAsItWas)
{
    struct Case {
        const char* what;
        int controls, capacity, samples, current;
        float length, x, progress, speed;
    } cases[] = {
        {"more points than room", 3, 2, 0, 0, 0.0f, 1.0f, 0.0f, 0.0f},
        {"a huge capacity", 0, 0x7fffffff, 0, 0, 0.0f, 1.0f, 0.0f, 0.0f},
        {"a negative count", -1, 4, 0, 0, 0.0f, 1.0f, 0.0f, 0.0f},
        {"huge samples", 0, 0, 0x40000000, 0, 0.0f, 1.0f, 0.0f, 0.0f},
        {"a current sample past the samples", 0, 0, 2, 2, 10.0f, 1.0f, 0.0f, 0.0f},
        {"a length that is no number", 0, 0, 0, 0, NAN, 1.0f, 0.0f, 0.0f},
        {"a point that is no number", 1, 1, 0, 0, 0.0f, NAN, 0.0f, 0.0f},
        {"progress past the end", 0, 0, 0, 0, 0.0f, 1.0f, 2.0f, 0.0f},
        {"a negative speed", 0, 0, 0, 0, 0.0f, 1.0f, 0.0f, -5.0f},
    };
    for (const Case& c : cases) {
        RouteFollower follower;
        follower.GetRoute() = Straight(200.0f);
        const float length = follower.GetRoute().GetLength();
        const int samples = follower.GetRoute().GetSampleCount();
        const bool read = ReadBack(
            [&](qlr::SerializeOutputAdapter& out) {
                out.WriteFloat(c.progress);
                out.WriteFloat(1.0f);
                out.WriteFloat(c.speed);
                out.WriteFloat(0.0f);
                out.WriteInt32(c.controls);
                out.WriteInt32(c.capacity);
                out.WriteInt32(c.samples);
                out.WriteInt32(c.current);
                out.WriteFloat(c.length);
                if (c.controls > 0)
                    out.WriteVector3(Vector3(c.x, 0.0f, 0.0f));
                for (int i = 0; i < std::min(c.samples, 2); ++i) {
                    out.WriteVector3(Vector3(float(i), 0.0f, 0.0f));
                    out.WriteFloat(float(i));
                }
            },
            follower);
        EXPECT_FALSE(read) << c.what;
        EXPECT_EQ(follower.GetRoute().GetLength(), length) << c.what;
        EXPECT_EQ(follower.GetRoute().GetSampleCount(), samples) << c.what;
        EXPECT_EQ(follower.GetRoute().GetControlCount(), 2) << c.what;
        EXPECT_EQ(follower.GetProgress(), 0.0f) << c.what;
    }
}

} // namespace
