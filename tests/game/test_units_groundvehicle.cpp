// Ground vehicles: contact records from the wheels, lava, dust by surface
// and strength with its round-robin cursor, water sounds, the burn effect,
// the engine sound's course from idle to stop, silence as cargo, the surface
// loop's volume and fade, and the saved engine state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/qlr_serialize.h"
#include "ground_vehicle_bench.h"
#include "support/identity.h"
#include "support/memory_save.h"

namespace unit_test {
namespace {

using game::GroundContact;
using game::GroundVehicle;

TEST_F(GroundVehicleTest, RecordsFollowTheDustRowsAndTheDustTableTheMaterials)
{
    auto vehicle = MakeVehicle();
    ASSERT_EQ(vehicle->GetGroundContacts().size(), 3u);
    EXPECT_EQ(vehicle->GetDustCursor(), 0u);
    EXPECT_EQ(vehicle->GetDustParticle(0), 62);
    EXPECT_EQ(vehicle->GetDustParticle(5), 61);
    EXPECT_EQ(vehicle->GetDustParticle(13), 63);
    EXPECT_EQ(vehicle->GetDustParticle(12), -1);
    // Material 20 lies past the table's 18 kinds and is ignored.
    EXPECT_EQ(vehicle->GetDustParticle(20), -1);
}

TEST_F(GroundVehicleTest, ContactUpdateTakesTheWheelsAndMarksLava)
{
    auto vehicle = MakeVehicle();
    FakeWheels* wheels = vehicle->Wheels();
    vehicle->SetOrigin(qlr::Vector3(10.0f, 20.0f, 30.0f));
    wheels->Touch(0, Material(13, 0x21), qlr::Vector3(1.0f, 2.0f, 3.0f), 0.25f);
    wheels->Touch(1, Material(16), qlr::Vector3(4.0f, 5.0f, 6.0f));
    vehicle->EOnPostSimulate(nullptr, 0.1f);

    auto& records = vehicle->GetGroundContacts();
    EXPECT_EQ(records[0].surface, (13u << 24) | 0x21u);
    EXPECT_EQ(records[0].contactFraction, 0.25f);
    EXPECT_EQ(records[0].wheelHeight, 3.0f);
    EXPECT_EQ(records[0].previousSurface, 0);
    EXPECT_EQ(records[0].terrainObject, nullptr);
    // A wheel in the air reads the wheel's place and no surface.
    EXPECT_EQ(records[2].contactFraction, 1.0f);
    EXPECT_EQ(records[2].surface, 0u);
    EXPECT_EQ(records[2].contactPoint.z, 30.0f);
    EXPECT_TRUE(vehicle->IsBurning());

    wheels->Touch(0, Material(12), qlr::Vector3(1.0f, 2.0f, 3.0f));
    wheels->Lift(1);
    vehicle->EOnPostSimulate(nullptr, 0.1f);
    EXPECT_EQ(records[0].previousSurface, 13);
    EXPECT_FALSE(vehicle->IsBurning());
}

TEST_F(GroundVehicleTest, WheelsBeyondTheDustRowsAreSkippedAndLoggedOnce)
{
    auto vehicle = MakeVehicle(6);
    for (unsigned i = 0; i < 6; ++i)
        vehicle->Wheels()->Touch(i, Material(16), qlr::Vector3(0.0f, 0.0f, 0.0f));
    auto count = [this] {
        const std::string text = LogText();
        std::size_t n = 0;
        for (std::size_t at = text.find("dust rows"); at != std::string::npos; at = text.find("dust rows", at + 1))
            ++n;
        return n;
    };
    const std::size_t before = count();
    vehicle->EOnPostSimulate(nullptr, 0.1f);
    vehicle->EOnPostSimulate(nullptr, 0.1f);
    EXPECT_EQ(vehicle->GetGroundContacts().size(), 3u);
    EXPECT_EQ(vehicle->GetWheelsWithoutRecord(), 3u);
    EXPECT_EQ(count(), before + 1);
    // The three records still read their wheels.
    EXPECT_TRUE(vehicle->IsBurning());
}

// One dust visit of the record under the cursor.
struct DustCase {
    const char* name;
    unsigned surfaceIndex;
    bool terrain;
    float strength;
    float z;
    int particle; // -1: no effect after the visit
};

TEST_F(GroundVehicleTest, DustFollowsTheSurfaceTheObjectAndTheStrength)
{
    const DustCase cases[] = {
        {"grass terrain", 13, true, 0.5f, 0.0f, 63},
        {"grass on a building", 13, false, 0.5f, 0.0f, 62},
        {"water on any object", 5, false, 0.5f, 0.0f, 61},
        {"below the hysteresis", 13, true, 0.2f, 0.0f, 62},
        {"at most 0.1", 13, true, 0.1f, 0.0f, -1},
        {"a surface without dust", 12, true, 0.5f, 0.0f, -1},
    };
    for (const DustCase& c : cases) {
        SCOPED_TRACE(c.name);
        GroundServices().Reset();
        auto vehicle = MakeVehicle();
        GroundContact& record = vehicle->GetGroundContacts()[0];
        record.contactFraction = 0.5f;
        record.surface = (c.surfaceIndex << 24) | (c.terrain ? GroundContact::TerrainFlag : 0u);
        record.contactPoint = qlr::Vector3(3.0f, 4.0f, c.z);
        vehicle->UpdateDust(c.strength);
        auto* made = GroundServices().Find(record.effect);
        EXPECT_EQ(made ? made->particle : -1, c.particle);
        EXPECT_EQ(vehicle->GetDustCursor(), 1u);
    }
}

TEST_F(GroundVehicleTest, WeakDustStopsTheEffectAndTheCursorMovesOn)
{
    auto vehicle = MakeVehicle();
    GroundContact& record = vehicle->GetGroundContacts()[0];
    record.contactFraction = 0.5f;
    record.surface = 13u << 24 | GroundContact::TerrainFlag;
    vehicle->UpdateDust(0.5f);
    qlr::Entity* effect = record.effect;
    ASSERT_NE(effect, nullptr);
    // Placed at the contact, turned by the row's angle offset only (no
    // full matrix for row 1).
    EXPECT_FLOAT_EQ(effect->GetAngles().z, 5.0f);
    // The other two records, then the first again with too little
    // strength.
    vehicle->UpdateDust(0.5f);
    vehicle->UpdateDust(0.5f);
    ASSERT_EQ(vehicle->GetDustCursor(), 0u);
    vehicle->UpdateDust(0.05f);
    EXPECT_EQ(record.effect, nullptr);
    EXPECT_TRUE(GroundServices().Find(effect)->stopped);
    EXPECT_EQ(GroundServices().Find(effect)->stopFlags, GroundVehicle::EffectStopFlags);
    EXPECT_EQ(vehicle->GetDustCursor(), 1u);
}

TEST_F(GroundVehicleTest, AChangedSurfaceRespawnsAndADefaultChangeWaitsForTheNextVisit)
{
    auto vehicle = MakeVehicle(1);
    vehicle->GetGroundContacts().resize(1);
    GroundContact& record = vehicle->GetGroundContacts()[0];
    record.contactFraction = 0.5f;
    record.surface = 13u << 24 | GroundContact::TerrainFlag;
    vehicle->UpdateDust(0.5f);
    ASSERT_NE(record.effect, nullptr);
    record.previousSurface = 13;
    // Onto a building: the index becomes 0, the grass dust stops and no
    // new effect starts in that call.
    record.surface = 13u << 24;
    vehicle->UpdateDust(0.5f);
    EXPECT_EQ(record.effect, nullptr);
    vehicle->UpdateDust(0.5f);
    ASSERT_NE(record.effect, nullptr);
    EXPECT_EQ(GroundServices().Find(record.effect)->particle, 62);
}

TEST_F(GroundVehicleTest, AWheelInTheAirStopsItsDustAndMovesTheCursorOn)
{
    auto vehicle = MakeVehicle();
    auto& records = vehicle->GetGroundContacts();
    records[0].contactFraction = 0.5f;
    vehicle->UpdateDust(0.5f);
    ASSERT_NE(records[0].effect, nullptr);
    qlr::Entity* effect = records[0].effect;
    vehicle->UpdateDust(0.5f);
    vehicle->UpdateDust(0.5f);
    records[0].contactFraction = 1.0f;
    vehicle->UpdateDust(0.5f);
    EXPECT_EQ(records[0].effect, nullptr);
    EXPECT_TRUE(GroundServices().Find(effect)->stopped);
    EXPECT_EQ(vehicle->GetDustCursor(), 1u);
}

TEST_F(GroundVehicleTest, StoppingAllDustVisitsEveryRecordOnce)
{
    auto vehicle = MakeVehicle();
    for (auto& record : vehicle->GetGroundContacts())
        record.contactFraction = 0.5f;
    for (int i = 0; i < 3; ++i)
        vehicle->UpdateDust(0.5f);
    EXPECT_EQ(GroundServices().Playing().size(), 3u);
    vehicle->UpdateDust(0.5f);
    vehicle->StopAllDust();
    EXPECT_TRUE(GroundServices().Playing().empty());
    EXPECT_EQ(vehicle->GetDustCursor(), 1u);
}

TEST_F(GroundVehicleTest, WaterStepsPlayTheirSoundsOnce)
{
    auto vehicle = MakeVehicle();
    vehicle->EnterWater(0.0f, 0.0f);
    vehicle->EnterWater(0.0f, 0.0f);
    EXPECT_TRUE(vehicle->IsInWater());
    vehicle->LeaveWater();
    vehicle->LeaveWater();
    EXPECT_FALSE(vehicle->IsInWater());
    EXPECT_EQ(vehicle->sounds, (std::vector<std::string>{"towater", "fromwater"}));
}

TEST_F(GroundVehicleTest, WheelWaterTestBySurfaceOrAsCargoByTheWaterLevel)
{
    auto vehicle = MakeVehicle();
    auto& records = vehicle->GetGroundContacts();
    records[0].SetSurfaceIndex(5);
    records[1].wheelHeight = -10.0f;
    EXPECT_TRUE(vehicle->IsWheelInWater(0));
    EXPECT_FALSE(vehicle->IsWheelInWater(1));
    EXPECT_FALSE(vehicle->IsWheelInWater(7));
    vehicle->cargo = true;
    EXPECT_FALSE(vehicle->IsWheelInWater(1)); // no water in the world
    game.hasWater = true;
    game.waterLevel = 0.0f;
    EXPECT_TRUE(vehicle->IsWheelInWater(1));
    EXPECT_FALSE(vehicle->IsWheelInWater(2));
}

TEST_F(GroundVehicleTest, BurnEffectFollowsTheLavaMark)
{
    auto vehicle = MakeVehicle();
    vehicle->UpdateBurnEffect();
    EXPECT_EQ(vehicle->GetBurnEffectEntity(), nullptr);
    vehicle->SetGroundFlags(GroundVehicle::OnLava);
    vehicle->UpdateBurnEffect();
    qlr::Entity* burn = vehicle->GetBurnEffectEntity();
    ASSERT_NE(burn, nullptr);
    auto* made = GroundServices().Find(burn);
    EXPECT_EQ(made->particle, 66);
    EXPECT_EQ(identity::SerialOf(made->parent), identity::SerialOf(vehicle.get()));
    EXPECT_EQ(made->burnShader, "burn");
    EXPECT_GE(made->start, 0.0f);
    EXPECT_LT(made->start, 1.2f);
    EXPECT_EQ(made->advances, 1);
    float interval = 0.0f, damage = 0.0f;
    EXPECT_TRUE(vehicle->GetBurnEffect(interval, damage));
    EXPECT_EQ(damage, 2.0f);
    vehicle->ClearGroundFlags(GroundVehicle::OnLava);
    vehicle->UpdateBurnEffect();
    EXPECT_EQ(vehicle->GetBurnEffectEntity(), nullptr);
    EXPECT_TRUE(made->stopped);
}

// The engine sound's course, frame by frame at 0.1 s.
class EngineSoundTest : public GroundVehicleTest {
protected:
    void SetUp() override
    {
        GroundVehicleTest::SetUp();
        vehicle = MakeVehicle();
        vehicle->SetCurves({0.0f, 0.6f, 0.5f, 1.0f, 1.0f}, {0.2f, 0.9f, 0.5f, 0.8f, 1.2f},
                           {0.6f, 1.2f, 0.5f, 0.9f, 1.5f});
    }
    void TearDown() override
    {
        vehicle.reset();
        GroundVehicleTest::TearDown();
    }
    void Frame()
    {
        Tick(0.1f);
        vehicle->UpdateEngineSound();
    }
    std::unique_ptr<BenchGroundVehicle> vehicle;
};

TEST_F(EngineSoundTest, IdleStartLoopsCoastAndStop)
{
    vehicle->SetEngineLoad(1.0f);
    Frame();
    // The first frame only wakes the engine (its timer was 0).
    EXPECT_EQ(vehicle->GetEngineStopTimer(), 5.0f);
    EXPECT_EQ(vehicle->GetIdleSound(), 0u);
    Frame();
    EXPECT_NE(vehicle->GetIdleSound(), 0u);
    EXPECT_EQ(vehicle->sounds, std::vector<std::string>{"start"});
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_NE(vehicle->GetHighSound(), 0u);
    EXPECT_GT(vehicle->GetEngineLevel(), 0.9f);
    std::vector<std::string> played = sounds->played;
    EXPECT_NE(std::find(played.begin(), played.end(), "low"), played.end());
    EXPECT_NE(std::find(played.begin(), played.end(), "high"), played.end());

    // Released: the level falls, the engine coasts five seconds at or
    // below 0.01, then "stop" plays once and the loops end.
    vehicle->SetEngineLoad(0.0f);
    int framesBelow = -1;
    int stopFrame = -1;
    for (int i = 0; i < 400 && stopFrame < 0; ++i) {
        Frame();
        if (framesBelow < 0 && vehicle->GetEngineLevel() <= 0.01f)
            framesBelow = i;
        if (!vehicle->sounds.empty() && vehicle->sounds.back() == "stop")
            stopFrame = i;
    }
    ASSERT_GE(framesBelow, 0);
    ASSERT_GE(stopFrame, 0);
    EXPECT_NEAR(float(stopFrame - framesBelow) * 0.1f, 5.0f, 0.15f);
    EXPECT_EQ(vehicle->GetIdleSound(), 0u);
    EXPECT_EQ(vehicle->GetLowSound(), 0u);
    EXPECT_EQ(vehicle->GetHighSound(), 0u);
    EXPECT_EQ(vehicle->GetEngineStopTimer(), 0.0f);
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(std::count(vehicle->sounds.begin(), vehicle->sounds.end(), "stop"), 1);
}

TEST_F(EngineSoundTest, AsCargoEveryLoopStopsAndNothingStarts)
{
    vehicle->SetEngineLoad(1.0f);
    for (int i = 0; i < 3; ++i)
        Frame();
    ASSERT_NE(vehicle->GetIdleSound(), 0u);
    ASSERT_NE(vehicle->GetLowSound(), 0u);
    vehicle->cargo = true;
    const std::size_t playedBefore = sounds->played.size();
    Frame();
    EXPECT_EQ(vehicle->GetIdleSound(), 0u);
    EXPECT_EQ(vehicle->GetLowSound(), 0u);
    EXPECT_EQ(vehicle->GetHighSound(), 0u);
    vehicle->SetEngineLoad(0.0f);
    for (int i = 0; i < 200; ++i)
        Frame();
    EXPECT_EQ(sounds->played.size(), playedBefore);
    EXPECT_EQ(std::count(vehicle->sounds.begin(), vehicle->sounds.end(), "stop"), 0);
}

TEST_F(EngineSoundTest, LoadAtTheThresholdGivesNoTargetYetTheLevelRisesFast)
{
    vehicle->SetEngineLoad(0.15f);
    Frame();
    // Target 0 at exactly 0.15, yet the load exceeds the level: rate 2.
    EXPECT_EQ(vehicle->GetEngineLevel(), 0.0f);
    vehicle->SetEngineLoad(0.5f);
    Frame();
    EXPECT_NEAR(vehicle->GetEngineLevel(), 0.5f * 0.2f, 1e-6f);
}

TEST_F(EngineSoundTest, SurfaceLoopFollowsTheSurfaceAndFadesWhenTheLoadDrops)
{
    vehicle->SetEngineLoad(1.0f);
    Frame();
    Frame();
    // No surface yet: no loop.
    EXPECT_EQ(vehicle->GetSurfaceSound(), 0u);
    vehicle->GetGroundContacts()[0].contactFraction = 0.5f;
    // Sailing on water plays "sail".
    vehicle->SetSurface(game::GroundVehicle::SurfaceSailing);
    Frame();
    EXPECT_EQ(vehicle->GetSurfaceSoundKind(), 20);
    EXPECT_EQ(sounds->played.back(), "sail");
    // A change of surface fades the old loop and starts the new one.
    vehicle->SetSurface(13);
    Frame();
    EXPECT_EQ(sounds->played.back(), "grass");
    EXPECT_NE(vehicle->GetFadingSound(), 0u);
    // A third surface waits while one fades.
    vehicle->SetSurface(0);
    Frame();
    EXPECT_EQ(vehicle->GetSurfaceSoundKind(), 13);
    for (int i = 0; i < 20 && vehicle->GetFadingSound() != 0; ++i)
        Frame();
    EXPECT_EQ(vehicle->GetFadingSound(), 0u);
    Frame();
    EXPECT_EQ(vehicle->GetSurfaceSoundKind(), 0);
    // The load drops to 0.11: the loop fades and the kind is none.
    vehicle->SetEngineLoad(0.11f);
    Frame();
    EXPECT_EQ(vehicle->GetSurfaceSound(), 0u);
    EXPECT_EQ(vehicle->GetSurfaceSoundKind(), 19);
    EXPECT_NE(vehicle->GetFadingSound(), 0u);
}

TEST_F(EngineSoundTest, WithoutASoundSetNothingHappens)
{
    vehicle->withSounds = false;
    vehicle->SetEngineLoad(1.0f);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(vehicle->GetEngineLevel(), 0.0f);
    EXPECT_TRUE(sounds->played.empty());
}

TEST_F(GroundVehicleTest, RecordKeepsTheEngineLoadAndStopTimer)
{
    auto vehicle = MakeVehicle();
    vehicle->SetEngineLoad(0.75f);
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { vehicle->Serialize(out); }));
    auto back = MakeVehicle();
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
        back->Serialize(in);
        EXPECT_FALSE(in.HasReadError());
    }));
    EXPECT_EQ(back->GetEngineLoad(), 0.75f);
    EXPECT_EQ(back->GetEngineStopTimer(), 0.0f);
}

} // namespace
} // namespace unit_test
