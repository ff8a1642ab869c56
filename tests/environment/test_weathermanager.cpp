// The weather manager: forecast lists, the hold and transition cycle, the
// drawn targets and durations, the immediate setters, Randomize, the wind's
// band, the save-game form of a forecast and what destruction reports.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "environment/qlr_weathermanager.h"
#include "math/qlr_random.h"

using namespace qlr;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');
const uint kIsland = MakeTypeCode('I', 'S', 'L', 'D');

using Forecast = WeatherManager::Forecast;

// A manager destroyed through its deleting destructor, as the engine does.
struct ManagerDelete {
    void operator()(WeatherManager* m) const { m->Release(); }
};
using ManagerPtr = std::unique_ptr<WeatherManager, ManagerDelete>;

std::vector<std::string> g_WeatherLog;

class WeatherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = GetRandomState();
        SetRandomState(12345);
        g_WeatherLog.clear();
        previous = SetLogSeamSink([](int, const char* text, void*) { g_WeatherLog.push_back(text); }, nullptr,
                                  &previousUser);
        manager.reset(new WeatherManager());
    }
    void TearDown() override
    {
        manager.reset();
        SetLogSeamSink(previous, previousUser);
        SetRandomState(saved);
    }
    static WeatherForecastDesc Weather(float meanDuration = 5000, float centre = 0.5f, float range = 0.5f,
                                       float step = 0.2f)
    {
        return WeatherForecastDesc{meanDuration, 1000, 2000, 1000, centre, range, step};
    }
    static WindForecastDesc Wind(float deviation, float maxStep)
    {
        return WindForecastDesc{3000, 500, 1000, 500, 0.5f, deviation, maxStep, 10, 4};
    }

    uint32_t saved = 0;
    LogSeamSink previous = nullptr;
    void* previousUser = nullptr;
    ManagerPtr manager;
};

TEST_F(WeatherTest, ModuleIdentityAndCurrentManager)
{
    EXPECT_EQ(manager->GetTypeID(), 100024u);
    EXPECT_TRUE(manager->HasType(0) && manager->HasType(100000) && manager->HasType(100024));
    EXPECT_STREQ(manager->GetTypeName(), "WeatherManager");
    manager->SetCurrent();
    // The current manager is this one: a forecast made through it is in
    // this manager's list.
    ASSERT_NE(g_pWeatherManager, nullptr);
    Forecast made = g_pWeatherManager->Create(Weather(), true);
    ASSERT_TRUE(made);
    EXPECT_EQ(manager->GetActiveCount(), 1u);
    manager->Release(made);
    EXPECT_EQ(g_pWeatherManager->GetActiveCount(), 0u);
    // Destroying any manager clears the current one.
    ManagerPtr other(new WeatherManager());
    other.reset();
    EXPECT_EQ(g_pWeatherManager, nullptr);
}

TEST_F(WeatherTest, ListsFollowTheActiveFlag)
{
    Forecast a = manager->Create(Weather(), true);
    Forecast b = manager->Create(Wind(0.5f, 0.2f), false);
    Forecast c = manager->Create(Weather(), true);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(manager->GetActiveCount(), 2u);
    EXPECT_EQ(manager->GetPassiveCount(), 1u);

    // Each active one told by its present value.
    manager->SetImmWeatherCoef(a, 0.25f, 0.25f);
    manager->SetImmWeatherCoef(c, 0.75f, 0.75f);
    manager->Enable(a, false);
    EXPECT_EQ(manager->GetCurrentCoef(manager->GetActive(0)), 0.75f); // the last took its place
    EXPECT_EQ(manager->GetCurrentCoef(manager->GetPassive(1)), 0.25f);
    EXPECT_EQ(manager->GetPassiveCount(), 2u);
    manager->Enable(a, false); // unchanged
    EXPECT_EQ(manager->GetPassiveCount(), 2u);
    manager->Enable(nullptr, true);

    // A forecast of another manager is in neither list here: nothing moves
    // and nothing is freed.
    ManagerPtr other(new WeatherManager());
    Forecast foreign = other->Create(Weather(), true);
    manager->Enable(foreign, false);
    manager->Release(foreign);
    EXPECT_EQ(other->GetActiveCount(), 1u);
    EXPECT_EQ(manager->GetActiveCount() + manager->GetPassiveCount(), 3u);
    other->Release(foreign);
    EXPECT_EQ(other->GetActiveCount(), 0u);

    manager->Release(nullptr);
    manager->Release(b);
    manager->Release(a);
    manager->Release(c);
    EXPECT_EQ(manager->GetActiveCount() + manager->GetPassiveCount(), 0u);
}

// A fresh forecast stands at 0, reaches its target (0) at the first step and
// renews in that step; it then holds, moves smoothly and renews again.
TEST_F(WeatherTest, HoldTransitionAndRenewal)
{
    Forecast f = manager->Create(Weather(), true);
    manager->Simulate(16.0f);
    EXPECT_EQ(manager->GetCurrentCoef(f), 0.0f);

    // Now: from 0 towards a drawn target after a hold.
    manager->SetImmWeatherCoef(f, 0.2f, 0.8f);
    manager->SetImmTime(f, 1000.0f, 500.0f);
    manager->Simulate(400.0f); // holding
    EXPECT_FLOAT_EQ(manager->GetCurrentCoef(f), 0.2f);
    manager->Simulate(600.0f); // half of the transition
    EXPECT_NEAR(manager->GetCurrentCoef(f), 0.5f, 1e-6f);
    manager->Simulate(250.0f); // c = 0.25: g = 0.15625
    EXPECT_NEAR(manager->GetCurrentCoef(f), 0.8f + 0.15625f * (0.2f - 0.8f), 1e-6f);
    manager->Simulate(250.0f); // the end: at the target, renewed
    EXPECT_FLOAT_EQ(manager->GetCurrentCoef(f), 0.8f);
    manager->Simulate(1.0f); // holding at the old target
    EXPECT_FLOAT_EQ(manager->GetCurrentCoef(f), 0.8f);

    // SetImmTime (0, 0): reached and renewed in one step.
    manager->SetImmWeatherCoef(f, 0.1f, 0.9f);
    manager->SetImmTime(f, 0.0f, 0.0f);
    manager->Simulate(1.0f);
    EXPECT_FLOAT_EQ(manager->GetCurrentCoef(f), 0.9f);

    // A passive forecast stands still; enabled again it moves from there.
    manager->SetImmWeatherCoef(f, 0.1f, 0.9f);
    manager->SetImmTime(f, 1000.0f, 0.0f);
    manager->Enable(f, false);
    manager->Simulate(500.0f);
    EXPECT_FLOAT_EQ(manager->GetCurrentCoef(f), 0.1f);
    manager->Enable(f, true);
    manager->Simulate(500.0f);
    EXPECT_NEAR(manager->GetCurrentCoef(f), 0.5f, 1e-6f);
    manager->Release(f);
}

// Drawn targets keep the minimum step from the centre; durations are at
// least 1000, holds at least 0; the clamp of the immediate setter is the
// band, not [0, 1].
TEST_F(WeatherTest, DrawnTargetsAndDurations)
{
    Forecast f = manager->Create(WeatherForecastDesc{200, 2000, -500, 400, 0.5f, 0.5f, 0.2f}, true);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        manager->SetImmTime(f, 0.0f, 0.0f);
        manager->Simulate(1.0f); // renews: the new target and times
        manager->SetImmTime(f, 0.0f, 0.0f);
        manager->Simulate(1.0f); // reaches that target
        const float t = manager->GetCurrentCoef(f);
        ASSERT_TRUE((t >= 0.0f && t <= 0.3f + 1e-6f) || (t >= 0.7f - 1e-6f && t <= 1.0f)) << t;
        sawLow |= t < 0.5f;
        sawHigh |= t > 0.5f;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    manager->Release(f);

    // Durations drawn in [0, 400] and holds in [-900, -100]: every renewal
    // leaves exactly 1000 to go at a rate of 1/1000, with no hold, so half
    // of it is half the way.
    f = manager->Create(WeatherForecastDesc{200, 200, -500, 400, 0.5f, 0.5f, 0.2f}, true);
    for (int i = 0; i < 50; ++i) {
        manager->SetImmTime(f, 0.0f, 0.0f);
        manager->Simulate(1.0f); // renews
        manager->SetImmWeatherCoef(f, 0.2f, 0.8f);
        manager->Simulate(500.0f);
        ASSERT_FLOAT_EQ(manager->GetCurrentCoef(f), 0.5f);
    }
    Forecast wide = manager->Create(WeatherForecastDesc{1000, 0, 0, 0, 0.9f, 0.5f, 0.1f}, true);
    manager->SetImmWeatherCoef(wide, 2.0f, -1.0f);
    EXPECT_FLOAT_EQ(manager->GetCurrentCoef(wide), 1.4f);
    manager->SetImmTime(wide, 0.0f, 0.0f);
    manager->Simulate(1.0f);
    EXPECT_FLOAT_EQ(manager->GetCurrentCoef(wide), 0.4f);
    manager->Release(wide);
    manager->Release(f);
}

// The exact draws of one renewal, in their order: duration, hold, target.
TEST_F(WeatherTest, RenewalDrawsInOrder)
{
    Forecast f = manager->Create(WeatherForecastDesc{5000, 1000, 2000, 1000, 0.5f, 0.5f, 0.2f}, true);
    SetRandomState(99);
    const float u1 = NextRandomUnit(), u2 = NextRandomUnit(), u3 = NextRandomUnit();
    SetRandomState(99);
    manager->Simulate(1.0f); // the fresh forecast renews
    const float duration = std::fmax(5000.0f + (u1 - 0.5f) * 2000.0f, 1000.0f);
    const float hold = std::fmax(2000.0f + (u2 - 0.5f) * 2000.0f, 0.0f);
    const float m = (u3 - 0.5f) * (2.0f * 0.3f);
    const float target = 0.5f + m + (std::signbit(m) ? -0.2f : 0.2f);
    // Hold, then the whole transition: the value is the drawn target.
    manager->Simulate(hold + duration);
    EXPECT_FLOAT_EQ(manager->GetCurrentCoef(f), target);
    manager->Release(f);
}

// Randomize renews twice: the forecast stands at the first new target and
// heads for the second.
TEST_F(WeatherTest, RandomizeStartsFromTheFirstOfTwoRenewals)
{
    Forecast f = manager->Create(Weather(), false);
    Forecast g = manager->Create(Weather(), true);
    SetRandomState(77);
    manager->Randomize(f);
    const float standing = manager->GetCurrentCoef(f);
    // The same draws on g by steps: its first renewal's target is where f
    // stands, its second f's target.
    SetRandomState(77);
    manager->SetImmTime(g, 0.0f, 0.0f);
    manager->Simulate(1.0f); // g renews once
    manager->SetImmTime(g, 0.0f, 0.0f);
    manager->Simulate(1.0f); // g reaches that target and renews again
    EXPECT_EQ(manager->GetCurrentCoef(g), standing);
    EXPECT_NE(standing, 0.0f);
    manager->Enable(f, true);
    manager->SetImmTime(f, 0.0f, 0.0f);
    manager->SetImmTime(g, 0.0f, 0.0f);
    manager->Simulate(1.0f);
    EXPECT_EQ(manager->GetCurrentCoef(f), manager->GetCurrentCoef(g));

    Forecast w = manager->Create(Wind(0.5f, 0.2f), true);
    manager->Randomize(w);
    const float angle = manager->GetCurrentWindAngle(w);
    EXPECT_FLOAT_EQ(manager->GetCurrentWindDir(w).x, std::cos(angle));
    EXPECT_FLOAT_EQ(manager->GetCurrentWindDir(w).y, std::sin(angle));
    EXPECT_GE(manager->GetCurrentWindSpeed(w), 6.0f);
    EXPECT_LE(manager->GetCurrentWindSpeed(w), 14.0f);
    for (Forecast x : {f, g, w})
        manager->Release(x);
}

// A wind in a band reflects a step that would leave it at half length and
// clamps; an unbounded one wanders freely. The direction follows the angle
// only on transition steps.
TEST_F(WeatherTest, WindBandAndDirection)
{
    // Band 0.5 ± 0.1 with steps of up to 1: every target stays in it.
    Forecast banded = manager->Create(Wind(0.1f, 1.0f), true);
    Forecast free = manager->Create(Wind(2.0f * 3.1415927f, 1.0f), true);
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 500; ++i) {
        for (Forecast f : {banded, free})
            manager->SetImmTime(f, 0.0f, 0.0f);
        manager->Simulate(1.0f);
        for (Forecast f : {banded, free})
            manager->SetImmTime(f, 0.0f, 0.0f);
        manager->Simulate(1.0f);
        const float a = manager->GetCurrentWindAngle(banded);
        ASSERT_GE(a, 0.4f - 1e-6f);
        ASSERT_LE(a, 0.6f + 1e-6f);
        lowest = std::fmin(lowest, manager->GetCurrentWindAngle(free));
        highest = std::fmax(highest, manager->GetCurrentWindAngle(free));
    }
    EXPECT_GT(highest - lowest, 2.0f);

    // The reflection by hand: at the band's top a step up of 0.08 becomes
    // 0.04 down.
    Forecast w = manager->Create(Wind(0.1f, 0.1f), true);
    manager->SetImmWindAngle(w, 0.58f, 0.58f);
    SetRandomState(5);
    NextRandomUnit();
    NextRandomUnit();
    NextRandomUnit();
    const float u = NextRandomUnit();
    const float step = (u - 0.5f) * 0.2f;
    SetRandomState(5);
    manager->SetImmTime(w, 0.0f, 0.0f);
    for (Forecast f : {banded, free})
        manager->Enable(f, false);
    manager->Simulate(1.0f); // renews w: duration, hold, speed, angle step
    float expected = 0.58f + step;
    if (0.58f + step > 0.6f)
        expected = 0.58f - step * 0.5f;
    manager->SetImmTime(w, 0.0f, 0.0f);
    manager->Simulate(1.0f);
    EXPECT_NEAR(manager->GetCurrentWindAngle(w), std::fmin(std::fmax(expected, 0.4f), 0.6f), 1e-6f);

    // SetImmWind: the angle at once, the direction at the next transition
    // step.
    const Vector2 before = manager->GetCurrentWindDir(w);
    manager->SetImmWind(w, 1.0f, 1.2f, 20.0f, 15.0f);
    EXPECT_EQ(manager->GetCurrentWindAngle(w), 1.0f);
    EXPECT_EQ(manager->GetCurrentWindSpeed(w), 15.0f);
    EXPECT_EQ(manager->GetCurrentWindDir(w).x, before.x);
    manager->SetImmTime(w, 1000.0f, 0.0f);
    manager->Simulate(1.0f);
    const float a = manager->GetCurrentWindAngle(w);
    EXPECT_FLOAT_EQ(manager->GetCurrentWindDir(w).x, std::cos(a));
    EXPECT_FLOAT_EQ(manager->GetCurrentWindDir(w).y, std::sin(a));
    manager->SetImmWind(w, 3.0f, 2.0f);
    EXPECT_EQ(manager->GetCurrentWindSpeed(w), 2.0f);
    for (Forecast f : {banded, free, w})
        manager->Release(f);
}

// ---- The save-game form -------------------------------------------------------------

// A whole save of one object whose data the writer fills.
MemoryBuffer* SaveOf(const std::function<void(SerializeOutputAdapter&)>& write, MemoryBuffer& buffer)
{
    CMemoryOutputStream stream(&buffer);
    SerializeOutputAdapter out(kSave, 1, 0, &stream);
    static const int marker = 0;
    out.BeginObject(kIsland, "Island", &marker);
    write(out);
    out.EndObject();
    EXPECT_TRUE(out.Close());
    buffer.Seek(0);
    return &buffer;
}

class OneObjectReader : public SerializeInputAdapter {
public:
    OneObjectReader(CInputStream* stream, StaticBuffer* pool, std::function<void(SerializeInputAdapter&)> read)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_Read(std::move(read))
    {
    }
    void* CreateObject(uint, uint, const char*) override { return this; }
    void RestoreObject(void*, uint, const char*) override { m_Read(*this); }

private:
    std::function<void(SerializeInputAdapter&)> m_Read;
};

// Reads the save; whether it was read without errors.
bool Load(MemoryBuffer& buffer, const std::function<void(SerializeInputAdapter&)>& read)
{
    static const bool registered =
        SerializeFactory::Register("Island", [](uint, const char*) -> void* { return nullptr; });
    (void)registered;
    buffer.Seek(0);
    CMemoryInputStream stream(&buffer);
    IStaticBuffer pool(1 << 12, false);
    OneObjectReader reader(&stream, &pool, read);
    return reader.IsValid() && reader.CreateAllObjects() && reader.RestoreAllObjects() && !reader.HasReadError();
}

// The tags of the values a forecast writes.
std::vector<int> TagsOf(MemoryBuffer& buffer, uint count)
{
    std::vector<int> tags;
    Load(buffer, [&](SerializeInputAdapter& in) {
        for (uint i = 0; i < count; ++i) {
            const int tag = in.PeekTag();
            tags.push_back(tag);
            if (tag == ST_VECTOR2) {
                Vector2 v;
                in.ReadVector2(v);
            } else if (tag == ST_BOOL) {
                in.ReadBool();
            } else {
                in.ReadUInt32(); // a uint or a float
            }
        }
    });
    buffer.Seek(0);
    return tags;
}

TEST_F(WeatherTest, ForecastsWriteTheirPresentStateAndReadItBack)
{
    Forecast weather = manager->Create(Weather(), true);
    manager->SetImmWeatherCoef(weather, 0.25f, 0.75f);
    manager->SetImmTime(weather, 2000.0f, 300.0f);
    manager->Simulate(1000.0f);
    Forecast wind = manager->Create(Wind(0.5f, 0.2f), false);
    manager->Randomize(wind);
    manager->SetImmWind(wind, 0.3f, 0.6f, 12.0f, 8.0f);

    MemoryBuffer weatherSave, windSave;
    SaveOf([&](SerializeOutputAdapter& out) { manager->SerializeForecast(weather, &out); }, weatherSave);
    SaveOf([&](SerializeOutputAdapter& out) { manager->SerializeForecast(wind, &out); }, windSave);
    const int F = ST_FLOAT;
    EXPECT_EQ(TagsOf(weatherSave, 7), (std::vector<int>{ST_UINT32, ST_BOOL, F, F, F, F, F}));
    EXPECT_EQ(TagsOf(windSave, 11),
              (std::vector<int>{ST_UINT32, ST_BOOL, F, F, F, F, F, F, ST_VECTOR2, F, F}));

    // Into fresh forecasts of the same kinds, both passive: the active flag
    // moves the weather one to the active list.
    Forecast weather2 = manager->Create(Weather(), false);
    Forecast wind2 = manager->Create(Wind(0.5f, 0.2f), false);
    bool restored = false;
    EXPECT_TRUE(Load(weatherSave, [&](SerializeInputAdapter& in) { restored = manager->SerializeForecast(weather2, &in); }));
    EXPECT_TRUE(restored);
    EXPECT_TRUE(Load(windSave, [&](SerializeInputAdapter& in) { restored = manager->SerializeForecast(wind2, &in); }));
    EXPECT_TRUE(restored);
    EXPECT_EQ(manager->GetCurrentCoef(weather2), manager->GetCurrentCoef(weather));
    EXPECT_EQ(manager->GetCurrentWindAngle(wind2), 0.3f);
    EXPECT_EQ(manager->GetCurrentWindSpeed(wind2), 8.0f);
    EXPECT_EQ(manager->GetCurrentWindDir(wind2).x, manager->GetCurrentWindDir(wind).x);
    EXPECT_EQ(manager->GetActiveCount(), 2u);
    EXPECT_EQ(manager->GetPassiveCount(), 2u);
    // Both pairs go on alike.
    for (int i = 0; i < 5; ++i) {
        manager->Enable(wind, true);
        manager->Enable(wind2, true);
        manager->Simulate(700.0f);
        EXPECT_EQ(manager->GetCurrentCoef(weather2), manager->GetCurrentCoef(weather));
    }

    // The wrong kind, a cut record or a value that is no number: refused,
    // the forecast unchanged.
    const float before = manager->GetCurrentCoef(weather2);
    const float angleBefore = manager->GetCurrentWindAngle(wind2);
    restored = true;
    EXPECT_FALSE(Load(windSave, [&](SerializeInputAdapter& in) { restored = manager->SerializeForecast(weather2, &in); }));
    EXPECT_FALSE(restored);
    EXPECT_FALSE(Load(weatherSave, [&](SerializeInputAdapter& in) { restored = manager->SerializeForecast(wind2, &in); }));
    MemoryBuffer cut, nan;
    SaveOf([](SerializeOutputAdapter& out) {
        out.WriteUInt32(1);
        out.WriteBool(true);
        out.WriteFloat(1.0f);
    }, cut);
    EXPECT_FALSE(Load(cut, [&](SerializeInputAdapter& in) { manager->SerializeForecast(weather2, &in); }));
    SaveOf([](SerializeOutputAdapter& out) {
        out.WriteUInt32(1);
        out.WriteBool(true);
        for (float v : {1.0f, 1.0f, NAN, 0.5f, 0.5f})
            out.WriteFloat(v);
    }, nan);
    EXPECT_FALSE(Load(nan, [&](SerializeInputAdapter& in) { manager->SerializeForecast(weather2, &in); }));
    EXPECT_EQ(manager->GetCurrentCoef(weather2), before);
    EXPECT_EQ(manager->GetCurrentWindAngle(wind2), angleBefore);
    EXPECT_EQ(manager->GetActiveCount(), 4u);
    for (Forecast f : {weather, wind, weather2, wind2})
        manager->Release(f);
}

TEST_F(WeatherTest, DestructionFreesAndCountsWhatWasLeft)
{
    for (int i = 0; i < 2; ++i)
        manager->Create(Weather(), true);
    for (int i = 0; i < 3; ++i)
        manager->Create(Wind(0.5f, 0.2f), false);
    manager.reset();
    EXPECT_EQ(g_WeatherLog, std::vector<std::string>{"WeatherManager: Some forecasts were not released (active 2, passive 3)"});
    g_WeatherLog.clear();
    manager.reset(new WeatherManager());
    manager->Release(manager->Create(Weather(), true));
    manager.reset();
    EXPECT_TRUE(g_WeatherLog.empty());
}

} // namespace
