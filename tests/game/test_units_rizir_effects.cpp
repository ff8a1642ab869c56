// The Rizir's frame effects: the landing gear over the dust trace, the water
// spray, the downwash wind it registers with the world, gusts, the lock
// warning and its countermeasure, the ground view, the lift bay's pose, the
// wreck pieces, the dust rows and the effect log of a scripted flight.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/Units/RizirDownwash.h"
#include "ZeveDed/Entities/Interactive/Units/RizirEffectServices.h"
#include "ZeveDed/Entities/Items/Gear.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Entities/StandIns/StandInRizirEffectServices.h"
#include "aircraft_bench.h"
#include "math/qlr_random.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "support/recording_ui.h"

using namespace aircraft_test;

namespace {

constexpr float Slice = 0.1f;
// The dust row traces 20 metres down.
constexpr float DustLength = -20.0f;
constexpr int GroundParticle = 62;
constexpr int SprayParticle = 61;

// What the Rizir hands the heads-up display: its lock-on warnings and the
// motion its panel shows.
class HudRecordingUI : public RecordingUIManager {
public:
    struct Motion {
        qlr::Vector3 angles;
        float speed, second, reference, elevation, heat;
    };
    void ShowHudLockWarning() override { ++lockWarnings; }
    void SetHudMotion(const qlr::Vector3& angles, float speed, float second, float reference, float elevation,
                      float heat) override
    {
        motions.push_back({angles, speed, second, reference, elevation, heat});
    }
    int lockWarnings = 0;
    std::vector<Motion> motions;
};

class RizirEffectsTest : public AircraftTest {
protected:
    void SetUp() override
    {
        AircraftTest::SetUp();
        Effects().Reset();
        game::Rizir::ResetGroundViewTimer();
        Store(EffectTables());
        SetUIManager(&hud);
    }
    void TearDown() override
    {
        SetUIManager(nullptr);
        Effects().Reset();
        game::Rizir::ResetGroundViewTimer();
        AircraftTest::TearDown();
    }
    HudRecordingUI hud;
    static game::StandInRizirEffectServices& Effects()
    {
        return static_cast<game::StandInRizirEffectServices&>(game::RizirEffectServices::Get());
    }
    // The air row's gear speeds, one dust row (or as many as asked), the
    // surface particles for grass and water, two camera rows and a climate.
    static std::map<std::string, Rows> EffectTables(int dustRows = 1)
    {
        auto tables = AirTables();
        tables["AirVehicle"][60]["GearOut"] = 4.0f;
        tables["AirVehicle"][60]["GearIn"] = 8.0f;
        for (int i = 0; i < dustRows; ++i)
            tables["EntityDust"][70 + i] = {{"Entity", 617}, {"Length", DustLength}, {"Hysteresis", 0.5f}};
        tables["Dust"][1] = {{"Entity", 617}, {"Material", 13}, {"Particle", GroundParticle}};
        tables["Dust"][2] = {{"Entity", 617}, {"Material", 5}, {"Particle", SprayParticle}};
        tables["Entity"][617]["CameraCockpit"] = 96;
        tables["Entity"][617]["CameraWeapon"] = 97;
        tables["Camera"][96] = {{"Hud", 5}, {"Z", 100.0f}};
        tables["Camera"][97] = {{"Hud", 6}, {"Z", 50.0f}};
        tables["IslandClimate"][40] = {{"ImpulseStrength", 100.0f}, {"ImpulseTiming", 4.0f}, {"ImpulseShake", 71}};
        tables["IslandClimate"][41] = {{"ImpulseStrength", 100.0f}};
        // Item 501 is a weapon (row 44) aiming within 10 degrees; the
        // countermeasure launchers are gears.
        tables["Item"][501]["Weapon"] = 44;
        tables["Weapon"][44] = {};
        tables["Item"][501]["WeaponData"] = 88;
        tables["WeaponData"][88] = {{"AimAngle", 10.0f}};
        for (int launcher : {13198, 10352, 6427})
            tables["Item"][launcher] = {};
        return tables;
    }
    const CIslandClimateTemplate* Climate(int id) const
    {
        return store ? store->GetIslandClimateList()->GetById(id) : nullptr;
    }
    std::unique_ptr<BenchRizir> Rizir(const qlr::Vector3& at) { return MakeFlyer<BenchRizir>(at); }
    // One frame of the world clock with the ground effect and the gear.
    void Frame(game::Rizir& rizir)
    {
        Tick(Slice);
        rizir.UpdateGroundEffect(1.0f);
        rizir.UpdateGear();
    }
};

TEST_F(RizirEffectsTest, TheGearLowersOverTwoSecondsOnlyWhenSlowNearTheGroundAndWithoutCargo)
{
    struct Case {
        const char* what;
        float height;
        qlr::Vector3 velocity;
        bool candidate;
        float afterOne;
        float afterTwo;
    };
    // GearOut 4 m/s: a Manhattan speed under 128 units a second.
    const Case cases[] = {
        {"slow descent near the ground", 100.0f, qlr::Vector3(20.0f, 20.0f, -80.0f), false, 0.5f, 1.0f},
        {"too fast", 100.0f, qlr::Vector3(60.0f, 0.0f, -80.0f), false, 0.0f, 0.0f},
        {"trace fraction between 0.4 and 0.5", 300.0f, qlr::Vector3(0.0f, 0.0f, -10.0f), false, 0.0f, 0.0f},
        {"high above the ground", 600.0f, qlr::Vector3(0.0f, 0.0f, -10.0f), false, 0.0f, 0.0f},
        {"a cargo to grab", 100.0f, qlr::Vector3(0.0f, 0.0f, -10.0f), true, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, c.height));
        auto cargo = MakeUnit<BenchCargo>();
        rizir->Flight()->velocity = c.velocity;
        if (c.candidate)
            rizir->GetCargoHook().SetGrabTarget(cargo.get());
        for (int i = 0; i < 10; ++i)
            Frame(*rizir);
        EXPECT_NEAR(rizir->GetGearPosition(), c.afterOne, 1e-4f) << c.what;
        for (int i = 0; i < 10; ++i)
            Frame(*rizir);
        EXPECT_NEAR(rizir->GetGearPosition(), c.afterTwo, 1e-4f) << c.what;
        rizir->GetCargoHook().SetGrabTarget(nullptr);
    }
}

TEST_F(RizirEffectsTest, TheGearRetractsWhenFastOrFarAndLeavesTheCargoSearchToIt)
{
    auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, 100.0f));
    rizir->SetGearPhase(1.0f);
    // GearIn 8 m/s: faster than 256 units a second the gear must go up.
    rizir->Flight()->velocity = qlr::Vector3(300.0f, 0.0f, 0.0f);
    Frame(*rizir);
    EXPECT_NEAR(rizir->GetGearPosition(), 0.95f, 1e-5f);
    EXPECT_FALSE(rizir->IsCargoSearchAllowed());
    rizir->Flight()->velocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
    Place(*rizir, qlr::Vector3(0.0f, 0.0f, 400.0f));
    Frame(*rizir);
    EXPECT_NEAR(rizir->GetGearPosition(), 0.9f, 1e-5f) << "a trace fraction over 0.5";
    EXPECT_TRUE(rizir->IsCargoSearchAllowed());
}

TEST_F(RizirEffectsTest, ARowWithoutGearOutNeverLowersTheGearAndIsWarnedOnce)
{
    auto tables = EffectTables();
    tables["AirVehicle"][60]["GearOut"] = 0.0f;
    Store(tables);
    const unsigned before = game::Rizir::GetEffectRowWarnings();
    auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, 100.0f));
    for (int i = 0; i < 20; ++i)
        Frame(*rizir);
    EXPECT_EQ(rizir->GetGearPosition(), 0.0f);
    EXPECT_EQ(game::Rizir::GetEffectRowWarnings(), before + 1);
}

TEST_F(RizirEffectsTest, WaterSprayFollowsTheHeightOfThePlayersRizirOverWater)
{
    struct Case {
        float height;
        float spray;
    };
    const Case cases[] = {{208.0f, 0.5f}, {96.0f, 1.0f}, {50.0f, 1.0f}, {320.0f, 0.0f}, {500.0f, 0.0f}};
    Effects().water = true;
    Effects().floorHeight = -600.0f;
    for (const Case& c : cases) {
        auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, c.height));
        game.localUnit = rizir.get();
        Effects().waterSpray = -1.0f;
        rizir->UpdateGroundEffect(1.0f);
        if (c.height < 640.0f) {
            EXPECT_NEAR(Effects().waterSpray, c.spray, 1e-5f) << c.height;
        }
        ASSERT_NE(rizir->GetDustEffect(), nullptr);
        EXPECT_EQ(rizir->GetDustEffect()->hitPosition.z, 0.0f) << "the particle stands on the water";
        game.localUnit = nullptr;
    }
    // Another's Rizir leaves the camera alone.
    auto other = Rizir(qlr::Vector3(0.0f, 0.0f, 208.0f));
    Effects().waterSpray = -1.0f;
    other->UpdateGroundEffect(1.0f);
    EXPECT_EQ(Effects().waterSpray, -1.0f);
}

TEST_F(RizirEffectsTest, TheDownwashGrowsWithTheEngineLoadAndPulses)
{
    struct Case {
        float load;
        double timeMs;
        bool blows;
        float strength;
        float radius;
        float pulse;
    };
    const Case cases[] = {
        {0.25f, 500.0, true, 352.0f, 480.0f, 352.0f},
        {0.0005f, 500.0, false, 0.0f, 0.0f, 0.0f},
        {0.5f, 1500.0, true, 704.0f, 960.0f, -704.0f},
        {1.0f, 2000.0, true, 704.0f, 960.0f, 0.0f},
        {std::nanf(""), 0.0, false, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        qlr::WindEmitterDesc desc;
        ASSERT_EQ(game::RizirDownwash::Describe(c.load, qlr::Vector3(1.0f, 2.0f, 3.0f), c.timeMs, desc), c.blows)
            << c.load;
        if (!c.blows)
            continue;
        EXPECT_FLOAT_EQ(desc.strength, c.strength) << c.load;
        EXPECT_FLOAT_EQ(desc.radius, c.radius) << c.load;
        EXPECT_NEAR(desc.strength3D, c.pulse, 1e-2f) << c.load;
        EXPECT_EQ(desc.type, qlr::WIND_RADIAL);
        EXPECT_EQ(desc.position, qlr::Vector3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(desc.direction, qlr::Vector3(0.0f, -1.0f, 0.0f));
        EXPECT_FLOAT_EQ(desc.coneAngle, qlr::PI);
        EXPECT_EQ(desc.flags, unsigned(qlr::WIND_LINEAR));
    }
}

TEST_F(RizirEffectsTest, TheWindEmitterLeavesTheWorldOnEveryWayOut)
{
    const unsigned before = world->GetNumWindEmitters();
    const std::vector<std::string> ways = {"delete", "wreck", "dock"};
    for (const std::string& way : ways) {
        auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, 500.0f));
        ASSERT_EQ(world->GetNumWindEmitters(), before + 1) << way;
        rizir->SetEngineLoad(0.5f);
        qlr::WindEmitterDesc desc;
        EXPECT_TRUE(rizir->GetDownwash().GetEmitterDesc(&desc)) << way;
        if (way == "delete")
            rizir->OnDelete();
        else if (way == "wreck")
            rizir->OnUnitDestroyed();
        else
            rizir->OnDocked();
        EXPECT_EQ(world->GetNumWindEmitters(), before) << way;
        EXPECT_FALSE(rizir->GetDownwash().GetEmitterDesc(&desc)) << way;
        if (way == "dock") {
            rizir->OnUndocked();
            EXPECT_EQ(world->GetNumWindEmitters(), before + 1) << "back out of the bay";
        }
    }
    EXPECT_EQ(world->GetNumWindEmitters(), before) << "the destructor takes back what is left";
}

TEST_F(RizirEffectsTest, GustsPushDownwardsByTheClimatesStrengthAndWaitTheirTimer)
{
    qlr::SetRandomState(1234);
    auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, 500.0f));
    game.players[1]->local = true;
    game.localUnit = rizir.get();
    rizir->m_climate = Climate(40);
    Tick(Slice);
    rizir->ApplyClimateImpulse(0.5f);
    ASSERT_EQ(rizir->Flight()->impulses.size(), 1u);
    const qlr::Vector3 push = rizir->Flight()->impulses[0];
    EXPECT_LE(push.z, 0.0f);
    EXPECT_NEAR(push.Length(), 50.0f, 1e-3f);
    // Timer = w - u + T/2 with u in [0, 1).
    EXPECT_GT(rizir->GetGustTimer(), 1.5f);
    EXPECT_LE(rizir->GetGustTimer(), 2.5f);
    EXPECT_EQ(rizir->GetShakes().size(), 1u) << "the climate's shake";
    rizir->ApplyClimateImpulse(0.5f);
    EXPECT_EQ(rizir->Flight()->impulses.size(), 1u) << "the timer runs first";
    game.localUnit = nullptr;

    const unsigned warnings = game::Rizir::GetEffectRowWarnings();
    auto calm = Rizir(qlr::Vector3(0.0f, 0.0f, 500.0f));
    calm->m_climate = Climate(41);
    calm->ApplyClimateImpulse(1.0f);
    calm->ApplyClimateImpulse(1.0f);
    EXPECT_TRUE(calm->Flight()->impulses.empty()) << "no ImpulseTiming, no gusts";
    EXPECT_EQ(game::Rizir::GetEffectRowWarnings(), warnings + 1);
}

TEST_F(RizirEffectsTest, ALockAtHalfRangeFiresTheCountermeasureAtOnce)
{
    struct Case {
        const char* what;
        float distance;
        int launcher; // item template of the launcher (0: none)
        int charges;
        float warning;
        int fired;
        int left; // the launcher's charges after the lock
    };
    const Case cases[] = {
        {"half range with charges", 500.0f, 13198, 2, 0.0f, 1, 1},
        {"the second launcher kind", 500.0f, 10352, 1, 0.0f, 1, 0},
        {"the third launcher kind", 500.0f, 6427, 1, 0.0f, 1, 0},
        {"unlimited charges", 500.0f, 13198, -1, 0.0f, 1, -1},
        {"half range without charges", 500.0f, 13198, 0, 0.0f, 0, 0},
        {"no launcher, only a weapon", 500.0f, 0, 0, 0.0f, 0, 0},
        {"three quarters of the range", 750.0f, 13198, 1, 0.5f, 0, 1},
        {"beyond the range", 1500.0f, 13198, 1, 0.0f, 0, 1},
    };
    for (const Case& c : cases) {
        Effects().Reset();
        auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, 500.0f));
        rizir->AddEquipmentByTemplate(501, true);
        ASSERT_NE(rizir->GetRack(), nullptr);
        game::Item* weapon = rizir->GetRack()->GetItems().front();
        weapon->SetAmmo(5);
        // The launcher is a gear of the scripts' class.
        game::GearAncestor* launcher = nullptr;
        if (c.launcher) {
            qlr::BaseWorld::MakeCurrent(nullptr);
            launcher = New<game::Gear>("Gear");
            world->SetCurrent();
            ASSERT_NE(launcher, nullptr);
            launcher->SetItem(c.launcher, true);
            launcher->SetAmmo(c.charges);
            rizir->GetRack()->RackAdd(-1, launcher, false, true);
        }
        EXPECT_EQ(identity::SerialOf(rizir->GetCountermeasure()), identity::SerialOf(launcher)) << c.what;
        auto locker = MakeUnit<unit_test::BenchUnit>();
        Place(*locker, qlr::Vector3(c.distance, 0.0f, 500.0f));
        Effects().lockRanges[locker->GetSerial()] = 1000.0f;
        rizir->UpdateLockWarning(locker.get());
        EXPECT_FLOAT_EQ(rizir->GetLockWarning(), c.warning) << c.what;
        EXPECT_EQ(int(Effects().decoyed.size()), c.fired) << c.what;
        if (launcher) {
            EXPECT_EQ(launcher->GetAmmo(), c.left) << c.what;
        }
        EXPECT_EQ(weapon->GetAmmo(), 5) << c.what << ": the weapon is no launcher";
        EXPECT_EQ(hud.lockWarnings, 0) << "not the player's Rizir";
    }
    // The player's Rizir shows the lock; a weapon without a lock range is
    // warned once.
    Effects().Reset();
    auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, 500.0f));
    auto locker = MakeUnit<unit_test::BenchUnit>();
    game.localUnit = rizir.get();
    const unsigned warnings = game::Rizir::GetEffectRowWarnings();
    rizir->UpdateLockWarning(locker.get());
    rizir->UpdateLockWarning(locker.get());
    EXPECT_EQ(hud.lockWarnings, 2) << "each lock warning keeps the HUD's warning up";
    EXPECT_EQ(rizir->GetLockWarning(), 0.0f);
    EXPECT_EQ(game::Rizir::GetEffectRowWarnings(), warnings + 1);
    game.localUnit = nullptr;
}

TEST_F(RizirEffectsTest, ATiltedRizirNearTheGroundKeepsTheDefaultViewFor133Seconds)
{
    auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, 50.0f));
    rizir->UpdateGroundEffect(1.0f);
    rizir->SetAngles(0.0f, 0.0f, 70.0f);
    ASSERT_LT(rizir->IGetMatrix().m[2].z, 0.5f);
    ASSERT_EQ(rizir->GetCameraMode(), 0u);
    EXPECT_EQ(rizir->SelectView(Slice), game::Rizir::View::Default);
    EXPECT_FLOAT_EQ(game::Rizir::GetGroundViewTimer(), 1.33f - Slice);
    // Climbing away: the default view holds until the timer has run out.
    Place(*rizir, qlr::Vector3(0.0f, 0.0f, 500.0f));
    int frames = 1;
    while (rizir->SelectView(Slice) == game::Rizir::View::Default && frames < 100)
        ++frames;
    EXPECT_EQ(frames, 14) << "1.33 s of 0.1 s frames";
    EXPECT_EQ(rizir->SelectView(Slice), game::Rizir::View::Basic);

    // A level Rizir is not held.
    game::Rizir::ResetGroundViewTimer();
    auto level = Rizir(qlr::Vector3(0.0f, 0.0f, 50.0f));
    level->UpdateGroundEffect(1.0f);
    EXPECT_EQ(level->SelectView(Slice), game::Rizir::View::Basic);
}

TEST_F(RizirEffectsTest, TakingOrReleasingControlEndsTheGroundViewAndWakesTheBody)
{
    struct Case {
        const char* what;
        bool take;
        bool dummy;
        int state;
        unsigned mode;
    };
    const Case cases[] = {
        {"taken", true, false, qlr::AS_NEVERSLEEP, 1},
        {"released", false, false, qlr::AS_ACTIVATE, 1},
        {"a dummy unit taken", true, true, qlr::AS_NEVERSLEEP, 0},
        {"a dummy unit released", false, true, qlr::AS_ACTIVATE, 0},
    };
    for (const Case& c : cases) {
        auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, 50.0f));
        game.localUnit = rizir.get();
        rizir->SetCameraPreference(true);
        rizir->RefreshCameraMode();
        ASSERT_EQ(rizir->GetCameraMode(), 1u);
        rizir->UpdateGroundEffect(1.0f);
        rizir->SetAngles(0.0f, 0.0f, 70.0f);
        rizir->SelectView(Slice);
        ASSERT_GT(game::Rizir::GetGroundViewTimer(), 0.0f) << c.what;
        ASSERT_NE(rizir->GetOwner(), nullptr);
        if (c.dummy)
            rizir->GetOwner()->SetFlags(game::EntityBasic::FlagDummy);
        if (c.take)
            rizir->OnControlTaken();
        else
            rizir->OnControlReleased();
        EXPECT_EQ(game::Rizir::GetGroundViewTimer(), 0.0f) << c.what;
        EXPECT_EQ(rizir->Flight()->activeState, c.state) << c.what;
        EXPECT_EQ(rizir->GetCameraMode(), c.mode) << c.what;
        game.localUnit = nullptr;
        Effects().Reset();
    }
}

TEST_F(RizirEffectsTest, RefreshingControlWakesTheCurrentItemAndFollowsOnlyTheSelectedRizir)
{
    auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, 500.0f));
    rizir->RefreshControl();
    EXPECT_TRUE(game.followed.empty()) << "no item, not selected";
    rizir->AddEquipmentByTemplate(501, true);
    ASSERT_NE(rizir->GetRack(), nullptr);
    game::Item* item = rizir->GetRack()->GetItems().front();
    rizir->GetRack()->m_current = item;
    // The item entity is marked for an update and updated (the mark is
    // gone again).
    rizir->RefreshControl();
    EXPECT_EQ(item->GetFlags() & qlr::TFL_UPDATE, 0u);
    EXPECT_TRUE(game.followed.empty());
    game.localUnit = rizir.get();
    rizir->RefreshControl();
    ASSERT_EQ(game.followed.size(), 1u);
    EXPECT_EQ(identity::SerialOf(game.followed.front()), identity::SerialOf(rizir.get()));
    EXPECT_EQ(item->GetFlags() & qlr::TFL_UPDATE, 0u);
    game.localUnit = nullptr;
}

TEST_F(RizirEffectsTest, ASeenRizirRefreshesItsEquipment)
{
    auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, 500.0f));
    rizir->EOnVisible(nullptr, 0);
    rizir->AddEquipmentByTemplate(501, true);
    ASSERT_NE(rizir->GetRack(), nullptr);
    rizir->GetRack()->m_flags = 0;
    rizir->EOnVisible(nullptr, 0);
    EXPECT_TRUE(rizir->GetRack()->m_flags & game::EquipmentRack::RefreshPending);
}

TEST_F(RizirEffectsTest, TheAircraftViewSwitchChoosesTheCameraRowAndItsHud)
{
    auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, 500.0f));
    game.localUnit = rizir.get();
    // The bench unit answers its own camera; the Rizir's rows are asked here.
    const auto row = [&]() { return rizir->game::Rizir::GetCameraDefinition(); };
    ASSERT_NE(row(), nullptr);
    EXPECT_EQ(row()->ID, 97);
    rizir->SetCameraPreference(true);
    EXPECT_EQ(rizir->ChooseCameraMode(), 1u);
    rizir->RefreshCameraMode();
    EXPECT_EQ(rizir->GetCameraMode(), 1u);
    ASSERT_NE(row(), nullptr);
    EXPECT_EQ(row()->ID, 96);
    ASSERT_FALSE(Services().hudMessages.empty());
    EXPECT_EQ(Services().hudMessages.back(), 5);
    EXPECT_EQ(rizir->SelectView(Slice), game::Rizir::View::Cargo);
    rizir->GetCameraMatrix(Slice);
    ASSERT_FALSE(hud.motions.empty());
    const HudRecordingUI::Motion& shown = hud.motions.back();
    EXPECT_FLOAT_EQ(shown.reference, (2.0f + 3.0f) / 32.0f) << "MinElevation + ElevationWarning, in metres";
    EXPECT_FLOAT_EQ(shown.second, rizir->GetRestPoint().z) << "the rest height in world units";
    EXPECT_FLOAT_EQ(shown.speed, rizir->GetSpeedKmh());
    EXPECT_FLOAT_EQ(shown.angles.x, rizir->GetAngles().x);
    game.localUnit = nullptr;
}

// A side the scripts know as itself, as the game's players are.
class ScriptedSide : public qlr::Instance, public game::UnitOwner {
public:
    game::EntityBasic* GetCarrierBasic() override { return nullptr; }
    qlr::Instance* GetOwnerObject() const override { return const_cast<ScriptedSide*>(this); }
};

// The switch is the owner player's: a player of a later session, made in
// the memory of one that had it on, has it off, and another player's Rizir
// does not share it.
TEST_F(RizirEffectsTest, TheAircraftViewSwitchIsNotInheritedByAPlayerMadeInTheMemoryOfOne)
{
    alignas(ScriptedSide) unsigned char block[sizeof(ScriptedSide)];
    ScriptedSide other;
    auto* old = ::new (static_cast<void*>(block)) ScriptedSide();
    auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, 500.0f));
    auto others = Rizir(qlr::Vector3(0.0f, 0.0f, 500.0f));
    ASSERT_TRUE(rizir->GetOwner() && others->GetOwner());
    rizir->GetOwner()->BindPlayer(old);
    others->GetOwner()->BindPlayer(&other);
    rizir->SetCameraPreference(true);
    ASSERT_EQ(rizir->ChooseCameraMode(), 1u);
    EXPECT_EQ(others->ChooseCameraMode(), 0u);
    rizir->GetOwner()->BindPlayer(nullptr);
    old->~ScriptedSide();

    auto* next = ::new (static_cast<void*>(block)) ScriptedSide();
    auto later = Rizir(qlr::Vector3(0.0f, 0.0f, 500.0f));
    ASSERT_NE(later->GetOwner(), nullptr);
    later->GetOwner()->BindPlayer(next);
    EXPECT_EQ(later->ChooseCameraMode(), 0u);
    later->ToggleCamera(false);
    EXPECT_EQ(later->ChooseCameraMode(), 1u);
    later->GetOwner()->BindPlayer(nullptr);
    others->GetOwner()->BindPlayer(nullptr);
    next->~ScriptedSide();
}

TEST_F(RizirEffectsTest, TheLiftBaysPoseBlendsEngineGearAndPosition)
{
    struct Case {
        float duration;
        float progress;
        bool docking;
        float engine;
        float gear;
        float ring;
    };
    const Case cases[] = {
        {3.0f, 0.5f, false, 0.66f, 1.0f - 0.834f / 2.334f, 0.0f},
        {3.0f, 0.5f, true, 0.44f, 1.0f - 0.834f / 2.334f, 0.0f},
        {3.0f, 0.0f, false, 0.0f, 1.0f, 80.0f},
        {3.0f, 1.0f, false, 0.0f, 0.0f, 0.0f},
        // Duration 0.3: the bounds are 0.0999 and 0.1998.
        {0.3f, 0.333f, false, 0.0f, 1.0f, 0.0f},
        {0.3f, 0.2f, false, 0.0f, 1.0f, 80.0f - 0.06f / 0.0999f * 80.0f},
        {0.3f, 0.666f, false, 0.0f, 1.0f, 0.0f},
        {0.3f, 0.7f, false, 3.0f * (0.21f - 0.1998f) / 0.1002f * 0.66f, 1.0f - (0.21f - 0.1998f) / 0.1002f, 0.0f},
        {0.0f, 0.5f, false, 0.0f, 1.0f, 80.0f},
    };
    for (const Case& c : cases) {
        auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, 0.0f));
        rizir->SetRestPoint(qlr::Vector3(0.0f, 0.0f, 1000.0f));
        rizir->SetBayPose(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(90.0f, 0.0f, 0.0f), 0.0f, c.progress,
                          c.duration, c.docking, true);
        const std::string what = std::to_string(c.duration) + " at " + std::to_string(c.progress);
        EXPECT_NEAR(rizir->GetEngineLoad(), c.engine, 1e-3f) << what;
        EXPECT_NEAR(rizir->GetGearPosition(), c.gear, 1e-3f) << what;
        EXPECT_NEAR(rizir->GetAnimValue(7), c.ring, 1e-2f) << what;
        EXPECT_EQ(rizir->GetAnimValue(8), rizir->GetAnimValue(7)) << what;
        EXPECT_NEAR(rizir->GetOrigin().z, (1.0f - c.gear) * 1000.0f, 0.5f) << what;
    }
    // Docking turns the heading the short way from the given one.
    auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, 0.0f));
    rizir->SetBayPose(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(350.0f, 0.0f, 0.0f), 10.0f, 1.0f, 3.0f, true,
                      true);
    EXPECT_NEAR(std::fmod(rizir->GetAngles().x + 360.0f, 360.0f), 350.0f, 1e-2f);
}

TEST_F(RizirEffectsTest, TwoWreckPiecesLiveBetween15And30Seconds)
{
    for (std::uint32_t seed : {1u, 77u, 4242u}) {
        qlr::SetRandomState(seed);
        Effects().Reset();
        qlr::Matrix43 fix(true);
        fix.m[3] = qlr::Vector3(40.0f, 0.0f, 10.0f);
        Effects().bones["riz_fix_L"] = fix;
        Effects().bones["riz_fix_R"] = fix;
        auto rizir = Rizir(qlr::Vector3(100.0f, 0.0f, 500.0f));
        rizir->Flight()->velocity = qlr::Vector3(0.0f, 64.0f, 0.0f);
        rizir->OnUnitDestroyed();
        ASSERT_EQ(Effects().wreckPieces.size(), 2u) << seed;
        for (const auto& piece : Effects().wreckPieces) {
            EXPECT_GT(piece.lifetime, 15.0f) << seed;
            EXPECT_LE(piece.lifetime, 30.0f) << seed;
            EXPECT_EQ(piece.velocity, qlr::Vector3(0.0f, 64.0f, 0.0f));
        }
        EXPECT_EQ(Effects().wreckPieces[0].lifetime, Effects().wreckPieces[1].lifetime);
        EXPECT_EQ(Effects().wreckPieces[0].world.m[3], qlr::Vector3(140.0f, 0.0f, 510.0f));
        EXPECT_NEAR(Effects().wreckPieces[1].world.m[0].x, -1.0f, 1e-5f) << "the right one turned about z";
    }
}

TEST_F(RizirEffectsTest, ThreeDustRowsAreWarnedOnceAndTheReplacedEffectIsFreed)
{
    Store(EffectTables(3));
    LogCapture log;
    for (int i = 0; i < 2; ++i) {
        auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, 100.0f));
        rizir->UpdateGroundEffect(1.0f);
        ASSERT_NE(rizir->GetDustEffect(), nullptr);
        EXPECT_EQ(rizir->GetDustEffect()->GetEntry()->ID, 71) << "the second row serves";
        rizir->StopDustEffect(true);
        rizir->UpdateGroundEffect(1.0f);
    }
    int warnings = 0;
    for (const std::string& line : log.lines)
        warnings += line == "3 !!! EntityDust table contains too many row definitions for class \"\"";
    EXPECT_EQ(warnings, 1);
}

// The warnings given once per row come again for the rows of each new
// store (stores made in turn take up the memory of the ones before, and
// their rows that of earlier rows): the gear's row and the entity row with
// too many dust rows.
TEST_F(RizirEffectsTest, TheRowsOfANewStoreAreWarnedAboutAgain)
{
    auto noGear = EffectTables();
    noGear["AirVehicle"][60]["GearOut"] = 0.0f;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        Store(noGear);
        const unsigned before = game::Rizir::GetEffectRowWarnings();
        {
            auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, 100.0f));
            Frame(*rizir);
            Frame(*rizir);
        }
        EXPECT_EQ(game::Rizir::GetEffectRowWarnings(), before + 1);

        Store(EffectTables(3));
        LogCapture log;
        {
            auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, 100.0f));
            rizir->UpdateGroundEffect(1.0f);
        }
        int warnings = 0;
        for (const std::string& line : log.lines)
            warnings += line == "3 !!! EntityDust table contains too many row definitions for class \"\"";
        EXPECT_EQ(warnings, 1);
    }
}

TEST_F(RizirEffectsTest, FlamesShowWhileTheEngineRunsAndTheyAreAllowed)
{
    auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, 500.0f));
    rizir->CreateFlames();
    ASSERT_EQ(Effects().LiveEffects(), 6u);
    struct Step {
        bool running;
        bool allowed;
        bool shown;
    };
    for (const Step& s : {Step{true, false, false}, Step{true, true, true}, Step{false, true, false}}) {
        rizir->SetEngineRunning(s.running);
        rizir->SetFlamesAllowed(s.allowed);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Effects().IsVisible(rizir->GetFlame(i)), s.shown);
            EXPECT_EQ(Effects().IsVisible(rizir->GetHeatHaze(i)), s.shown);
        }
    }
    rizir->ApplyEngineVisuals(0.7f);
    EXPECT_FLOAT_EQ(Effects().HazeIntensity(rizir->GetHeatHaze(2)), 0.7f);
    rizir->OnDelete();
    EXPECT_EQ(Effects().LiveEffects(), 0u);
}

// A scripted flight: the landed Rizir's engine starts, it climbs off the
// ground, hovers, flies out over the sea and lands there, then flies back
// and lands on the ground. The recorders' lines, with the wind it blows and
// the gear's travel noted by the flight, are the golden list.
TEST_F(RizirEffectsTest, AScriptedFlightLeavesTheGoldenEffectLog)
{
    auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, 40.0f));
    rizir->CreateFlames();
    rizir->SetFlamesAllowed(true);
    rizir->SetGearPhase(1.0f);
    std::vector<std::string> flight;
    const auto note = [&](const std::string& line) { flight.push_back(line); };
    const auto drain = [&]() {
        for (const std::string& line : Effects().log)
            note(line);
        Effects().log.clear();
    };
    float lastGear = 1.0f;
    // A straight vertical leg to a height in that time at an engine load;
    // the wind it blows at its end.
    const auto fly = [&](float toHeight, float seconds, float load) {
        const qlr::Vector3 from = rizir->GetOrigin();
        const int frames = int(seconds / Slice + 0.5f);
        for (int i = 1; i <= frames; ++i) {
            qlr::Vector3 at = from;
            at.z = from.z + (toHeight - from.z) * float(i) / float(frames);
            Place(*rizir, at);
            rizir->Flight()->velocity = qlr::Vector3(0.0f, 0.0f, (toHeight - from.z) / seconds);
            rizir->SetEngineLoad(load);
            Frame(*rizir);
            drain();
            const float gear = rizir->GetGearPosition();
            if (gear == 1.0f && lastGear != 1.0f)
                note("gear down");
            if (gear == 0.0f && lastGear != 0.0f)
                note("gear up");
            lastGear = gear;
        }
        qlr::WindEmitterDesc desc;
        if (rizir->GetDownwash().GetEmitterDesc(&desc))
            note("wind " + std::to_string(int(desc.strength)) + " radius " + std::to_string(int(desc.radius)));
        else
            note("no wind");
    };
    drain();
    rizir->SetEngineRunning(true);
    drain();
    fly(40.0f, 0.5f, 0.25f);    // engine up on the ground
    fly(800.0f, 3.0f, 0.6f);    // take-off out of the dust's reach
    fly(800.0f, 2.0f, 0.0005f); // hover, idling
    Effects().water = true;
    Effects().floorHeight = -600.0f;
    fly(60.0f, 4.0f, 0.25f); // down over the sea
    fly(60.0f, 2.5f, 0.25f); // holding low: the gear comes down
    fly(800.0f, 3.0f, 0.6f);
    Effects().water = false;
    Effects().floorHeight = 0.0f;
    fly(40.0f, 4.0f, 0.25f); // down onto the ground
    fly(40.0f, 2.5f, 0.25f);
    rizir->SetEngineRunning(false);
    drain();
    fly(40.0f, 0.5f, 0.0f);

    const std::vector<std::string> golden = {
        // Made with the model, hidden until the engine runs and they are allowed.
        "flame 1 at point 3 (270 0 0) style 3170",
        "haze 2 size 80 \"flameheat\"",
        "flame 3 at point 0 (0 0 0) style 3170",
        "haze 4 size 80 \"flameheat\"",
        "flame 5 at point 1 (0 0 0) style 3170",
        "haze 6 size 80 \"flameheat\"",
        "flame 1 hidden",
        "haze 2 hidden",
        "flame 3 hidden",
        "haze 4 hidden",
        "flame 5 hidden",
        "haze 6 hidden",
        "flame 1 shown",
        "haze 2 shown",
        "flame 3 shown",
        "haze 4 shown",
        "flame 5 shown",
        "haze 6 shown",
        // On the ground: grass dust; the climb leaves its reach, the gear goes up.
        "particle 7 plays 62 at (0 0 40) (0 0 0)",
        "wind 352 radius 480",
        "particle 7 dies out",
        "wind 704 radius 960",
        "gear up",
        // Idling: no wind. Down over the sea: spray; holding low: the gear.
        "no wind",
        "particle 8 plays 61 at (0 0 634) (0 0 0)",
        "wind 352 radius 480",
        "gear down",
        "wind 352 radius 480",
        "particle 8 dies out",
        "gear up",
        "wind 704 radius 960",
        // Down onto the ground: grass dust again, the gear, then the engine stops.
        "particle 9 plays 62 at (0 0 629) (0 0 0)",
        "wind 352 radius 480",
        "gear down",
        "wind 352 radius 480",
        "flame 1 hidden",
        "haze 2 hidden",
        "flame 3 hidden",
        "haze 4 hidden",
        "flame 5 hidden",
        "haze 6 hidden",
        "no wind",
    };
    EXPECT_EQ(flight, golden);
    if (flight != golden)
        for (const std::string& line : flight)
            ADD_FAILURE() << line;
}

} // namespace

namespace {

TEST(RizirAnimatorTest, TheEngineBonesFollowTheEngineValuesAnglesAndLoad)
{
    float values[11] = {};
    values[6] = 20.0f;
    values[7] = 30.0f;
    values[8] = -30.0f;
    values[9] = 5.0f;
    values[10] = 9.0f;
    using A = game::RizirAnimator;
    const auto about = [](float heading) {
        return qlr::Matrix43(qlr::Matrix33::RotationZ(heading), qlr::Vector3(0.0f, 0.0f, 0.0f));
    };
    const auto turn = [](float elevation, float heading, float scale) {
        return qlr::Matrix43(qlr::Matrix33::FromAngles(0.0f, elevation, heading, scale), qlr::Vector3(0, 0, 0));
    };
    struct Case {
        const char* bone;
        float load;
        qlr::Matrix43 expect;
    };
    const Case cases[] = {
        {"riz_fix_L", 1.0f, about(20.0f)},
        {"riz_fix_R", 1.0f, about(-20.0f)},
        {"riz_ring_L", 1.0f, about(30.0f)},
        {"riz_ring_R", 1.0f, about(-30.0f)},
        {"riz_thurster_0_L", 1.0f, turn(5.0f, 9.0f, 1.0f)},
        {"riz_thurster_0_R", 1.0f, turn(-5.0f, -9.0f, 1.0f)},
        // Elevation 40 and roll -30 of the flight angles, both held to 22.
        {"riz_thurster", 0.5f, turn(22.0f, -22.0f, 0.5f)},
        {"riz_scale_L", 0.2f, turn(0.0f, 0.0f, 0.5f)},
        {"riz_scale_R", 0.8f, turn(0.0f, 0.0f, 0.8f)},
        {"riz_leg1d_l", 0.8f, qlr::Matrix43(true)},
        {"mhk_arm", 0.8f, qlr::Matrix43(true)},
    };
    for (const Case& c : cases) {
        A::Pose pose;
        pose.values = values;
        pose.angles = qlr::Vector3(15.0f, 40.0f, -30.0f);
        pose.engineLoad = c.load;
        const qlr::Matrix43 got = A::BoneTransform(A::BoneOfName(c.bone), pose);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(got.m[r][k], c.expect.m[r][k], 1e-5f) << c.bone << " row " << r;
    }
}

} // namespace

namespace {

class RizirPlacingTest : public RizirEffectsTest {};

TEST_F(RizirPlacingTest, PlacingPutsTheRizir640AboveTheGroundAndSettlingPutsItOnItsLegs)
{
    Effects().floorHeight = 100.0f;
    auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, 0.0f));
    rizir->PlaceAt(qlr::Vector3(50.0f, 60.0f, 300.0f), 0.0f);
    EXPECT_EQ(rizir->GetOrigin(), qlr::Vector3(50.0f, 60.0f, 740.0f));
    EXPECT_EQ(rizir->GetRestPoint(), rizir->GetOrigin());

    // Settling: no leg hits the ground, nothing moves; with legs over the
    // floor the Rizir stands on it, level, its heading kept.
    rizir->SetAngles(10.0f, 30.0f, 5.0f);
    const qlr::Matrix43 before = rizir->IGetMatrix();
    rizir->SettleOnGround(qlr::Vector3(50.0f, 60.0f, 300.0f), 0.0f);
    EXPECT_EQ(rizir->IGetMatrix(), before) << "no legs, no hits";
    // All four legs over one point span no plane: the ground is taken level.
    for (const bool spread : {false, true}) {
        for (const char* leg : {"riz_leg1d_l", "riz_leg1d_r", "riz_leg2g_r", "riz_leg2g_l"}) {
            qlr::Matrix43 at(true);
            if (spread)
                at.m[3] = qlr::Vector3(leg[7] == '1' ? 40.0f : -40.0f, leg[10] == 'l' ? 30.0f : -30.0f, -20.0f);
            Effects().bones[leg] = at;
        }
        rizir->SetAngles(10.0f, 30.0f, 5.0f);
        Place(*rizir, qlr::Vector3(50.0f, 60.0f, 740.0f));
        rizir->SettleOnGround(qlr::Vector3(50.0f, 60.0f, 300.0f), 0.0f);
        EXPECT_NEAR(rizir->IGetMatrix().m[3].z, 100.0f, 1e-3f) << spread;
        EXPECT_NEAR(rizir->IGetMatrix().m[2].z, 1.0f, 1e-5f) << spread;
    }
    const qlr::Matrix43& m = rizir->IGetMatrix();
    EXPECT_NEAR(m.m[3].z, 100.0f, 1e-3f);
    EXPECT_NEAR(m.m[3].x, 50.0f, 1e-3f);
    EXPECT_NEAR(m.m[2].z, 1.0f, 1e-5f) << "up along the floor's normal";
    EXPECT_NEAR(m.m[0].z, 0.0f, 1e-5f);
    EXPECT_NEAR(std::atan2(m.m[0].y, m.m[0].x) * 180.0f / qlr::PI, std::atan2(before.m[0].y, before.m[0].x) * 180.0f / qlr::PI, 1e-2f)
        << "the heading stays";
}

} // namespace

namespace {

TEST_F(RizirEffectsTest, TheAIAimsAReadyWeaponOnlyAtATargetInsideItsCone)
{
    struct Case {
        const char* what;
        bool ready;
        qlr::Vector3 target;
        bool aimed;
    };
    const Case cases[] = {
        {"inside the 10 degree cone", true, qlr::Vector3(100.0f, 5.0f, 0.0f), true},
        {"outside the cone", true, qlr::Vector3(100.0f, 50.0f, 0.0f), false},
        {"behind", true, qlr::Vector3(-100.0f, 0.0f, 0.0f), false},
        {"not ready", false, qlr::Vector3(100.0f, 5.0f, 0.0f), false},
        {"no target point", true, qlr::Vector3(0.0f, 0.0f, 0.0f), false},
    };
    for (const Case& c : cases) {
        auto rizir = Rizir(qlr::Vector3(0.0f, 0.0f, 500.0f));
        ASSERT_TRUE(rizir->CreateAI(false));
        rizir->AddEquipmentByTemplate(501, true);
        ASSERT_NE(rizir->GetRack(), nullptr);
        auto* item = dynamic_cast<game::Weapon*>(rizir->GetRack()->GetItems().front());
        ASSERT_NE(item, nullptr);
        rizir->GetRack()->m_current = item;
        // Ready: active with a round left.
        game::EquipmentRack::SetActive(item, true);
        item->SetAmmo(c.ready ? 1 : 0);
        rizir->GetAI()->m_target.position = c.target;
        rizir->UpdateAIAim();
        ASSERT_NE(identity::SerialOf(item), 0u);
        EXPECT_EQ(identity::SerialOf(rizir->GetAimedItem()) == identity::SerialOf(item), c.aimed) << c.what;
        EXPECT_EQ(item->GetTargetPoint(), c.aimed ? c.target : qlr::Vector3(0.0f, 0.0f, 0.0f)) << c.what;
        if (!c.aimed)
            continue;
        // The next step first takes the aim back.
        rizir->GetAI()->m_target.position = qlr::Vector3(0.0f, 100.0f, 0.0f);
        rizir->UpdateAIAim();
        EXPECT_EQ(rizir->GetAimedItem(), nullptr);
        EXPECT_EQ(item->GetTargetPoint(), qlr::Vector3(0.0f, 0.0f, 0.0f));
    }
}

} // namespace
