// The vehicle's common model: the telemetry link with its countdown and
// radio messages, the signal quality, the sound curves and their debug
// graph, and the placement by an animation during cutscenes.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>

#include "ZeveDed/Entities/Interactive/Units/SoundCurve.h"
#include "core/qlr_serialize.h"
#include "files/qlr_xml.h"
#include "models/qlr_animation.h"
#include "models/qlr_animationsystem.h"
#include "physics/qlr_physactor.h"
#include "resources/qlr_vobject.h"
#include "support/memory_save.h"
#include "unit_bench.h"

using namespace unit_test;

namespace {

// A body whose owner is the test's entity.
class OwnedBody : public UnitBody {
public:
    qlr::PhysicsBodyOwner* GetOwner() override { return owner; }
    qlr::Entity* owner = nullptr;
};

// A model of a fixed box.
class BoxModel : public qlr::VObject {
public:
    explicit BoxModel(const qlr::AAB& box) { SetBoundingBox(box, 1.0f); }
};

class VehicleTest : public UnitTest {
protected:
    // A vehicle in storage slot 5 of player 1's side (local or not).
    std::unique_ptr<BenchVehicle> StoredVehicle(bool local)
    {
        interactive_test::FakePlayer& side = *game.players[1];
        side.local = local;
        auto vehicle = MakeUnit<BenchVehicle>();
        auto& slot = side.storage[5];
        slot = std::make_unique<game::EntityBasic>();
        slot->SetSlot(5);
        slot->BindPlayer(&side);
        slot->SetStyleId(11);
        slot->Adopt(vehicle.get());
        return vehicle;
    }
    // Out of range for that many seconds in steps of a tenth.
    void Away(game::Vehicle& vehicle, int tenths)
    {
        for (int i = 0; i < tenths; ++i) {
            Tick(0.1f);
            vehicle.UpdateTelemetry(false);
        }
    }
    // Counts the countdown down in the game's slices of 1/60 s; the slices
    // it took to destroy the vehicle (-1: it was not).
    int CountDown(game::Vehicle& vehicle, int limit)
    {
        for (int i = 1; i <= limit; ++i) {
            vehicle.UpdateDestructCountdown();
            if (vehicle.GetHealth() <= 0.0f)
                return i;
        }
        return -1;
    }
};

TEST_F(VehicleTest, TelemetryLossIsDeclaredAfterTheReactionAndCountsDownToDestruction)
{
    // A short absence and back: nothing declared, nothing said.
    auto brief = StoredVehicle(true);
    Away(*brief, 29);
    EXPECT_TRUE(brief->HasTelemetry());
    EXPECT_NEAR(brief->GetTelemetryLossTime(), 2.9f, 1e-4f);
    brief->UpdateTelemetry(true);
    EXPECT_EQ(brief->GetTelemetryLossTime(), 0.0f);
    EXPECT_EQ(brief->GetDestructTime(), 0.0f);
    EXPECT_TRUE(Services().radio.empty());

    const struct {
        bool local;
        float seconds;
        std::vector<std::pair<int, int>> radio;
    } cases[] = {{true, 120.0f, {{32, 5}}}, {false, 6.0f, {}}};
    for (const auto& c : cases) {
        Services().Reset();
        auto vehicle = StoredVehicle(c.local);
        Away(*vehicle, 31);
        EXPECT_FALSE(vehicle->HasTelemetry()) << c.local;
        EXPECT_EQ(Services().radio, c.radio) << "out of telemetry, said for the local side only";
        EXPECT_NEAR(vehicle->GetDestructTime(), c.seconds, 0.02f) << c.local;
        const int slices = CountDown(*vehicle, int(c.seconds * 60.0f) + 10);
        EXPECT_NEAR(slices, int(c.seconds * 60.0f), 3) << c.local;
    }

    // Coming back before the end cancels the countdown (message 33).
    Services().Reset();
    auto back = StoredVehicle(true);
    Away(*back, 31);
    CountDown(*back, 600);
    EXPECT_GT(back->GetHealth(), 0.0f);
    back->UpdateTelemetry(true);
    EXPECT_TRUE(back->HasTelemetry());
    EXPECT_EQ(back->GetDestructTime(), 0.0f);
    EXPECT_EQ(Services().radio, (std::vector<std::pair<int, int>>{{32, 5}, {33, 5}}));
    EXPECT_EQ(CountDown(*back, 8000), -1);
}

TEST_F(VehicleTest, TheSignalFadesBetweenTheNoiseDistancesOfTheCarrierRange)
{
    auto vehicle = StoredVehicle(true);
    EXPECT_FLOAT_EQ(vehicle->GetFuelWarning(), 0.2f);
    // No carrier: the largest distance, no signal.
    EXPECT_FLOAT_EQ(vehicle->GetVisibilityFactor(), 0.0f);
    auto carrier = MakeUnit<BenchVehicle>();
    auto& side = *game.players[1];
    side.carrier = std::make_unique<game::EntityBasic>(game::EntityBasic::KindCarrier, -1);
    side.carrier->Adopt(carrier.get());
    // A range of 10 (1000 world units); the noise runs from 680 to 1320.
    const struct {
        float distance;
        float signal;
    } cases[] = {{0.0f, 1.0f}, {679.0f, 1.0f}, {1000.0f, 0.5f}, {1320.0f, 0.0f}, {5000.0f, 0.0f}};
    side.telemetryRange = 10.0f;
    for (const auto& c : cases) {
        vehicle->SetOrigin(qlr::Vector3(c.distance, 0.0f, 500.0f));
        EXPECT_NEAR(vehicle->GetVisibilityFactor(), c.signal, 1e-5f) << c.distance;
    }
    // A vehicle outside storage always has a full signal.
    auto loose = MakeUnit<BenchVehicle>();
    EXPECT_FLOAT_EQ(loose->GetVisibilityFactor(), 1.0f);
}

TEST_F(VehicleTest, SoundCurvesShapeVolumeAndFrequencyAndAnEmptyCurveStaysFinite)
{
    const game::SoundCurve curve{10.0f, 30.0f, 4.0f, 0.5f, 2.0f};
    const struct {
        float x;
        float volume;
        float frequency;
    } cases[] = {{5.0f, 0.0f, 0.5f},   {10.0f, 0.0f, 0.5f},  {14.0f, 0.5f, 0.7f}, {20.0f, 1.0f, 1.0f},
                 {26.0f, 0.5f, 1.3f},  {30.0f, 0.0f, 1.5f},  {31.0f, 0.0f, 2.0f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(curve.Volume(c.x), c.volume, 1e-5f) << c.x;
        EXPECT_NEAR(curve.Frequency(c.x), c.frequency, 1e-5f) << "the slope runs to freqmax - 1; " << c.x;
    }
    // The new curve (0, 0, 0, 1, 1) at 0: freqmin and silence, no NaN.
    const game::SoundCurve empty;
    EXPECT_EQ(empty.Frequency(0.0f), 1.0f);
    EXPECT_EQ(empty.Volume(0.0f), 0.0f);
    const game::SoundCurve reversed{5.0f, 1.0f, 0.0f, 0.25f, 3.0f};
    EXPECT_EQ(reversed.Frequency(3.0f), 0.25f);
    EXPECT_EQ(reversed.Volume(3.0f), 0.0f);

    // Read from a sound's attributes; a missing one reads 0.
    qlr::TiXmlDocument document;
    document.Parse("<sound begin=\"1\" end=\"9.5\" freqmin=\"0.8\" freqmax=\"nan\"/>");
    const game::SoundCurve read = game::SoundCurve::FromElement(document.RootElement());
    EXPECT_EQ(read.begin, 1.0f);
    EXPECT_EQ(read.end, 9.5f);
    EXPECT_EQ(read.topwidth, 0.0f);
    EXPECT_FLOAT_EQ(read.freqmin, 0.8f);
    EXPECT_EQ(read.freqmax, 0.0f) << "a value that is no number reads 0";
    // A vehicle without a sound set reads the new curve.
    auto vehicle = MakeUnit<BenchVehicle>();
    const game::SoundCurve none = vehicle->ReadSoundCurve("engine");
    EXPECT_EQ(none.freqmin, 1.0f);
    EXPECT_EQ(none.end, 0.0f);
}

TEST_F(VehicleTest, TheDebugGraphSpansTheUnitSquareInFrontOfTheCamera)
{
    const qlr::Matrix43 camera(true);
    const qlr::Vector3 corner = game::Vehicle::GraphPoint(0.0f, 0.0f, camera, 1.0f);
    EXPECT_EQ(corner, qlr::Vector3(128.0f, 64.0f, -16.0f));
    EXPECT_EQ(game::Vehicle::GraphPoint(1.0f, 1.0f, camera, 1.0f), qlr::Vector3(128.0f, -64.0f, 16.0f));
    game::Vehicle::DrawSoundCurve(game::SoundCurve{0.0f, 1.0f, 0.5f, 0.5f, 1.0f}, 0x80112233u, camera);
    const std::vector<qlr::uint> colours = world->ShapeColors();
    ASSERT_EQ(colours.size(), 5u);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), 0x80112233u), 3);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), 0xFFEEDDCCu), 2);
}

TEST_F(VehicleTest, ThePlacementFollowsTheChannelAndAJumpGivesNoVelocity)
{
    // An animation of the placement channel (extern index 5) over three
    // frames.
    ASSERT_EQ(qlr::g_pAnimationSystem, nullptr);
    auto* system = new qlr::AnimationSystem();
    system->SetCurrent();
    system->FindOrCreateBone(qlr::CStr("placement"))->externIndex = 5;
    qlr::AnimationSource source;
    qlr::AnimChannelSource* channel = source.AddChannel("placement");
    // A built animation counts its frames up to its last key's: a fourth
    // key makes three frames.
    const qlr::Vector3 frames[4] = {{0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, {600.0f, 0.0f, 0.0f}, {600.0f, 0.0f, 0.0f}};
    for (unsigned f = 0; f < 4; ++f) {
        qlr::QKey key;
        key.SetIdentity();
        key.translation = frames[f];
        channel->AddKeyframe(key, f);
    }
    auto animationOwner = std::make_unique<qlr::Animation>();
    qlr::Animation& animation = *animationOwner;
    ASSERT_TRUE(animation.Build(&source));
    OwnedBody actorBody;
    auto vehicle = MakeUnit<BenchVehicle>();
    vehicle->CreatePhysics(1);
    // The actor controller (over a body of its own whose owner is the
    // vehicle) is stepped only while the vehicle is placed.
    actorBody.owner = vehicle.get();
    const qlr::Vector3 z(0.0f, 0.0f, 0.0f);
    vehicle->SetActorController(new qlr::PhysActorController(&actorBody, qlr::Matrix43(true), z, z, z, z, z, z, z, z, 0));
    vehicle->Body()->active = false;
    vehicle->EOnSimulate(nullptr, 0.1f);
    EXPECT_FALSE(vehicle->Body()->active) << "not placed";
    vehicle->BeginAnimatedMotion();
    EXPECT_TRUE(vehicle->IsAnimatedMotion());
    game::Vehicle::PlacementTrack track;
    track.reference.m[3] = qlr::Vector3(0.0f, 0.0f, 10.0f);
    track.wantsVelocity = true;
    track.speedScale = 1.0f;
    Tick(0.1f);
    EXPECT_EQ(vehicle->AdvanceAnimation(track, &animation, 0.0f, 0.5f), -1.0f);
    EXPECT_NEAR(vehicle->GetOrigin().x, 50.0f, 0.01f);
    EXPECT_FLOAT_EQ(vehicle->GetOrigin().z, 10.0f);
    EXPECT_NEAR(vehicle->Body()->velocity.x, 500.0f, 0.1f);
    // The controller's target follows the placement; a step wakes the body
    // and puts the vehicle there.
    EXPECT_NEAR(vehicle->GetActorController()->GetTargetMatrix().m[3].x, 50.0f, 0.01f);
    qlr::Matrix43 pushed = vehicle->IGetMatrix();
    pushed.m[3] = qlr::Vector3(-70.0f, 5.0f, 0.0f);
    vehicle->SetMatrix(pushed);
    vehicle->EOnSimulate(nullptr, 0.1f);
    EXPECT_TRUE(vehicle->Body()->active);
    EXPECT_NEAR(vehicle->GetOrigin().x, 50.0f, 0.01f);
    EXPECT_FLOAT_EQ(vehicle->GetOrigin().z, 10.0f);
    // From 50 to 600 is a jump: no velocity.
    vehicle->SetAnimationTime(track, &animation, 2.0f);
    EXPECT_NEAR(vehicle->GetOrigin().x, 600.0f, 0.01f);
    EXPECT_EQ(vehicle->Body()->velocity, qlr::Vector3(0.0f, 0.0f, 0.0f));
    // Beyond the last frame the last one holds.
    vehicle->SetAnimationTime(track, &animation, 7.5f);
    EXPECT_NEAR(vehicle->GetOrigin().x, 600.0f, 0.01f);
    vehicle->EndAnimatedMotion();
    EXPECT_FALSE(vehicle->IsAnimatedMotion());
    vehicle->SetMatrix(pushed);
    vehicle->EOnSimulate(nullptr, 0.1f);
    EXPECT_FLOAT_EQ(vehicle->GetOrigin().x, -70.0f) << "no longer placed";
    animationOwner.reset();
    delete system;
}

TEST_F(VehicleTest, TheUserBoxGrowsTheModelAheadAndTurnsWithTheVehicle)
{
    auto vehicle = MakeUnit<BenchVehicle>();
    qlr::Matrix43 at(true);
    at.m[3] = qlr::Vector3(100.0f, 0.0f, 0.0f);
    vehicle->SetMatrix(at);
    const qlr::AAB bare = vehicle->GetUserBoundBox();
    EXPECT_EQ(bare.min, at.m[3]) << "without a model: the engine's box";
    EXPECT_EQ(bare.max, at.m[3]);

    BoxModel model(qlr::AAB(-10.0f, -20.0f, -5.0f, 30.0f, 20.0f, 15.0f));
    ASSERT_NE(vehicle->SetObject(&model, ""), nullptr);
    qlr::AAB box = vehicle->GetUserBoundBox();
    EXPECT_EQ(box.min, qlr::Vector3(90.0f, -52.0f, -37.0f));
    EXPECT_EQ(box.max, qlr::Vector3(322.0f, 52.0f, 47.0f));
    // Turned a quarter to the left: ahead is +y, the box of the corners.
    at.m[0] = qlr::Vector3(0.0f, 1.0f, 0.0f);
    at.m[1] = qlr::Vector3(-1.0f, 0.0f, 0.0f);
    vehicle->SetMatrix(at);
    box = vehicle->GetUserBoundBox();
    EXPECT_EQ(box.min, qlr::Vector3(48.0f, -10.0f, -37.0f));
    EXPECT_EQ(box.max, qlr::Vector3(152.0f, 222.0f, 47.0f));
    vehicle->SetObject(nullptr, nullptr);
}

TEST_F(VehicleTest, TheRecordAddsTheCountdownAndTheLossTime)
{
    auto vehicle = MakeUnit<BenchVehicle>();
    Away(*vehicle, 31);
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { vehicle->Serialize(out); }));
    auto back = MakeUnit<BenchVehicle>();
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
        back->Serialize(in);
        EXPECT_FALSE(in.HasReadError());
    }));
    EXPECT_NEAR(vehicle->GetDestructTime(), 6.0f - 1.0f / 60.0f, 1e-5f) << "the countdown ran one slice";
    EXPECT_EQ(back->GetDestructTime(), vehicle->GetDestructTime());
    EXPECT_FLOAT_EQ(back->GetTelemetryLossTime(), 3.0f);
}

} // namespace
