// The turret: the weapon's approach to the AI's aim, the aim solve, the
// island defence keys and the campaign's choice of style, its owner rules,
// its camera, its AI set-up and its save record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AILib/AIManager.h"
#include "AILib/Object.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/UnitController.h"
#include "ZeveDed/AI/AI.h"
#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/Interactive/Units/UnitCombatants.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "core/qlr_serialize.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "support/memory_save.h"
#include "ZeveDed/AI/GameAIManager.h"
#include "turret_bench.h"

using namespace turret_test;

namespace {

constexpr float Pi = 3.14159265358979f;

qlr::Vector3 AtHeading(const qlr::Vector3& from, float degrees, float distance, float height)
{
    const float r = degrees * Pi / 180.0f;
    return from + qlr::Vector3(std::cos(r) * distance, std::sin(r) * distance, height);
}

class TurretAimTest : public TurretTest {
protected:
    // An AI-driven turret at (100, 200, 0) facing the heading, aiming its
    // item at a live target's point.
    std::unique_ptr<BenchTurret> AimingTurret(float heading)
    {
        auto turret = ArmedTurret();
        turret->Teleport(qlr::Vector3(100.0f, 200.0f, 0.0f), heading);
        EXPECT_TRUE(turret->CreateAI(false));
        turret->GetAI()->Enable(true);
        target = MakeUnit<unit_test::BenchUnit>();
        EXPECT_TRUE(target->CreateAI(false));
        // The weapon stands on its mount, which has no offset: it and its
        // muzzle are at the turret's place.
        turret->Update();
        if (game::Weapon* weapon = WeaponOf(*turret))
            weapon->UpdateMuzzle();
        return turret;
    }
    void AimAt(BenchTurret& turret, const qlr::Vector3& point)
    {
        turret.AimHeldItem(*turret.GetCurrentItem(), point, target.get());
        turret.GetAI()->m_target.entity = target.get();
        turret.GetAI()->m_target.position = point;
    }
    void TearDown() override
    {
        target.reset();
        TurretTest::TearDown();
    }
    std::unique_ptr<unit_test::BenchUnit> target;
};

TEST(TurretApproach, ClosesTheShorterWayWithoutOvershoot)
{
    const struct {
        float current, target, step, constant, expect;
        const char* what;
    } cases[] = {
        {0.0f, 90.0f, 0.1f, 0.0f, 90.0f, "dexterity 0 snaps"},
        {0.0f, 90.0f, 0.1f, 0.5f, 18.0f, "a fifth of the gap per tenth at 0.5"},
        {10.0f, 350.0f, 0.1f, 0.5f, 6.0f, "350 from 10 turns down through 0"},
        {350.0f, 10.0f, 0.1f, 0.5f, 354.0f, "10 from 350 turns up through 360"},
        {0.0f, 10.0f, 1.0f, 0.5f, 10.0f, "a step past the target stops on it"},
        {355.0f, 5.0f, 1.0f, 0.5f, 5.0f, "and across the wrap too"},
        {42.0f, 42.0f, 0.1f, 0.5f, 42.0f, "nothing to do"},
        {-90.0f, 0.0f, 0.1f, 0.0f, 0.0f, "a negative angle snaps as well"},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(game::Turret::ApproachAngle(c.current, c.target, c.step, c.constant), c.expect, 1e-4f) << c.what;
}

TEST_F(TurretAimTest, TheAIWeaponSnapsAtDexterityZeroAndApproachesAtHalf)
{
    for (const float dexterity : {0.0f, 0.5f}) {
        SetAIDexterity(dexterity);
        auto turret = AimingTurret(0.0f);
        AimAt(*turret, AtHeading(turret->GetOrigin(), 60.0f, 3200.0f, 0.0f));
        Tick(0.05f);
        turret->UpdateTurretAim();
        EXPECT_NEAR(turret->GetAimYaw(), 60.0f, 1e-3f);
        if (dexterity == 0.0f) {
            EXPECT_NEAR(turret->GetViewHeading(), 60.0f, 1e-3f) << "one frame";
            continue;
        }
        EXPECT_NEAR(turret->GetViewHeading(), 6.0f, 1e-3f) << "dt / 0.5 of the gap";
        float last = turret->GetViewHeading();
        for (int frame = 0; frame < 120; ++frame) {
            Tick(0.05f);
            turret->UpdateTurretAim();
            EXPECT_GE(turret->GetViewHeading(), last - 1e-4f);
            EXPECT_LE(turret->GetViewHeading(), 60.0f + 1e-4f) << "never past the aim";
            last = turret->GetViewHeading();
        }
        EXPECT_NEAR(last, 60.0f, 0.01f);
        EXPECT_EQ(turret->GetYawBoneAngle(), turret->GetViewHeading()) << "the yaw bone follows";
        EXPECT_NEAR(WeaponOf(*turret)->GetYaw(), turret->GetViewHeading(), 1e-4f) << "the weapon holds the view";
    }
}

TEST_F(TurretAimTest, TheAIHoldsTheWeaponsTriggerWhileItsAttackHoldsTheRacks)
{
    auto turret = AimingTurret(0.0f);
    // The attack aims at the target where the turret stands: within reach.
    turret->AimItemAt(target.get(), turret->GetOrigin());
    game::Weapon* weapon = WeaponOf(*turret);
    ASSERT_NE(weapon, nullptr);
    const std::uint32_t held = game::Weapon::WEAPON_TRIGGER | game::Weapon::WEAPON_AI_TRIGGER;
    // Without a round the weapon refuses the trigger.
    turret->GetRack()->SetTrigger(1.0f);
    turret->PullAITriggers();
    EXPECT_FALSE(weapon->HasState(game::Weapon::WEAPON_TRIGGER));
    turret->GetRack()->SetTrigger(0.0f);
    weapon->SetAmmo(5);
    // The attack presses the rack's trigger (as a player's control would):
    // the AI takes the weapon's trigger over and holds it.
    turret->GetRack()->SetTrigger(1.0f);
    turret->PullAITriggers();
    EXPECT_EQ(weapon->GetState() & held, held);
    EXPECT_EQ(weapon->GetCycle(), game::Weapon::CYCLE_DUE);
    turret->PullAITriggers();
    EXPECT_EQ(weapon->GetState() & held, held);
    // The attack lets go: so does the weapon.
    turret->GetRack()->SetTrigger(0.0f);
    turret->PullAITriggers();
    EXPECT_FALSE(weapon->HasState(game::Weapon::WEAPON_TRIGGER | game::Weapon::WEAPON_FIRING));
}

TEST_F(TurretAimTest, TheServoHoldsTheWeaponWithinItsMount)
{
    yawLimit = 30.0f;
    SetAIDexterity(0.0f);
    auto turret = AimingTurret(0.0f);
    AimAt(*turret, AtHeading(turret->GetOrigin(), 60.0f, 3200.0f, 0.0f));
    Tick(0.05f);
    turret->UpdateTurretAim();
    EXPECT_NEAR(turret->GetAimYaw(), 60.0f, 1e-3f);
    EXPECT_NEAR(turret->GetViewHeading(), 30.0f, 1e-4f);
}

TEST_F(TurretAimTest, AWeaponOffTheModelsBonesTurnsWithTheView)
{
    // The bench's turret has no model: its weapon stands at the mount's
    // offset, a child of the turret, and the turret turns it as its bones
    // would, toward a target up and to its left.
    SetAIDexterity(0.0f);
    for (const float heading : {0.0f, 30.0f, 300.0f}) {
        SCOPED_TRACE(heading);
        auto turret = AimingTurret(heading);
        game::Weapon* weapon = WeaponOf(*turret);
        ASSERT_NE(weapon, nullptr);
        ASSERT_EQ(identity::SerialOf(weapon->GetParent()), turret->GetSerial());
        const qlr::Vector3 point = AtHeading(turret->GetOrigin(), heading + 45.0f, 3200.0f, 800.0f);
        AimAt(*turret, point);
        Tick(0.05f);
        turret->UpdateTurretAim();
        ASSERT_NEAR(turret->GetViewHeading(), 45.0f, 1e-3f);
        ASSERT_GT(std::fabs(WrapAngle180(turret->GetViewPitch())), 1.0f) << "it looks up";
        const qlr::Vector3 forward = weapon->IGetMatrix().m[0];
        const float flat = std::sqrt(forward.x * forward.x + forward.y * forward.y);
        EXPECT_NEAR(AngleDifference(std::atan2(forward.y, forward.x) * 180.0f / Pi, heading + 45.0f), 0.0f, 1e-2f)
            << "the weapon bears where the view does";
        EXPECT_NEAR(std::atan2(-forward.z, flat) * 180.0f / Pi, WrapAngle180(turret->GetViewPitch()), 1e-2f)
            << "and takes its elevation";
        EXPECT_EQ(weapon->GetOrigin(), turret->GetOrigin()) << "on the mount, which has no offset";
    }
}

TEST_F(TurretAimTest, TheAIsAttackOrderTurnsTheWeaponOntoAnEnemyInReach)
{
    // Nobody hands the turret its target: the AI orders it onto the enemy
    // within its weapon's reach (1000), its plan aims the attack, and the
    // turret's own frames turn the view and the weapon onto it.
    rangeMod = 1.0f;
    SetAIDexterity(0.5f);
    WithImpacts();
    auto turret = ArmedTurret("player 1\n");
    turret->Teleport(qlr::Vector3(100.0f, 200.0f, 0.0f), 0.0f);
    ASSERT_TRUE(turret->CreateAI(false));
    turret->GetAI()->Enable(true);
    game::Weapon* weapon = WeaponOf(*turret);
    ASSERT_NE(weapon, nullptr);
    weapon->SetAmmo(5);
    auto enemy = MakeUnit<unit_test::BenchUnit>(" player \"2\"\n");
    ASSERT_TRUE(enemy->CreateAI(false));
    enemy->SetPosition(AtHeading(turret->GetOrigin(), 60.0f, 800.0f, 0.0f));
    // Its hull: an interactive part that names the enemy as its root.
    qlr::BaseWorld::MakeCurrent(nullptr);
    auto hull = std::make_unique<game::InteractiveEntity>(nullptr, nullptr);
    world->SetCurrent();
    hull->InitFromSource(nullptr);
    hull->SetOrigin(enemy->GetOrigin());
    ASSERT_TRUE(enemy->AddPart(hull.get(), 0));
    // A second enemy beyond the reach is left alone.
    auto far = MakeUnit<unit_test::BenchUnit>(" player \"2\"\n");
    ASSERT_TRUE(far->CreateAI(false));
    far->SetPosition(AtHeading(turret->GetOrigin(), 200.0f, 1500.0f, 0.0f));

    game::GameAIManager ai;
    game::UnitCombatants combatants;
    ai.SetCombatants(&combatants);
    unsigned orders = 0;
    for (int frame = 0; frame < 80; ++frame) {
        Tick(0.05f);
        orders += ai.OrderAttacks();
        game::EntityAI::RunPlans();
        turret->EOnFrame(nullptr, 0);
        game.deferred.Execute();
    }
    EXPECT_EQ(orders, 1u) << "ordered once, then busy with it";
    EXPECT_EQ(identity::SerialOf(turret->GetAI()->m_target.entity), identity::SerialOf(enemy.get()));
    EXPECT_NEAR(turret->GetAimYaw(), 60.0f, 0.01f);
    EXPECT_NEAR(turret->GetViewHeading(), 60.0f, 0.05f);
    const qlr::Vector3 forward = weapon->IGetMatrix().m[0];
    EXPECT_NEAR(AngleDifference(std::atan2(forward.y, forward.x) * 180.0f / Pi, 60.0f), 0.0f, 0.05f)
        << "the weapon bears on the enemy";
    EXPECT_TRUE(weapon->HasState(game::Weapon::WEAPON_AI_TRIGGER)) << "and the AI holds its trigger";
    // The turret lets go of its target before the enemy goes, the enemy
    // of its part before the part goes.
    turret.reset();
    enemy.reset();
    far.reset();
    hull->BeforeDelete();
    hull.reset();
}

TEST_F(TurretAimTest, TheSolveAnswersTheShorterTurnFromTheTurretsForward)
{
    const struct {
        float heading;      // the turret's
        float targetAt;     // the target's heading from the turret
        float targetRise;   // its height over 3200 units of distance
        float yaw, pitch;
    } cases[] = {
        {10.0f, 350.0f, 0.0f, 340.0f, 0.0f},   // -20: the short way
        {0.0f, 90.0f, 0.0f, 90.0f, 0.0f},
        {0.0f, 0.0f, 3200.0f, 0.0f, 315.0f},   // 45 up: -45 from the horizontal's 90
        {200.0f, 190.0f, -3200.0f, 350.0f, 45.0f},
    };
    for (const auto& c : cases) {
        auto turret = AimingTurret(c.heading);
        AimAt(*turret, AtHeading(turret->GetOrigin(), c.targetAt, 3200.0f, c.targetRise));
        turret->SolveTurretAim(0.05f);
        EXPECT_NEAR(AngleDifference(turret->GetAimYaw(), c.yaw), 0.0f, 0.01f) << c.heading << " " << c.targetAt;
        EXPECT_NEAR(AngleDifference(turret->GetAimPitch(), c.pitch), 0.0f, 0.01f) << c.heading << " " << c.targetAt;
    }
}

TEST_F(TurretAimTest, ABallisticSolutionAimsAtNinetyLessItsElevation)
{
    WithImpacts();
    auto turret = AimingTurret(0.0f);
    game::Weapon* item = WeaponOf(*turret);
    ASSERT_NE(item->GetItemInfo(), nullptr);
    AimAt(*turret, AtHeading(turret->GetOrigin(), 0.0f, 16000.0f, 0.0f));
    turret->SolveTurretAim(0.05f);
    // 500 m at 100 m/s: the low arc rises by atan((v^2 - sqrt(v^4 - g^2 x^2)) / (g x)).
    const float g = 9.81f, v = 100.0f, x = 500.0f;
    const float e = std::atan((v * v - std::sqrt(v * v * v * v - g * g * x * x)) / (g * x)) * 180.0f / Pi;
    EXPECT_NEAR(AngleDifference(turret->GetAimPitch(), -e), 0.0f, 0.05f) << "the weapon rises by e";
    EXPECT_EQ(identity::SerialOf(dynamic_cast<game::EntityAI*>(item->GetTarget())), identity::SerialOf(target->GetAI()))
        << "the weapon keeps its target";
}

TEST_F(TurretAimTest, NothingIsSolvedWithoutALiveTargetOrAnItem)
{
    auto turret = AimingTurret(0.0f);
    AimAt(*turret, AtHeading(turret->GetOrigin(), 90.0f, 3200.0f, 0.0f));
    target->GetAI()->SetHealth(0.0f);
    turret->SolveTurretAim(0.05f);
    EXPECT_EQ(turret->GetAimYaw(), 0.0f) << "a dead target's AI";

    auto bare = MakeTurret();
    bare->UpdateTurretAim();
    qlr::Matrix43 camera;
    bare->GetTurretCamera(camera);
    EXPECT_EQ(camera.m[3], qlr::Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(camera.m[0], qlr::Vector3(1.0f, 0.0f, 0.0f));
}

TEST_F(TurretAimTest, APlayerTurnsTheWeaponByTheMouseScaledByZoomAndDexterity)
{
    auto turret = ArmedTurret();
    game.localUnit = turret.get();
    Defense().hasInput = true;
    Defense().mouseX = 4.0f;
    Defense().mouseY = -2.0f;
    game.hasCamera = true;
    game.cameraZoom = 0.5f;
    Tick(0.1f);
    ASSERT_TRUE(turret->IsSelected());
    turret->UpdateTurretAim();
    // k = max(1 - 0.5, 0.1) x 0.1 x 10 x 0.25
    // The servo answers signed angles; the view and the aim keep them in
    // [0, 360), the range their save reads back (a quarter of a degree
    // down is 359.75).
    EXPECT_NEAR(turret->GetViewHeading(), 0.5f, 1e-4f);
    EXPECT_NEAR(turret->GetViewPitch(), 359.75f, 1e-4f);
    EXPECT_EQ(turret->GetAimYaw(), turret->GetViewHeading());
    EXPECT_EQ(turret->GetAimPitch(), turret->GetViewPitch());
    EXPECT_EQ(Defense().mouseX, 0.0f) << "the input is taken";
    // Turned left of the forward axis and back.
    Defense().mouseX = -8.0f;
    Defense().mouseY = 0.0f;
    turret->UpdateTurretAim();
    EXPECT_NEAR(turret->GetViewHeading(), 359.5f, 1e-4f);
    EXPECT_NEAR(turret->GetAimYaw(), 359.5f, 1e-4f);
    Defense().mouseX = 8.0f;
    turret->UpdateTurretAim();
    EXPECT_NEAR(turret->GetViewHeading(), 0.5f, 1e-4f);

    WeaponOf(*turret)->SetOrigin(qlr::Vector3(100.0f, 0.0f, 0.0f));
    qlr::Matrix43 camera;
    turret->GetCameraMatrix(camera);
    // The weapon turned with the view; the camera sits at the item
    // camera's offset along the weapon's axes.
    const qlr::Matrix43 frame = WeaponOf(*turret)->IGetMatrix();
    ASSERT_EQ(frame.m[3], qlr::Vector3(100.0f, 0.0f, 0.0f));
    const qlr::Vector3 offset = frame.m[3] + frame.m[0] * 1.0f + frame.m[1] * 2.0f + frame.m[2] * 3.0f;
    EXPECT_NEAR(camera.m[3].x, offset.x, 1e-4f) << "the item camera's offset";
    EXPECT_NEAR(camera.m[3].y, offset.y, 1e-4f);
    EXPECT_NEAR(camera.m[3].z, offset.z, 1e-4f);
    EXPECT_NEAR(frame.m[0].y, std::sin(0.5f * Pi / 180.0f), 1e-4f) << "the weapon bears 0.5 degrees left";
    ASSERT_EQ(Defense().hudTargets.size(), 1u);
}

TEST_F(TurretTest, TheDefenceKeysAreReadAndClampedOnce)
{
    const struct {
        std::string keys;
        int type, level;
        bool obstacle;
        int warnings;
    } cases[] = {
        {"IslandDefenseType 2\nIslandDefenseLevel 3\nAIObstacle 1\n", 2, 3, true, 0},
        {"IslandDefenseLevel 16\nAIObstacle 0\n", 0, 16, false, 0},
        {"IslandDefenseType 9\nIslandDefenseLevel -3\n", 4, 0, false, 2},
        {"IslandDefenseType -1\nIslandDefenseLevel 272\n", 0, 4, false, 2},
    };
    for (const auto& c : cases) {
        LogCapture log;
        auto turret = MakeTurret(c.keys);
        EXPECT_EQ(turret->GetIslandDefenseType(), c.type) << c.keys;
        EXPECT_EQ(turret->GetIslandDefenseLevel(), c.level) << c.keys;
        EXPECT_EQ(turret->IsAIObstacle(), c.obstacle) << c.keys;
        int warnings = 0;
        for (const std::string& line : log.lines)
            warnings += line.find("!!! ") != std::string::npos && line.find("out of range") != std::string::npos;
        EXPECT_EQ(warnings, c.warnings) << c.keys;
    }
    // The scripts' setters keep the low eight bits.
    auto turret = MakeTurret();
    turret->SetIslandDefenseLevel(272);
    turret->SetIslandDefenseType(259);
    EXPECT_EQ(turret->GetIslandDefenseLevel(), 16);
    EXPECT_EQ(turret->GetIslandDefenseType(), 3);
}

TEST_F(TurretTest, TheCampaignChoosesStyleAndSkill)
{
    const struct {
        bool campaign;
        int level;
        std::uint32_t traits;
        int answer;
        float skill;
        int style;          // in use afterwards
        float expectSkill;
        bool disabled;
        bool asked;
    } cases[] = {
        {false, 1, 0, 12, 0.9f, 11, 0.5f, false, false},
        {true, 16, 0, 12, 0.9f, 11, 0.5f, false, false},
        {true, 1, game::Turret::NoCampaignStyle, 12, 0.9f, 11, 0.5f, false, false},
        {true, 1, 0, 12, 0.9f, 12, 0.9f, false, true},
        {true, 1, 0, 0, 0.25f, 11, 0.25f, false, true},
        {true, 1, 0, 12, -1.0f, 12, 0.5f, false, true},
        {true, 2, 0, -1, 0.75f, 11, 0.75f, true, true},
    };
    for (const auto& c : cases) {
        Defense().Reset();
        auto turret = MakeTurret("IslandDefenseType 3\nIslandDefenseLevel " + std::to_string(c.level) + "\n");
        Defense().hasCampaign = c.campaign;
        Defense().campaignStyle = c.answer;
        Defense().campaignSkill = c.skill;
        turret->m_traits |= c.traits;
        turret->SetSkill(0.5f);
        EXPECT_EQ(turret->SetEntityStyle(11), c.style) << c.answer;
        EXPECT_FLOAT_EQ(turret->m_skill, c.expectSkill) << c.answer;
        EXPECT_EQ((turret->GetFlags() & qlr::TFL_USER2) != 0, c.disabled) << c.answer;
        ASSERT_EQ(Defense().spawnCalls.size(), c.asked ? 1u : 0u) << c.answer;
        if (c.asked) {
            EXPECT_EQ(Defense().spawnCalls[0].type, 3);
            EXPECT_EQ(Defense().spawnCalls[0].level, c.level);
            EXPECT_EQ(Defense().spawnCalls[0].skill, -1.0f) << "asked with skill -1";
        }
    }
}

TEST_F(TurretTest, OwnerRulesKeepAFixedOwnerAndFollowTheCommandCentre)
{
    qlr::Instance* given = game.players[1]->object;
    qlr::Instance* centre = game.players[2]->object;
    const struct {
        bool fixed, commandCentre, loading, transferring, change;
        qlr::Instance* expect;
        const char* what;
    } cases[] = {
        {true, true, false, false, true, nullptr, "fixed: ChangeOwner keeps"},
        {true, true, false, false, false, nullptr, "fixed: SetPlayer keeps"},
        {false, true, false, false, false, centre, "the command centre's owner"},
        {false, true, false, false, true, centre, "also through ChangeOwner"},
        {false, true, true, false, false, given, "not while a save loads"},
        {false, true, false, true, false, given, "not while the game hands it over"},
        {false, false, false, false, false, given, "no command centre"},
    };
    for (const auto& c : cases) {
        Defense().Reset();
        Defense().commandCenterOwner = c.commandCentre ? centre : nullptr;
        Defense().transferringOwner = c.transferring;
        auto turret = MakeTurret();
        const qlr::Instance* before = turret->GetPlayer();
        if (c.fixed)
            turret->m_traits |= game::InteractiveEntity::FixedOwner;
        game.loading = c.loading;
        if (c.change)
            turret->ChangeOwner(given);
        else
            turret->SetPlayer(given);
        game.loading = false;
        EXPECT_EQ(SideOf(turret->GetPlayer()), SideOf(c.expect ? c.expect : before)) << c.what;
    }
}

// The AI set-up's lines for a turret: server with an obstacle, server
// without, client; a turret is never listed with the AI units.
TEST_F(TurretTest, PrepareAIBuildsTheTurretsAIObjects)
{
    Defense().otherDifficulty = 2.0f;
    Defense().reactionConstant = 4.0f;
    const struct {
        std::string keys;
        bool client;
        std::vector<std::string> lines;
    } cases[] = {
        {"AIObstacle 1\n", false,
         {"solver TurretCombatSolver", "plan 32", "navedge 2 nodes 36 edges 36 UnitController aim 0", "sensor 0 size 28 flag 1",
          "sensor 1 size 12", "sensor 2 size 8", "obstacle 120 at 10 20 30 flag 4", "reaction 4", "ai-enabled hook",
          "filter 0 threat 76 radius 0 helper", "filter 1 target 32 linked threat", "selection table",
          "selector TurretTargetSelector"}},
        {"AIObstacle 0\n", false,
         {"solver TurretCombatSolver", "plan 32", "navedge 2 nodes 36 edges 36 UnitController aim 0", "sensor 0 size 28 flag 1",
          "sensor 1 size 12", "sensor 2 size 8", "reaction 4", "ai-enabled hook", "filter 0 threat 76 radius 0 helper",
          "filter 1 target 32 linked threat", "selection table", "selector TurretTargetSelector"}},
        {"AIObstacle 1\n", true, {"selection table", "selector TurretTargetSelector"}},
    };
    for (const auto& c : cases) {
        auto turret = MakeTurret(c.keys);
        turret->Teleport(qlr::Vector3(10.0f, 20.0f, 30.0f), 0.0f);
        turret->SetSkill(0.5f);
        ASSERT_TRUE(turret->CreateAI(c.client));
        EXPECT_EQ(turret->GetAI()->m_assembly, c.lines) << c.keys;
        EXPECT_TRUE(Defense().aiUnits.empty()) << "turrets are not AI units";
        EXPECT_EQ(turret->GetAIHelper() != nullptr, !c.client);
        EXPECT_EQ(turret->GetThreatRecord() != nullptr, !c.client);
        turret->DestroyAI();
        EXPECT_EQ(turret->GetAIHelper(), nullptr);
        EXPECT_EQ(turret->GetThreatRecord(), nullptr);
    }
}

TEST_F(TurretTest, TheAimErrorScalesOverAimByDifficultyAndSkill)
{
    Defense().otherDifficulty = 2.0f;
    // The weapon's data row overaims by 3 (read through the impact
    // manager's record).
    WithImpacts();
    auto turret = ArmedTurret();
    turret->GetRack()->m_typeOneItem = turret->GetCurrentItem();
    turret->SetSkill(0.75f);
    ASSERT_TRUE(turret->CreateAI(false));
    const auto& lines = turret->GetAI()->m_assembly;
    const auto has = [&](const char* line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("navedge 2 nodes 36 edges 36 UnitController aim 1.5")) << "3 x 2 x (1 - 0.75)";
    EXPECT_TRUE(has("reaction 0.75")) << "(1 - 0.75 + 0.5) x 1";
}

TEST_F(TurretTest, TheSaveRecordRoundTripsAndRefusesBrokenAngles)
{
    auto turret = MakeTurret("IslandDefenseType 2\nIslandDefenseLevel 3\nAIObstacle 1\n");
    turret->SetAim(370.0f, -30.0f);
    EXPECT_EQ(turret->GetAimYaw(), 10.0f);
    EXPECT_EQ(turret->GetAimPitch(), 330.0f);
    turret->SetAim(std::numeric_limits<float>::quiet_NaN(), 5.0f);
    EXPECT_EQ(turret->GetAimYaw(), 10.0f) << "a non-finite aim is dropped";

    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { turret->Serialize(out); }));
    auto back = MakeTurret();
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
        back->Serialize(in);
        EXPECT_FALSE(in.HasReadError());
    }));
    EXPECT_EQ(back->GetIslandDefenseType(), 2);
    EXPECT_EQ(back->GetIslandDefenseLevel(), 3);
    EXPECT_TRUE(back->IsAIObstacle());
    EXPECT_EQ(back->GetAimYaw(), 10.0f);
    EXPECT_EQ(back->GetAimPitch(), 330.0f);

    // The same fields with a pitch that is not a number: the record is
    // refused whole.
    MemorySave broken;
    ASSERT_TRUE(broken.Save([&](qlr::SerializeOutputAdapter& out) {
        turret->game::DefenseUnit::Serialize(out);
        out.WriteBool(true);
        out.WriteBool(false);
        out.WriteUInt8(3);
        out.WriteUInt8(4);
        out.WriteFloat(10.0f);
        out.WriteFloat(std::numeric_limits<float>::quiet_NaN());
    }));
    auto refused = MakeTurret("IslandDefenseType 1\n");
    ASSERT_TRUE(broken.Load([&](qlr::SerializeInputAdapter& in) {
        refused->Serialize(in);
        EXPECT_TRUE(in.HasReadError());
    }));
    EXPECT_EQ(refused->GetIslandDefenseType(), 1) << "nothing taken";
    EXPECT_EQ(refused->GetAimPitch(), 0.0f);
}

TEST_F(TurretTest, ALoadedTurretKeepsItsSavedStyleWithoutAskingTheCampaign)
{
    auto turret = MakeTurret("IslandDefenseType 1\nIslandDefenseLevel 3\n");
    Defense().hasCampaign = true;
    Defense().campaignStyle = 12;
    Defense().campaignSkill = -1.0f;
    turret->InitStyle(1, 11, 0);
    ASSERT_EQ(turret->GetStyleInfo()->id, 12);
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { turret->Serialize(out); }));
    Defense().spawnCalls.clear();
    Defense().campaignStyle = 11;
    auto back = MakeTurret();
    Defense().spawnCalls.clear();
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
        back->Serialize(in);
        EXPECT_FALSE(in.HasReadError());
    }));
    EXPECT_TRUE(Defense().spawnCalls.empty());
    ASSERT_NE(back->GetStyleInfo(), nullptr);
    EXPECT_EQ(back->GetStyleInfo()->id, 12);
}

TEST_F(TurretTest, EnablingShowsTheTurretAndControlPointsTheView)
{
    auto turret = MakeTurret();
    turret->DisableComplex();
    EXPECT_EQ(turret->GetFlags() & (qlr::TFL_VISIBLE | qlr::TFL_SOLID), 0u);
    turret->EnableComplex();
    EXPECT_EQ(turret->GetFlags() & (qlr::TFL_VISIBLE | qlr::TFL_SOLID), qlr::TFL_VISIBLE | qlr::TFL_SOLID);
    turret->EnterControl(true);
    ASSERT_EQ(Defense().viewTargets.size(), 1u);
    EXPECT_EQ(Defense().viewTargets[0].second, 2);
    EXPECT_EQ(turret->GetTemplateListId(), 617) << "the bench's list";
    EXPECT_EQ(identity::SerialOf(turret->GetTopEntity()), identity::SerialOf(turret.get()));
}

} // namespace

// In a world with an AI, the turret's AI object aims through the AI's unit
// controller, whose reaction lag is the turret's aim error.
TEST_F(TurretAimTest, ItsAIObjectAimsWithAUnitControllerOfItsAimError)
{
    tideai::AIManager* manager = AI::CreateInstance(world);
    ASSERT_TRUE(manager->Init());
    {
        auto turret = ArmedTurret();
        ASSERT_TRUE(turret->CreateAI(false));
        const ControlChannel* aim = turret->GetAI()->GetAgentObject()->GetChannel(ControlChannel::kAim);
        const auto* controller = aim ? dynamic_cast<const UnitController*>(aim->GetProcessor()) : nullptr;
        ASSERT_NE(controller, nullptr);
        const float skill = turret->GetSkill();
        EXPECT_FLOAT_EQ(controller->GetReactionTime(), turret->GetAimReactionTime());
        EXPECT_FLOAT_EQ(controller->GetReactionTime(),
                        turret->GetOverAim() * game::DefenseServices::Get().GetDifficultyFactor(false) * (1.0f - skill));
    }
    tideai::AIManager::DestroyInstance();
}
