// The carrier's views: the external orbit (its vertical limits in either
// order, equal limits, a stored pitch read signed), the bridge, the gunner
// view without a weapon (with and without a controlled entity) and with a
// ready weapon that takes the seat, the camera rows each view uses, the
// engine display, the choice of view and camera (the seat the external
// view leaves, a unit of its own view), the end of a hammerhead
// view, the mouse steering of a weapon, the trigger that only the gunner
// view pulls, and the radio message of a hit zone.
#include <gtest/gtest.h>

#include <cmath>

#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Entities/StandIns/StandInCarrierViewServices.h"
#include "carrier_bench.h"
#include "datalib/generated/TemplateRecords.h"
#include "support/identity.h"

namespace carrier_view_test {
namespace {

using carrier_test::BenchCarrier;
using carrier_test::CarrierTest;

using game::Carrier;

constexpr float Pi = 3.14159265358979f;

float Cos(float degrees)
{
    return std::cos(degrees * Pi / 180.0f);
}
float Sin(float degrees)
{
    return std::sin(degrees * Pi / 180.0f);
}

qlr::Matrix43 At(float x, float y, float heading)
{
    return qlr::Matrix43(qlr::Matrix33::FromAngles(0.0f, 0.0f, heading, 1.0f), qlr::Vector3(x, y, 48.0f));
}

void ExpectNear(const qlr::Vector3& got, const qlr::Vector3& want, float tolerance = 1e-2f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

game::StandInCarrierViewServices& Views()
{
    return static_cast<game::StandInCarrierViewServices&>(game::CarrierViewServices::Get());
}

CCameraTemplate Camera(float vmin, float vmax)
{
    CCameraTemplate row;
    row.ID = 300;
    row.VMin = vmin;
    row.VMax = vmax;
    row.RadiusMin = 1000.0f;
    row.RadiusMax = 3000.0f;
    row.ElevationMin = 200.0f;
    row.ElevationMax = 1000.0f;
    row.X = 100.0f;
    row.Y = 50.0f;
    row.Z = 200.0f;
    return row;
}

class CarrierViewTest : public CarrierTest {
public:
    void SetUp() override
    {
        CarrierTest::SetUp();
        auto tables = CarrierTables();
        // The exterior, weapon and cockpit (bridge) cameras.
        tables["Entity"][617]["CameraExterior"] = 301.0f;
        tables["Entity"][617]["CameraWeapon"] = 302.0f;
        tables["Entity"][617]["CameraCockpit"] = 303.0f;
        tables["Camera"] = {{301,
                             {{"VMin", -10.0f},
                              {"VMax", 40.0f},
                              {"RadiusMin", 1000.0f},
                              {"RadiusMax", 3000.0f},
                              {"ElevationMin", 200.0f},
                              {"ElevationMax", 1000.0f}}},
                            {302, {{"VMin", -5.0f}, {"VMax", 30.0f}, {"X", 100.0f}, {"Y", 50.0f}, {"Z", 200.0f}}},
                            {303, {}}};
        // A weapon of the carrier's mount point 70.
        tables["Item"][506] = {{"Selectable", 1.0f}, {"Weapon", 40}, {"WeaponData", 41}, {"Projectile", 30}};
        tables["Weapon"] = {{40, {}}};
        tables["WeaponData"] = {{41, {{"Ammo", 20}, {"Range", 100.0f}, {"FireRate", 2.0f}}}};
        tables["ProjectileType"] = {{1, {}}};
        tables["Projectile"] = {{30, {{"Type", 1}, {"Speed", 50.0f}}}};
        tables["ItemMountPoint"][5] = {{"Item", 506}, {"MountPoint", 70}};
        Store(tables);
        Views().Reset();
        carrier = MakeCarrier();
        carrier->SetMatrix(At(1000.0f, 2000.0f, 90.0f));
        owner = game.players[1].get();
        owner->local = true;
    }
    void TearDown() override
    {
        game.localUnit = nullptr;
        game.controlledEntity = nullptr;
        carrier.reset();
        Views().Reset();
        CarrierTest::TearDown();
    }
    std::unique_ptr<BenchCarrier> carrier;
    interactive_test::FakePlayer* owner = nullptr;
};

// The orbit's pitch stays within the row's limits, whichever is given
// first; it sets how far out and how high the camera stands, around the
// carrier at its heading plus the view's turn.
TEST_F(CarrierViewTest, TheOrbitKeepsThePitchWithinTheLimitsInEitherOrder)
{
    const struct {
        const char* what;
        float vmin, vmax;
        float pitch, dx, dy;
        float wantPitch, wantRadius, wantElevation, wantTurn;
    } cases[] = {
        {"limits in order", -10.0f, 40.0f, 15.0f, 0.0f, 0.0f, 15.0f, 2000.0f, 600.0f, 0.0f},
        {"limits swapped", 40.0f, -10.0f, 15.0f, 0.0f, 0.0f, 15.0f, 2000.0f, 600.0f, 0.0f},
        {"the mouse pitches up and turns", -10.0f, 40.0f, 15.0f, 30.0f, 5.0f, 10.0f, 2200.0f, 680.0f, 30.0f},
        {"clamped at the top", -10.0f, 40.0f, 60.0f, 0.0f, 0.0f, 40.0f, 1000.0f, 200.0f, 0.0f},
        {"a stored 350 is 10 below the horizon", -10.0f, 40.0f, 350.0f, 0.0f, 0.0f, -10.0f, 3000.0f, 1000.0f, 0.0f},
        {"swapped, clamped at the bottom", 40.0f, -10.0f, 330.0f, 0.0f, 0.0f, -10.0f, 3000.0f, 1000.0f, 0.0f},
        {"equal limits: the least radius and height", 20.0f, 20.0f, 5.0f, 0.0f, 0.0f, 20.0f, 1000.0f, 200.0f, 0.0f},
        {"equal limits whatever the mouse does", 20.0f, 20.0f, 5.0f, 0.0f, -30.0f, 20.0f, 1000.0f, 200.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CCameraTemplate row = Camera(c.vmin, c.vmax);
        carrier->SetViewHeading(0.0f);
        carrier->SetViewPitch(c.pitch);
        Views().mouseX = c.dx;
        Views().mouseY = c.dy;
        const qlr::Matrix43 view = carrier->GetOrbitMatrix(&row);
        EXPECT_NEAR(WrapAngle180(carrier->GetViewPitch()), c.wantPitch, 1e-4f);
        EXPECT_NEAR(carrier->GetViewHeading(), c.wantTurn, 1e-4f);
        const float yaw = c.wantTurn + 90.0f;
        ExpectNear(view.m[3], qlr::Vector3(1000.0f + Cos(yaw) * c.wantRadius, 2000.0f + Sin(yaw) * c.wantRadius,
                                           48.0f + c.wantElevation));
        // It looks back at the carrier, pitched down by the pitch.
        ExpectNear(view.m[0], qlr::Vector3(Cos(c.wantPitch) * Cos(yaw + 180.0f), Cos(c.wantPitch) * Sin(yaw + 180.0f),
                                           -Sin(c.wantPitch)),
                   1e-4f);
    }
}

TEST_F(CarrierViewTest, TheBridgeStandsAtItsPlaceInTheCarriersFrameFacingAhead)
{
    const struct {
        float heading;
        qlr::Vector3 position;
    } cases[] = {{0.0f, qlr::Vector3(440.0f, 1760.0f, 908.0f)}, {90.0f, qlr::Vector3(1240.0f, 1440.0f, 908.0f)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        carrier->SetMatrix(At(1000.0f, 2000.0f, c.heading));
        carrier->SetViewState(Carrier::ViewBridge);
        const qlr::Matrix43 view = carrier->GetCameraMatrix();
        ExpectNear(view.m[3], c.position);
        ExpectNear(view.m[0], qlr::Vector3(Cos(c.heading), Sin(c.heading), 0.0f), 1e-4f);
    }
}

// Without a weapon the gunner's pitch stays within the row's limits as they
// stand, and the camera is set off along the controlled entity's view with
// its height turned over; without a controlled entity along the carrier's.
TEST_F(CarrierViewTest, TheGunnerViewWithoutAWeaponFollowsTheControlledEntity)
{
    carrier->SetMatrix(At(0.0f, 0.0f, 0.0f));
    qlr::BaseWorld::MakeCurrent(nullptr);
    game::GameEntity looker(nullptr, nullptr);
    world->SetCurrent();
    qlr::Matrix43 look(true);
    look.m[0] = qlr::Vector3(0.0f, 1.0f, 0.5f);
    looker.SetMatrix(look);
    const struct {
        const char* what;
        float vmin, vmax, pitch;
        bool controlled;
        float wantPitch;
        qlr::Vector3 position;
    } cases[] = {
        {"within the limits", -5.0f, 30.0f, 20.0f, true, 20.0f, qlr::Vector3(0.0f, 150.0f, 198.0f)},
        {"above them", -5.0f, 30.0f, 40.0f, true, 30.0f, qlr::Vector3(0.0f, 150.0f, 198.0f)},
        {"a stored 350 read signed", -5.0f, 30.0f, 350.0f, true, -5.0f, qlr::Vector3(0.0f, 150.0f, 198.0f)},
        {"crossed limits: the upper one wins", 30.0f, -5.0f, 10.0f, true, -5.0f, qlr::Vector3(0.0f, 150.0f, 198.0f)},
        {"nothing controlled: the carrier's axis", -5.0f, 30.0f, 20.0f, false, 20.0f,
         qlr::Vector3(100.0f, 50.0f, 248.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game.controlledEntity = c.controlled ? &looker : nullptr;
        const CCameraTemplate row = Camera(c.vmin, c.vmax);
        carrier->SetViewHeading(0.0f);
        carrier->SetViewPitch(c.pitch);
        const qlr::Matrix43 view = carrier->GetGunnerMatrix(&row);
        EXPECT_NEAR(WrapAngle180(carrier->GetViewPitch()), c.wantPitch, 1e-4f);
        ExpectNear(view.m[3], c.position);
        ExpectNear(view.m[0], qlr::Vector3(Cos(c.wantPitch), 0.0f, -Sin(c.wantPitch)), 1e-4f);
    }
    game.controlledEntity = nullptr;
}

TEST_F(CarrierViewTest, EachViewUsesItsCameraRow)
{
    const struct {
        int view;
        int row;
    } cases[] = {{Carrier::ViewGunner, 302},
                 {Carrier::ViewBridge, 303},
                 {Carrier::ViewHammerhead, 303},
                 {Carrier::ViewExternal, 301}};
    for (const auto& c : cases) {
        carrier->SetViewState(c.view);
        const CCameraTemplate* row = carrier->GetCameraMount();
        ASSERT_NE(row, nullptr) << c.view;
        EXPECT_EQ(row->ID, c.row) << c.view;
    }
    // The external view orbits on the exterior row: at pitch 15 halfway out.
    carrier->SetViewState(Carrier::ViewExternal);
    carrier->SetViewHeading(0.0f);
    carrier->SetViewPitch(15.0f);
    ExpectNear(carrier->GetCameraMatrix().m[3], qlr::Vector3(1000.0f, 4000.0f, 648.0f));
}

TEST_F(CarrierViewTest, TheEngineGaugesShowTheThrottlesAndTheTurn)
{
    const struct {
        qlr::Vector3 engines;
        float left, right, rudder;
    } cases[] = {
        {qlr::Vector3(0.0f, 0.0f, 0.0f), 0.75f, 0.75f, 0.5f},
        {qlr::Vector3(1.0f, 1.0f, 1.0f), 0.0f, 0.0f, 0.0f},
        {qlr::Vector3(-1.0f, -1.0f, -1.0f), 1.0f, 1.0f, 1.0f},
        {qlr::Vector3(-0.5f, 0.5f, -0.2f), 0.8f, 0.875f, 0.25f},
        {qlr::Vector3(2.0f, -3.0f, 0.5f), 0.375f, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        float left = -1.0f, right = -1.0f, rudder = -1.0f;
        Carrier::EngineGauges(c.engines, left, right, rudder);
        EXPECT_NEAR(left, c.left, 1e-6f) << c.engines.x << " " << c.engines.z;
        EXPECT_NEAR(right, c.right, 1e-6f) << c.engines.x;
        EXPECT_NEAR(rudder, c.rudder, 1e-6f) << c.engines.y;
    }
}

TEST_F(CarrierViewTest, OnlyTheLocalPlayersCarrierShowsItsEngineDisplay)
{
    Record()->SetEngineVector(qlr::Vector3(1.0f, 0.0f, -1.0f));
    carrier->GetCameraMatrix();
    EXPECT_TRUE(Views().engineDisplays.empty());
    game.localUnit = carrier.get();
    carrier->GetCameraMatrix();
    ASSERT_EQ(Views().engineDisplays.size(), 1u);
    EXPECT_FLOAT_EQ(Views().engineDisplays[0].left, 1.0f);
    EXPECT_FLOAT_EQ(Views().engineDisplays[0].right, 0.0f);
    EXPECT_FLOAT_EQ(Views().engineDisplays[0].rudder, 0.5f);
}

TEST_F(CarrierViewTest, TheViewChosenOnTakingControlAndItsCamera)
{
    const struct {
        const char* what;
        bool manual, controlled;
        int view;
        std::vector<int> layouts;
        std::vector<std::string> cameras;
    } cases[] = {
        {"no hand steering: the external view", false, true, Carrier::ViewExternal, {301}, {"cam_extern"}},
        {"no weapon: the bridge", true, true, Carrier::ViewBridge, {-1}, {}},
        {"not the local player's: no camera", false, false, Carrier::ViewExternal, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Views().Reset();
        Carriers().manualEnabled = c.manual;
        game.localUnit = c.controlled ? carrier.get() : nullptr;
        carrier->SetViewState(Carrier::ViewGunner);
        carrier->ChooseViewState();
        EXPECT_EQ(carrier->GetViewState(), c.view);
        EXPECT_EQ(Views().layouts, c.layouts);
        EXPECT_EQ(Views().cameras, c.cameras);
    }
    // The gunner view shows the weapon row's layout and its camera.
    Views().Reset();
    carrier->SetViewState(Carrier::ViewGunner);
    carrier->SelectCamera(true);
    EXPECT_EQ(Views().layouts, (std::vector<int>{302}));
    EXPECT_EQ(Views().cameras, (std::vector<std::string>{"cam_cannon"}));
}

// The external view empties the weapon seat; a unit that reports its own
// view (trait bit 2) selects no camera and keeps its cockpit row.
TEST_F(CarrierViewTest, TheCameraSelectedForEachViewAndTheSeatItLeaves)
{
    carrier->AddEquipmentByTemplate(501, true);
    game::EquipmentRack* rack = carrier->GetRack();
    ASSERT_NE(rack, nullptr) << LogText();
    const std::uint32_t own = carrier->GetTraits();
    const struct {
        const char* what;
        std::uint32_t traits;
        int view;
        bool seated;
        std::vector<int> layouts;
        std::vector<std::string> cameras;
        int mount;
    } cases[] = {
        {"gunner", 0, Carrier::ViewGunner, true, {302}, {"cam_cannon"}, 302},
        {"bridge", 0, Carrier::ViewBridge, true, {-1}, {}, 303},
        {"external", 0, Carrier::ViewExternal, false, {301}, {"cam_extern"}, 301},
        {"own view, external", 2, Carrier::ViewExternal, true, {}, {}, 303},
        {"own view, gunner", 2, Carrier::ViewGunner, true, {}, {}, 303},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Views().Reset();
        carrier->SetTraits(own | c.traits);
        carrier->SetViewState(c.view);
        rack->SelectByIndex(0);
        carrier->SelectCamera(true);
        EXPECT_EQ(rack->m_current != nullptr, c.seated);
        EXPECT_EQ(Views().layouts, c.layouts);
        EXPECT_EQ(Views().cameras, c.cameras);
        const CCameraTemplate* mount = carrier->GetCameraMount();
        ASSERT_NE(mount, nullptr);
        EXPECT_EQ(mount->ID, c.mount);
    }
    carrier->SetTraits(own);
}

// A player who takes a carrier with a ready weapon and none selected gets
// that weapon and the gunner view, which looks along the weapon's aim.
TEST_F(CarrierViewTest, AReadyWeaponTakesTheSeatAndTheGunnerViewLooksAlongIt)
{
    WithImpacts();
    carrier->AddEquipmentByTemplate(506, true);
    game::EquipmentRack* rack = carrier->GetRack();
    ASSERT_NE(rack, nullptr) << LogText();
    ASSERT_EQ(rack->GetItems().size(), 1u);
    auto* weapon = dynamic_cast<game::Weapon*>(rack->GetItems().front());
    ASSERT_NE(weapon, nullptr);
    game::EquipmentRack::SetActive(weapon, true);
    rack->m_current = nullptr;
    game.localUnit = carrier.get();
    carrier->ChooseViewState();
    EXPECT_EQ(carrier->GetViewState(), Carrier::ViewGunner);
    EXPECT_EQ(identity::SerialOf(rack->m_current), identity::SerialOf(weapon));
    EXPECT_EQ(Views().layouts, (std::vector<int>{302}));
    EXPECT_EQ(Views().cameras, (std::vector<std::string>{"cam_cannon"}));
    const qlr::Matrix43 want = weapon->GetAimFrame(qlr::Vector3(100.0f, 50.0f, 200.0f), true);
    const qlr::Matrix43 view = carrier->GetCameraMatrix();
    for (int row = 0; row < 4; ++row)
        ExpectNear(view.m[row], want.m[row], 1e-4f);
}

TEST_F(CarrierViewTest, AnEndedHammerheadViewSelectsTheCameraAgainOnce)
{
    game.localUnit = carrier.get();
    carrier->SetViewState(Carrier::ViewExternal);
    carrier->UpdateHammerView();
    EXPECT_TRUE(Views().layouts.empty()) << "nothing pending";
    carrier->SetHammerViewPending(true);
    EXPECT_TRUE(carrier->IsBusy());
    carrier->UpdateHammerView();
    EXPECT_FALSE(carrier->IsBusy());
    EXPECT_EQ(Views().cameras, (std::vector<std::string>{"cam_extern"}));
    carrier->UpdateHammerView();
    EXPECT_EQ(Views().cameras.size(), 1u);
}

// In the gunner view the mouse turns the weapon within its mount at the
// camera's sensitivity, and the view takes the weapon's angles; in the
// other views the weapon stays.
TEST_F(CarrierViewTest, TheMouseSteersTheWeaponOnlyInTheGunnerView)
{
    CMountPointTemplate mount;
    mount.HAMin = -45.0f;
    mount.HAMax = 45.0f;
    mount.VAMin = -10.0f;
    mount.VAMax = 20.0f;
    game::Weapon* weapon = MakeWeapon(501);
    ASSERT_NE(weapon, nullptr) << LogText();
    weapon->SetMount(nullptr, &mount);
    weapon->SetStateBit(game::Weapon::WEAPON_ACTIVE, true);
    Views().sensitivity = 2.0f;
    const struct {
        const char* what;
        int view;
        float dx, dy;
        float yaw, pitch;
    } cases[] = {
        {"turned by the mouse", Carrier::ViewGunner, 10.0f, 5.0f, 20.0f, 10.0f},
        {"further, within the mount", Carrier::ViewGunner, 40.0f, 10.0f, 45.0f, 20.0f},
        {"back the other way", Carrier::ViewGunner, -30.0f, -10.0f, -15.0f, 0.0f},
        {"the bridge view leaves it", Carrier::ViewBridge, 10.0f, 5.0f, -15.0f, 0.0f},
        {"the external view leaves it", Carrier::ViewExternal, 10.0f, 5.0f, -15.0f, 0.0f},
    };
    carrier->SetViewHeading(0.0f);
    carrier->SetViewPitch(0.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        carrier->SetViewState(c.view);
        Views().mouseX = c.dx;
        Views().mouseY = c.dy;
        carrier->SteerWeapon(weapon);
        EXPECT_NEAR(weapon->GetYaw(), c.yaw, 1e-4f);
        EXPECT_NEAR(weapon->GetPitch(), c.pitch, 1e-4f);
        if (c.view == Carrier::ViewGunner) {
            EXPECT_NEAR(carrier->GetViewHeading(), WrapAngle360(c.yaw), 1e-4f);
            EXPECT_NEAR(carrier->GetViewPitch(), WrapAngle360(c.pitch), 1e-4f);
        }
    }
    carrier->SteerWeapon(nullptr);
    game::EquipmentRack::DeleteItem(weapon);
}

TEST_F(CarrierViewTest, OnlyTheGunnerViewPullsTheTrigger)
{
    carrier->AddEquipmentByTemplate(501, true);
    game::EquipmentRack* rack = carrier->GetRack();
    ASSERT_NE(rack, nullptr) << LogText();
    const struct {
        int view;
        float value;
        float trigger;
    } cases[] = {{Carrier::ViewExternal, 1.0f, 0.0f},
                 {Carrier::ViewBridge, 1.0f, 0.0f},
                 {Carrier::ViewGunner, 1.0f, 1.0f},
                 {Carrier::ViewExternal, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        carrier->SetViewState(c.view);
        carrier->SetFireTrigger(c.value, false);
        EXPECT_EQ(rack->m_trigger, c.trigger) << c.view << " " << c.value;
    }
    carrier->SetViewState(Carrier::ViewGunner);
    carrier->SetSteerInput(1.0f, false);
    carrier->AimWeaponAtDefault();
    EXPECT_EQ(rack->m_trigger, 0.0f) << "the default aim lets go";
}

// A hit on one of the ten repair zones says message 42 plus its index; a
// zone that is not one of them, not in the carrier's repair system, or a
// carrier of another player's says nothing.
TEST_F(CarrierViewTest, AHitZoneSaysTheRadioMessageOfItsIndex)
{
    const int kinds[10] = {10, 1, 4, 5, 6, 7, 8, 2, 3, 9};
    for (int kind : kinds)
        Carriers().SetZone(carrier.get(), kind, 1.0f);
    for (int index = 0; index < 10; ++index) {
        Views().radio.clear();
        EXPECT_TRUE(carrier->AnnounceZoneHit(7, kinds[index]));
        ASSERT_EQ(Views().radio.size(), 1u);
        EXPECT_EQ(Views().radio[0].message, 42 + index) << kinds[index];
        EXPECT_EQ(Views().radio[0].argument, 7);
    }
    Views().radio.clear();
    for (int kind : {0, 11, -1})
        EXPECT_FALSE(carrier->AnnounceZoneHit(7, kind)) << kind;
    owner->local = false;
    EXPECT_FALSE(carrier->AnnounceZoneHit(7, 10));
    owner->local = true;
    Carriers().repairSystems.clear();
    Carriers().SetZone(carrier.get(), 1, 1.0f);
    EXPECT_FALSE(carrier->AnnounceZoneHit(7, 10)) << "not in the repair system";
    EXPECT_TRUE(Views().radio.empty());
}

} // namespace
} // namespace carrier_view_test
