// The Roridu: its wheels' set-up and material, the drive states from the
// player's throttle, the three steering axles, the axles' water state with
// the splash, tracks, capsule use, hooking, aim readiness, the climate, the
// actor's drop in water, the use key, the save record and the server's
// update with its byte wheel angles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "ZeveDed/Entities/Items/RoriduCapsule.h"
#include "ZeveDed/Shell/TrackMaterialTable.h"
#include "script/qlr_scriptcontext.h"
#include "datalib/generated/TemplateRecords.h"
#include "roridu_bench.h"
#include "net/qlr_nethost.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "net/net_packet.h"
#include "support/identity.h"
#include "support/memory_save.h"

namespace unit_test {
namespace {

using game::GroundContact;
using game::Roridu;
using game::RoriduDriveState;

TEST_F(RoriduTest, SixWheelsSitAtTheSteeringBonesWithTheRowsSuspension)
{
    auto roridu = MakeRoridu();
    ASSERT_NE(roridu->GetGroundVehicleRow(), nullptr);
    std::array<qlr::Vector3, 6> bones;
    for (unsigned i = 0; i < 6; ++i)
        bones[i] = qlr::Vector3(float(40 - 40 * int(i / 2)), (i & 1) ? 30.0f : -30.0f, 5.0f);
    const auto wheels = Roridu::LayoutWheels(Row(*roridu), bones, 16.0f);
    for (unsigned i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const qlr::Vector3 expected = bones[i] + qlr::Vector3(0.0f, (i & 1) ? 8.0f : -8.0f, 14.0f);
        EXPECT_EQ(wheels[i].connection, expected);
        EXPECT_EQ(wheels[i].direction, qlr::Vector3(0.0f, 0.0f, -32.0f));
        EXPECT_EQ(wheels[i].radius, 16.0f);
        EXPECT_EQ(wheels[i].params.suspensionStiffness, 30.0f);
        EXPECT_EQ(wheels[i].params.suspensionCompression, 5.0f);
        EXPECT_EQ(wheels[i].params.suspensionDamping, 3.0f);
        EXPECT_EQ(wheels[i].params.maxSuspensionTravel, 24.0f);
        EXPECT_FLOAT_EQ(wheels[i].params.rollInfluence, 0.2f);
    }
}

TEST_F(RoriduTest, WheelMaterialFollowsTheTerrainUpgrades)
{
    const struct {
        std::uint32_t upgrades;
        const char* name;
    } cases[] = {
        {0, "material/bulletroriduwheel"},
        {Roridu::UpgradeSnow, "material/bulletroriduwheel_grimtread"},
        {Roridu::UpgradeMud, "material/bulletroriduwheel_mud"},
        {Roridu::UpgradeSnow | Roridu::UpgradeMud, "material/bulletroriduwheel_grimtread_mud"},
        {Roridu::UpgradeVolcanic, "material/bulletroriduwheel"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Roridu::WheelMaterialName(c.upgrades), c.name) << c.upgrades;
}

// The player's unit driving frame by frame at 0.1 s.
class RoriduDriveTest : public RoriduTest {
protected:
    void SetUp() override
    {
        RoriduTest::SetUp();
        roridu = MakeRoridu();
        game.localUnit = roridu.get();
        GroundServices().hasInput = true;
        roridu->SetDriveState(RoriduDriveState::Braked);
    }
    void TearDown() override
    {
        game.localUnit = nullptr;
        roridu.reset();
        RoriduTest::TearDown();
    }
    void Frame(float throttle, float steer = 0.0f)
    {
        GroundServices().input.throttle[0] = throttle;
        GroundServices().input.steeringDirect = steer;
        Tick(0.1f);
        roridu->UpdateDrive();
    }
    std::unique_ptr<BenchRoridu> roridu;
};

TEST_F(RoriduDriveTest, ReleasedAtSpeedItStopsBeforeItMayReverse)
{
    FakeWheels* wheels = roridu->Wheels();
    Frame(1.0f);
    EXPECT_EQ(roridu->GetDriveState(), RoriduDriveState::Driving);
    wheels->speed = 30.0f;
    Frame(1.0f);
    // Half the top speed: half the power.
    EXPECT_FLOAT_EQ(wheels->force[0], 0.5f * 800.0f);
    EXPECT_EQ(wheels->brake[3], 0.0f);

    // Released: the throttle coasts on throttleHold^4, then the state
    // turns to Stopping.
    Frame(0.0f);
    EXPECT_EQ(roridu->GetDriveState(), RoriduDriveState::Driving);
    EXPECT_NEAR(roridu->GetLastThrottle(), std::pow(0.9f, 4.0f), 1e-5f);
    for (int i = 0; i < 12 && roridu->GetDriveState() == RoriduDriveState::Driving; ++i)
        Frame(0.0f);
    ASSERT_EQ(roridu->GetDriveState(), RoriduDriveState::Stopping);
    EXPECT_EQ(wheels->brake[0], 100.0f);

    // Backwards while faster than 7 km/h: still stopping, no force.
    wheels->force.assign(6, 55.0f);
    Frame(-1.0f);
    EXPECT_EQ(roridu->GetDriveState(), RoriduDriveState::Stopping);
    EXPECT_EQ(wheels->force[0], 55.0f);
    wheels->speed = 5.0f;
    Frame(-1.0f);
    EXPECT_EQ(roridu->GetDriveState(), RoriduDriveState::Reversing);
    for (float f : wheels->force)
        EXPECT_FLOAT_EQ(f, (1.0f - 5.0f / 20.0f) * 400.0f);
    EXPECT_EQ(roridu->GetThrottleHold(), 0.0f);
}

TEST_F(RoriduDriveTest, NoFuelNoDrive)
{
    roridu->GetOwner()->SetFuel(0.0f);
    Frame(1.0f);
    EXPECT_EQ(roridu->GetDriveState(), RoriduDriveState::Braked);
    EXPECT_EQ(roridu->Wheels()->force[0], 0.0f);
}

TEST_F(RoriduDriveTest, SteeringStaysWithinItsLimitAndTheRearAxleTurnsTheOtherWay)
{
    FakeWheels* wheels = roridu->Wheels();
    for (int i = 0; i < 40; ++i) {
        Frame(0.0f, -1.0f);
        ASSERT_LE(std::fabs(roridu->GetSteering()), Roridu::MaxSteering + 1e-6f);
    }
    EXPECT_NEAR(roridu->GetSteering(), Roridu::MaxSteering, 1e-4f);
    const float s = roridu->GetSteering();
    EXPECT_FLOAT_EQ(wheels->steer[0], s * (1.0f - 0.1f));
    EXPECT_FLOAT_EQ(wheels->steer[1], s * (1.0f + 0.1f));
    EXPECT_FLOAT_EQ(wheels->steer[2], s * 0.9f * 0.5f);
    // A negative rear ratio steers the rear wheels against the front.
    EXPECT_LT(wheels->steer[4], 0.0f);
    EXPECT_LT(wheels->steer[5], 0.0f);
    EXPECT_FLOAT_EQ(wheels->steer[5], s * 1.1f * -0.25f);
    for (int i = 0; i < 40; ++i)
        Frame(0.0f, 1.0f);
    EXPECT_NEAR(roridu->GetSteering(), -Roridu::MaxSteering, 1e-4f);
}

TEST_F(RoriduDriveTest, ANaNRowNeverReachesTheWheels)
{
    // Top speeds of 0 allow no drive rather than a division by zero.
    roridu->ApplyDrive(1.0f, 0.0f, 800.0f);
    for (float f : roridu->Wheels()->force)
        EXPECT_EQ(f, 0.0f);
    roridu->ApplyDrive(1.0f, std::nanf(""), 800.0f);
    for (float f : roridu->Wheels()->force)
        EXPECT_EQ(f, 0.0f);
    roridu->ApplyDrive(1.0f, 60.0f, std::nanf(""));
    for (float f : roridu->Wheels()->force)
        EXPECT_EQ(f, 0.0f);
}

// The ground effects of one visible frame.
class RoriduGroundTest : public RoriduTest {
protected:
    void SetUp() override
    {
        RoriduTest::SetUp();
        roridu = MakeRoridu();
        for (unsigned i = 0; i < 6; ++i)
            roridu->Wheels()->Touch(i, Material(13), qlr::Vector3(float(i) * 10.0f, 7.0f, 2.0f));
    }
    void TearDown() override
    {
        roridu.reset();
        RoriduTest::TearDown();
    }
    void Wet(std::initializer_list<unsigned> wheels)
    {
        for (unsigned i : wheels)
            roridu->Wheels()->Touch(i, Material(5), qlr::Vector3(float(i) * 10.0f, 7.0f, -3.0f));
    }
    // A physics step and a visible frame.
    void Step()
    {
        roridu->EOnPostSimulate(nullptr, 0.1f);
        roridu->UpdateGroundEffects();
    }
    std::unique_ptr<BenchRoridu> roridu;
};

TEST_F(RoriduGroundTest, OneFrontWheelInWaterChangesNothingTwoEnterWithASplashAtWheelZero)
{
    Wet({0});
    Tick(0.1f);
    Step();
    EXPECT_FALSE(roridu->IsInWater());
    EXPECT_EQ(roridu->GetGroundFlags() & Roridu::FrontAxleInWater, 0u);

    // The dust step of the frame takes the default surface for the wheel
    // under its cursor (too little spin), so the frame whose cursor is on
    // wheel 1 sees one wheel in; the next one sees both.
    Wet({1});
    Step();
    EXPECT_FALSE(roridu->IsInWater());
    Step();
    EXPECT_TRUE(roridu->IsInWater());
    EXPECT_NE(roridu->GetGroundFlags() & Roridu::FrontAxleInWater, 0u);
    EXPECT_EQ(roridu->GetGroundFlags() & Roridu::RearAxleInWater, 0u);
    EXPECT_EQ(roridu->sounds, std::vector<std::string>{"towater"});
    const game::StandInGroundVehicleServices::Effect* splash = nullptr;
    for (auto& effect : GroundServices().effects)
        if (effect->particle == 67)
            splash = effect.get();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->entity->GetOrigin(), roridu->GetGroundContacts()[0].contactPoint);
    EXPECT_TRUE(splash->entity->IsFlagSet(0x8000));

    // Both front wheels out again: the Roridu leaves the water.
    for (unsigned i : {0u, 1u})
        roridu->Wheels()->Touch(i, Material(13), qlr::Vector3(float(i) * 10.0f, 7.0f, 2.0f));
    Step();
    EXPECT_FALSE(roridu->IsInWater());
    EXPECT_EQ(roridu->sounds.back(), "fromwater");
}

TEST_F(RoriduGroundTest, WithoutAmphibiousItNeverEntersWater)
{
    roridu->SetAmphibious(false);
    Wet({0, 1, 2, 3, 4, 5});
    Tick(0.1f);
    Step();
    Step();
    EXPECT_FALSE(roridu->IsInWater());
    EXPECT_EQ(roridu->GetGroundFlags() & 0x300u, 0u);
}

TEST_F(RoriduGroundTest, ATrackPointWithinTwoOfTheLastIsSkipped)
{
    Tick(0.1f);
    roridu->SetOrigin(qlr::Vector3(100.0f, 0.0f, 0.0f));
    Step();
    EXPECT_EQ(roridu->trackPoints.size(), 6u);
    EXPECT_NEAR(roridu->GetGroundContactShare(), 1.0f, 1e-5f);
    roridu->SetOrigin(qlr::Vector3(101.0f, 0.0f, 0.0f));
    Step();
    EXPECT_EQ(roridu->trackPoints.size(), 6u);
    roridu->SetOrigin(qlr::Vector3(101.5f, 0.0f, 0.0f));
    Step();
    EXPECT_EQ(roridu->trackPoints.size(), 12u);
}

TEST_F(RoriduGroundTest, BrakedAndStillItLeavesNoTrack)
{
    roridu->SetDriveState(RoriduDriveState::Braked);
    Tick(0.1f);
    Step();
    EXPECT_TRUE(roridu->trackPoints.empty());
}

// A Roridu that lays its tracks as decals on the ground it touches.
class TrackingRoridu : public SoundingUnitOf<game::Roridu> {
public:
    bool IsCargo() override { return game::Roridu::IsCargo(); }
};

// Six wheels on the decal ground, the track material on surface 13.
class RoriduTrackTest : public RoriduTest {
protected:
    void SetUp() override
    {
        RoriduTest::SetUp();
        ground = std::make_unique<TrackGround>(world);
        ASSERT_TRUE(identity::IsSameItem(ground->manager.get(), qlr::DecalManager::GetCurrent()));
        // The table holds a reference of its own.
        ground->material->AddRef();
        GetTrackMaterials().Set(13, ground->material);
        roridu = MakeUnit<TrackingRoridu>();
        roridu->BuildGroundContacts();
        roridu->GiveWheels(6);
        Tick(0.1f);
    }
    void TearDown() override
    {
        if (roridu)
            roridu->DestroyWheelEntities(); // ends the tracks
        roridu.reset();
        GetTrackMaterials().Reset();
        ground.reset();
        RoriduTest::TearDown();
    }
    // The Roridu at x with every wheel on the surface, each 40 units apart
    // across; then a physics step and a visible frame.
    void DriveTo(float x, unsigned surface = 13)
    {
        roridu->SetOrigin(qlr::Vector3(x, 0.0f, 0.0f));
        for (unsigned i = 0; i < 6; ++i) {
            roridu->Wheels()->Touch(i, Material(surface), qlr::Vector3(x, 40.0f + 40.0f * float(i), 0.0f));
            roridu->Wheels()->contacts[i].entity = ground->entity.get();
        }
        roridu->EOnPostSimulate(nullptr, 0.1f);
        roridu->UpdateGroundEffects();
    }
    std::unique_ptr<TrackGround> ground;
    std::unique_ptr<TrackingRoridu> roridu;
};

TEST_F(RoriduTrackTest, EachWheelLaysItsTrackOnTheGroundAndEndsItWhenItLifts)
{
    // The dust step of a frame takes the default surface (no tracks) for
    // the wheel under its cursor, wheel 0 in the first frame.
    DriveTo(100.0f);
    EXPECT_EQ(roridu->GetTrack(0).decal, nullptr);
    for (unsigned i = 1; i < 6; ++i) {
        ASSERT_NE(roridu->GetTrack(i).decal, nullptr) << i;
        EXPECT_EQ(roridu->GetTrack(i).decal->GetPointCount(), 1u) << i;
        EXPECT_EQ(roridu->GetTrack(i).distance, 0.0f);
        EXPECT_EQ(roridu->GetTrack(i).lastContactPoint, qlr::Vector3(100.0f, 40.0f + 40.0f * float(i), 0.0f));
    }
    qlr::LandMarkDecal* first = roridu->GetTrack(1).decal;
    for (float x = 110.0f; x <= 150.0f; x += 10.0f)
        DriveTo(x);
    EXPECT_EQ(identity::SerialOf(roridu->GetTrack(1).decal), identity::SerialOf(first)) << "the strip grows";
    // The frame that passed wheel 1 by is made up by the next point.
    EXPECT_NEAR(roridu->GetTrack(1).distance, 50.0f, 1e-3f);
    EXPECT_TRUE(first->HasGeometry());
    EXPECT_FALSE(first->IsFinalized());
    // Within 2 units of the last wheel point nothing is added.
    roridu->SetOrigin(qlr::Vector3(151.0f, 0.0f, 0.0f));
    roridu->UpdateGroundEffects();
    EXPECT_NEAR(roridu->GetTrack(1).distance, 50.0f, 1e-3f);

    // Wheel 1 lifts: its track ends (the strip is finished, fading), the
    // others go on.
    roridu->SetOrigin(qlr::Vector3(160.0f, 0.0f, 0.0f));
    roridu->Wheels()->Lift(1);
    roridu->EOnPostSimulate(nullptr, 0.1f);
    roridu->UpdateGroundEffects();
    EXPECT_EQ(roridu->GetTrack(1).decal, nullptr);
    EXPECT_EQ(roridu->GetTrack(1).distance, 0.0f);
    EXPECT_TRUE(first->IsFinalized());
    EXPECT_NE(roridu->GetTrack(2).decal, nullptr);
    // Down again, a new strip starts.
    DriveTo(170.0f);
    ASSERT_NE(roridu->GetTrack(1).decal, nullptr);
    EXPECT_FALSE(roridu->GetTrack(1).decal->IsFinalized()) << "a strip of its own, not the finished one";
    EXPECT_EQ(roridu->GetTrack(1).distance, 0.0f);
}

TEST_F(RoriduTrackTest, NoTrackWithoutATrackMaterialAndNoneAfloat)
{
    DriveTo(100.0f, 14);
    DriveTo(120.0f, 14);
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(roridu->GetTrack(i).decal, nullptr) << i;
    // A strip on the track surface, then every axle in the water: all
    // tracks end.
    DriveTo(140.0f);
    DriveTo(150.0f);
    DriveTo(160.0f);
    qlr::LandMarkDecal* first = roridu->GetTrack(2).decal;
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->HasGeometry());
    for (unsigned step = 0; step < 3; ++step) {
        roridu->SetOrigin(qlr::Vector3(170.0f + 10.0f * float(step), 0.0f, 0.0f));
        for (unsigned i = 0; i < 6; ++i)
            roridu->Wheels()->Touch(i, Material(5), qlr::Vector3(170.0f, 40.0f * float(i), -3.0f));
        roridu->EOnPostSimulate(nullptr, 0.1f);
        roridu->UpdateGroundEffects();
    }
    ASSERT_TRUE(roridu->IsInWater());
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(roridu->GetTrack(i).decal, nullptr) << i;
    EXPECT_TRUE(first->IsFinalized());
}

TEST_F(RoriduTest, CapsulesAreUsedInTheirOrder)
{
    const struct {
        std::vector<int> carried;
        std::vector<int> left;
    } cases[] = {
        {{3520, 3521}, {3521}},
        {{3521}, {}},
        {{3218, 3520}, {3520}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        auto roridu = MakeRoridu();
        roridu->AddEquipmentByTemplate(501, true);
        game::EquipmentRack* rack = roridu->GetRack();
        ASSERT_NE(rack, nullptr);
        for (int id : c.carried)
            rack->RackAdd(-1, MakeItem(id), false, true);
        roridu->MarkCapsuleUse();
        roridu->ConsumeCapsuleItem();
        std::vector<int> left;
        for (const game::Item* item : rack->GetItems())
            if (item->GetTemplateId() != 501)
                left.push_back(item->GetTemplateId());
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(roridu->GetFlags() & Roridu::CapsuleUsePending, 0);
    }
    // Without a rack only the flag clears.
    auto bare = MakeRoridu();
    bare->MarkCapsuleUse();
    bare->ConsumeCapsuleItem();
    EXPECT_EQ(bare->GetFlags() & Roridu::CapsuleUsePending, 0);
}

TEST_F(RoriduTest, TheUseKeyDeploysTheCapsuleAtAStandingCommandCentre)
{
    auto roridu = MakeRoridu();
    auto centre = MakeUnit<BenchUnit>();
    roridu->AddEquipmentByTemplate(501, true);
    auto* capsule = dynamic_cast<game::RoriduCapsule*>(MakeItem(Roridu::DeployingCapsule, "RoriduCapsule"));
    ASSERT_NE(capsule, nullptr);
    roridu->GetRack()->RackAdd(-1, capsule, false, true);
    GroundServices().commandCenter = centre.get();
    // Known to the scripts, as the game's entities are, so that the capsule
    // keeps it.
    qlr::ScriptContext::RegisterInstance(centre.get());
    // Not standing: nothing.
    roridu->ToggleCargoHook(nullptr);
    EXPECT_EQ(capsule->GetCapsuleState(), game::RoriduCapsule::CLOSED);
    GroundServices().standing = true;
    // The use key sends no source and still acts.
    roridu->ToggleCargoHook(nullptr);
    EXPECT_EQ(capsule->GetCapsuleState(), game::RoriduCapsule::OPENING);
    EXPECT_EQ(identity::SerialOf(capsule->GetHackTarget()), identity::SerialOf(centre.get()));
    qlr::ScriptContext::UnregisterInstance(centre.get());
}

TEST_F(RoriduTest, HookedOnlyWithAWheelOnTheGroundOrInWater)
{
    auto roridu = MakeRoridu();
    roridu->CreatePhysics(0);
    roridu->GetPhysics()->SetActive(1);
    EXPECT_FALSE(roridu->CanBeHooked(nullptr, true)) << "no wheel on the ground";
    game.loading = true;
    EXPECT_TRUE(roridu->CanBeHooked(nullptr, true)) << "while a save loads";
    game.loading = false;
    roridu->EnterWater(0.0f, 0.0f);
    EXPECT_TRUE(roridu->CanBeHooked(nullptr, true));
    EXPECT_FALSE(roridu->CanBeHooked(nullptr, false)) << "not highlighted";

    auto rizir = MakeUnit<BenchUnit>();
    roridu->OnHooked(rizir.get());
    EXPECT_TRUE(roridu->IsCargo());
    EXPECT_EQ(identity::SerialOf(roridu->GetCargoTransfer()), identity::SerialOf(rizir.get()));
    EXPECT_FALSE(roridu->CanBeHooked(nullptr, true)) << "already cargo";
    // The reference follows the Rizir away.
    rizir.reset();
    EXPECT_FALSE(roridu->IsCargo());
}

TEST_F(RoriduTest, WhileHookedTheTriggerStaysReleased)
{
    auto roridu = MakeRoridu();
    roridu->AddEquipmentByTemplate(501, true);
    auto rizir = MakeUnit<BenchUnit>();
    roridu->OnHooked(rizir.get());
    roridu->SetFireTrigger(1.0f, true);
    EXPECT_EQ(roridu->GetRack()->m_trigger, 0.0f);
    roridu->OnUnhooked();
    roridu->SetFireTrigger(1.0f, true);
    EXPECT_EQ(roridu->GetRack()->m_trigger, 1.0f);
}

TEST_F(RoriduTest, AimReadinessByThePitchDifference)
{
    const struct {
        float ballistic;
        float view;
        float readiness;
    } cases[] = {
        {10.0f, -10.0f, 1.0f}, {10.0f, -6.0f, 0.5f}, {10.0f, -2.0f, 0.0f}, {10.0f, 30.0f, 0.0f},
        {-5.0f, 365.0f, 1.0f}, // the view pitch is wrapped first
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Roridu::AimReadinessOf(c.ballistic, c.view), c.readiness, 1e-5f) << c.view;
    auto roridu = MakeRoridu();
    roridu->UpdateAimReadiness(false, 0.0f);
    EXPECT_EQ(roridu->GetAimReadiness(), 0.0f);
}

TEST_F(RoriduTest, TheCameraKeyNamesTheModeLeftAndTheNextRefreshSwitches)
{
    auto roridu = MakeRoridu();
    EXPECT_EQ(roridu->ChooseCameraMode(), 0) << "no item: the cockpit";
    roridu->AddEquipmentByTemplate(501, true);
    ASSERT_NE(roridu->GetRack(), nullptr);
    // An active weapon.
    game::Item* item = MakeWeapon(702);
    ASSERT_NE(item, nullptr);
    roridu->GetRack()->RackAdd(-1, item, false, true);
    game::EquipmentRack::SetActive(item, true);
    roridu->GetRack()->m_typeOneItem = item;
    game.localUnit = roridu.get();
    roridu->RefreshCameraMode();
    ASSERT_EQ(roridu->GetCameraMode(), 1);
    const struct {
        int left;
        const char* event;
        int next;
    } presses[] = {{1, "unit_cam1st", 2}, {2, "unit_cam3rd", 1}};
    for (const auto& press : presses) {
        roridu->ToggleCamera(true);
        EXPECT_EQ(roridu->GetCameraMode(), press.left);
        ASSERT_FALSE(game.events.empty());
        EXPECT_EQ(game.events.back(), press.event);
        roridu->RefreshCameraMode();
        EXPECT_EQ(roridu->GetCameraMode(), press.next);
        EXPECT_EQ(roridu->IsCameraExterior(), press.next == 2);
    }
    game.localUnit = nullptr;
}

TEST_F(RoriduTest, HostileOnlyOnVolcanicIslandsWithoutTheUpgrade)
{
    auto roridu = MakeRoridu();
    const struct {
        int kind;
        std::uint32_t upgrades;
        bool hostile;
    } cases[] = {{4, 0, false}, {5, 0, true}, {6, 0, false}, {0, 0, false}, {5, Roridu::UpgradeVolcanic, false}};
    for (const auto& c : cases) {
        GroundServices().climateKind = c.kind;
        roridu->GetOwner()->RemoveUpgradeFlags(0xFFFFFFFFu);
        roridu->GetOwner()->AddUpgradeFlags(c.upgrades);
        EXPECT_EQ(roridu->IsInHostileClimate(), c.hostile) << c.kind;
    }
}

TEST_F(RoriduTest, TheAIAimErrorScalesTheOverAimByDifficultyAndSkill)
{
    auto tables = GroundTables();
    tables["EntityStyle"][11]["OverAim"] = 2.0f;
    Store(tables);
    GroundServices().localDifficulty = 5.0f;
    GroundServices().otherDifficulty = 3.0f;
    auto roridu = MakeRoridu();
    ASSERT_TRUE(roridu->PrepareAI(false));
    EXPECT_FLOAT_EQ(roridu->GetAimError(), 2.0f * 3.0f * (1.0f - roridu->GetSkill()));
}

TEST_F(RoriduTest, NobodyLeavesInWater)
{
    auto roridu = MakeRoridu();
    roridu->EnterWater(0.0f, 0.0f);
    roridu->DropActor();
    EXPECT_EQ(GroundServices().radio, std::vector<int>{69});
}

TEST_F(RoriduTest, LinkedObjectIsDroppedWhenItGoes)
{
    auto roridu = MakeRoridu();
    auto object = MakeUnit<BenchUnit>();
    EXPECT_TRUE(roridu->SetLinkedObject(object.get()));
    EXPECT_FALSE(roridu->OnObjectRemoved(roridu.get()));
    EXPECT_TRUE(roridu->OnObjectRemoved(object.get()));
    EXPECT_EQ(roridu->GetLinkedObject(), nullptr);
    roridu->SetLinkedObject(object.get());
    object.reset();
    EXPECT_EQ(roridu->GetLinkedObject(), nullptr);
}

TEST_F(RoriduTest, RecordRoundTrip)
{
    auto roridu = MakeRoridu();
    roridu->SetLanded(true);
    roridu->SetAmphibious(false);
    roridu->SetDriveState(RoriduDriveState::Reversing);
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { roridu->Serialize(out); }));
    auto back = MakeRoridu();
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
        back->Serialize(in);
        EXPECT_FALSE(in.HasReadError());
    }));
    EXPECT_EQ(back->GetFlags() & (Roridu::PlaceOnGround | Roridu::Amphibious), Roridu::PlaceOnGround);
    // A loaded Reversing state starts reversing at once.
    EXPECT_EQ(back->GetDriveState(), RoriduDriveState::Reversing);
    EXPECT_EQ(back->Wheels()->brake[0], 0.0f);
    EXPECT_EQ(back->GetCameraMode(), roridu->GetCameraMode());
}

// The update a server Roridu writes, as bytes, and its reading.
std::vector<unsigned char> RoriduUpdate(Roridu& roridu)
{
    NetTestPacket packet(512);
    qlr::PacketSerializeOutputAdapter writer(packet.get(), nullptr);
    roridu.WriteRoriduUpdate(writer);
    EXPECT_FALSE(writer.HasError());
    return packet.Bytes(writer.GetLength());
}

bool ReceiveRoridu(qlr::uint peer, Roridu* roridu, const std::vector<unsigned char>& bytes)
{
    NetTestPacket packet(bytes);
    qlr::PacketSerializeInputAdapter reader(packet.get(), nullptr);
    return Roridu::ReadRoriduUpdate(peer, roridu, reader);
}

TEST_F(RoriduTest, ServerUpdateCarriesTheWheelAnglesAsBytes)
{
    auto server = MakeRoridu();
    FakeWheels* wheels = server->Wheels();
    const float angles[6] = {-9.5f, -3.3f, 0.0f, 1.25f, 4.0f, 9.9f};
    for (unsigned i = 0; i < 6; ++i)
        wheels->angle[i] = angles[i];
    Tick(0.1f);
    server->UpdateWheels();
    server->SetViewHeading(30.0f);
    const std::vector<unsigned char> bytes = RoriduUpdate(*server);

    auto client = MakeRoridu();
    const unsigned dropped = Roridu::GetDroppedRoriduUpdates();
    ASSERT_TRUE(ReceiveRoridu(qlr::NetHost::SERVER_PEER, client.get(), bytes));
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_NEAR(client->GetWheelAngle(i), angles[i], 20.0f / 255.0f) << i;
    EXPECT_NEAR(client->GetViewHeading(), 30.0f, 1e-4f);

    // From any other peer, or cut short, nothing is taken.
    auto untouched = MakeRoridu();
    EXPECT_FALSE(ReceiveRoridu(3, untouched.get(), bytes));
    EXPECT_FALSE(ReceiveRoridu(qlr::NetHost::SERVER_PEER, untouched.get(),
                               std::vector<unsigned char>(bytes.begin(), bytes.begin() + 9)));
    EXPECT_FALSE(ReceiveRoridu(qlr::NetHost::SERVER_PEER, untouched.get(),
                               std::vector<unsigned char>(bytes.begin(), bytes.end() - 3)));
    EXPECT_EQ(untouched->GetWheelAngle(0), 0.0f);
    EXPECT_EQ(untouched->GetViewHeading(), 0.0f);
    EXPECT_EQ(Roridu::GetDroppedRoriduUpdates(), dropped + 2);
}

TEST_F(RoriduTest, UpdateWithAnUnsafeSteeringIsDropped)
{
    auto client = MakeRoridu();
    for (float steering : {std::nanf(""), 5.0f, -INFINITY}) {
        NetTestPacket packet(512);
        qlr::PacketSerializeOutputAdapter writer(packet.get(), nullptr);
        writer.WriteFloat(steering);
        writer.WriteUByte(0);
        writer.WriteFloat(0.0f);
        writer.WriteFloat(0.0f);
        client->WriteNetworkUpdate(writer);
        EXPECT_FALSE(ReceiveRoridu(qlr::NetHost::SERVER_PEER, client.get(), packet.Bytes(writer.GetLength())))
            << steering;
        EXPECT_EQ(client->GetSteering(), 0.0f);
    }
}

} // namespace
} // namespace unit_test
