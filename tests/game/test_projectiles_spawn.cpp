// How projectiles come into being: the spawn sequence in its order on a
// recording projectile class (owner and owner flag, weapon, the target
// check, Launch, the target check again, OnLaunched), the targets a
// projectile never keeps, the rows that spawn nothing, and the lifetime of
// the two rows their weapon times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Bridge/BoundClasses.h"
#include "script/qlr_funct.h"
#include "script/qlr_scriptclass.h"
#include "ZeveDed/Entities/Projectiles/ProjectileRocket.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "bridge_fixture.h"
#include "projectile_fixture.h"
#include "scriptapi/scriptapi_fixture.h"

using namespace projectile_test;

namespace {

// The framework's impact manager over the projectile rows, whose rocket rows
// spawn recording projectiles and whose decoy row names a class object that
// is no projectile class.
class ProjectileSpawn : public qlr_test::ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        ASSERT_NE(EnterRecordingClass(context, "ProjectileRocket"), nullptr);
        ASSERT_TRUE(context->AddClass(new GameEntityClass(context, "ProjectileDecoy", GameEntityClass::NATIVE_SIZE,
                                                          nullptr),
                                      0));
        impact_rows::ImpactTables set = ProjectileRows();
        set["ProjectileType"][5206] = {};
        set["Projectile"][302] = impact_rows::Projectile({{"Type", 5206}});
        store = StoreOf(set, "projectile-spawn");
        ASSERT_EQ(store->Result, DataTemplateStore::RESULT_LOADED);
        ASSERT_EQ(GetImpactManager(), framework.m_impactManager);
        framework.m_impactManager->Init(*store, context);
    }
    void TearDown() override
    {
        RecordingProjectile::s_duringLaunch = nullptr;
        for (qlr::EntityRef& made : spawned)
            if (qlr::Entity* entity = made.Get())
                entity->Delete();
        framework.m_impactManager->Shutdown();
        ScriptAPITest::TearDown();
    }
    RecordingProjectile* Spawn(game::GameEntity* owner, game::GameEntity* weapon, game::GameEntity* target, int row,
                               const game::LaunchRecord& launch = {})
    {
        game::Projectile* made = game::Projectile::SpawnProjectile(owner, weapon, target, row, launch);
        spawned.emplace_back(made);
        return dynamic_cast<RecordingProjectile*>(made);
    }

    Framework framework{nullptr};
    std::unique_ptr<DataTemplateStore> store;
    std::vector<qlr::EntityRef> spawned;
    // Two sides, told apart by the instances that stand for them.
    Shooter sideA{nullptr, false};
    Shooter sideB{nullptr, false};
};

TEST_F(ProjectileSpawn, SequenceRunsInOrderAndKeepsOnlyHostileTargets)
{
    struct Case {
        const char* what;
        bool owned;
        bool ownerIsUnit;
        bool ownerHitFlag;
        int targetSide; // 0 none, 1 the owner's side A, 2 side B
        bool turnsFriendly; // Launch moves the target onto side A
        bool targetAtLaunch;
        bool targetAtOnLaunched;
        bool ownerFlag;
    };
    const Case cases[] = {
        {"a hostile target stays", true, true, false, 2, false, true, true, true},
        {"a target of the shooter's own side is dropped", true, true, false, 1, false, false, false, true},
        {"a target lost between the two checks", true, true, false, 2, true, true, false, true},
        {"a target without a side against an owner with one", true, true, false, 0, false, true, true, true},
        {"no owner: a target with a side stays", false, true, false, 2, false, true, true, false},
        {"no owner: a target without a side is dropped", false, true, false, 0, false, false, false, false},
        {"an owner that is no unit gives no owner flag", true, false, false, 2, false, true, true, false},
        {"a unit whose hit flag is set gives no owner flag", true, true, true, 2, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shooter owner(&sideA, c.ownerIsUnit);
        owner.hitFlag = c.ownerHitFlag;
        Launcher weapon;
        Shooter target(c.targetSide == 1 ? &sideA : c.targetSide == 2 ? &sideB : nullptr);
        if (c.targetSide == 0)
            target.side = nullptr;
        RecordingProjectile::s_duringLaunch = [&target, this, &c] {
            if (c.turnsFriendly)
                target.side = &sideA;
        };
        game::LaunchRecord launch;
        launch.Origin = qlr::Vector3(1.0f, 2.0f, 3.0f);
        launch.EndPoint = qlr::Vector3(100.0f, 2.0f, 3.0f);
        launch.DamageValue = 0.75f;
        RecordingProjectile* projectile = Spawn(c.owned ? &owner : nullptr, &weapon, &target, 301, launch);
        ASSERT_NE(projectile, nullptr);
        const ProjectileImpactInfo* info = framework.m_impactManager->GetProjectileInfo(301);

        ASSERT_EQ(projectile->steps.size(), 2u);
        const RecordingProjectile::Step& launched = projectile->steps[0];
        EXPECT_EQ(launched.operation, "Launch");
        EXPECT_EQ(launched.owner, c.owned ? SerialOf(&owner) : 0u);
        EXPECT_EQ(launched.weapon, SerialOf(&weapon));
        EXPECT_EQ(launched.target, c.targetAtLaunch ? SerialOf(&target) : 0u);
        EXPECT_EQ(launched.ownerFlag, c.ownerFlag);
        EXPECT_EQ(launched.info, info);
        const RecordingProjectile::Step& after = projectile->steps[1];
        EXPECT_EQ(after.operation, "OnLaunched");
        EXPECT_EQ(after.target, c.targetAtOnLaunched ? SerialOf(&target) : 0u);
        EXPECT_EQ(after.owner, launched.owner);
        EXPECT_EQ(after.weapon, launched.weapon);
        EXPECT_EQ(SerialOf(projectile->GetTarget()), after.target);
        EXPECT_EQ(projectile->GetLaunchData().EndPoint, launch.EndPoint);
        EXPECT_EQ(projectile->GetLaunchData().DamageValue, 0.75f);
        EXPECT_EQ(projectile->GetKind(), 1);
    }
}

TEST_F(ProjectileSpawn, RowsWithoutAProjectileClassSpawnNothing)
{
    Shooter owner(&sideA);
    struct Case {
        const char* what;
        int row;
    };
    const Case cases[] = {
        {"a row the impact manager does not know", 999},
        {"the dummy row", -1},
        {"a Type that names no class", 303},
        {"a class object that is no projectile class", 302},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::Projectile::SpawnProjectile(&owner, nullptr, nullptr, c.row, {}), nullptr) << c.what;
    // The rocket row spawns, without weapon or target.
    RecordingProjectile* rocket = Spawn(&owner, nullptr, nullptr, 301);
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(rocket->GetWeapon(), nullptr);
    EXPECT_EQ(rocket->GetTarget(), nullptr);
}

TEST_F(ProjectileSpawn, TimedRowsLiveTheirWeaponsTimeToHitWithinTheirSpread)
{
    const ImpactManager& impacts = *framework.m_impactManager;
    Launcher weapon;
    Shooter notAWeapon;
    const qlr::Vector3 none(0.0f, 0.0f, 0.0f);
    const qlr::Vector3 aim(300.0f, 0.0f, 0.0f);
    // Seed 0 draws 38 first: the share is -2 + 4 x 38 / 32768 (Speed 640).
    const float timed = 3.0f + (-2.0f + 4.0f * 38.0f / 32768.0f);
    struct Case {
        const char* what;
        int row;
        game::GameEntity* weapon;
        bool target;
        qlr::Vector3 aim;
        float lifetime;
    };
    const Case cases[] = {
        {"row 10319 with a target", 10319, &weapon, true, none, timed},
        {"row 11725 with an aim point only", 11725, &weapon, false, aim, timed},
        {"row 10319 without target or aim point", 10319, &weapon, false, none, 6.0f},
        {"row 10319 without a weapon", 10319, nullptr, true, aim, 6.0f},
        {"row 10319 fired by a part that is no weapon", 10319, &notAWeapon, true, aim, 6.0f},
        {"another row", 301, &weapon, true, aim, 6.0f},
    };
    for (const Case& c : cases) {
        SetRandomSeed(0);
        EXPECT_FLOAT_EQ(game::Projectile::LaunchLifetime(*impacts.GetProjectileInfo(c.row), c.weapon, c.target, c.aim),
                        c.lifetime)
            << c.what;
    }
    ASSERT_FALSE(weapon.hitPoints.empty());
    EXPECT_EQ(weapon.hitPoints[1], aim) << "the time to hit is asked for the aim point";

    // Under a fixed seed, many draws stay within [-2, 2) of the time to hit
    // and fall on both sides of it.
    SetRandomSeed(20261220);
    int early = 0;
    int late = 0;
    for (int i = 0; i < 500; ++i) {
        const float lifetime = game::Projectile::LaunchLifetime(*impacts.GetProjectileInfo(i % 2 ? 10319 : 11725),
                                                                &weapon, true, aim);
        ASSERT_GE(lifetime, 1.0f);
        ASSERT_LT(lifetime, 5.0f);
        (lifetime < 3.0f ? early : late)++;
    }
    EXPECT_GT(early, 100);
    EXPECT_GT(late, 100);
}

TEST(ProjectileLaunchRecord, TakingAShotLeavesTheTorpedoSpeed)
{
    game::LaunchRecord held;
    held.TorpedoSpeed = 5.0f;
    game::LaunchRecord shot;
    shot.Origin = qlr::Vector3(1.0f, 0.0f, 0.0f);
    shot.EndPoint = qlr::Vector3(0.0f, 2.0f, 0.0f);
    shot.Direction = qlr::Vector3(0.0f, 0.0f, 3.0f);
    shot.Extra = qlr::Vector3(4.0f, 0.0f, 0.0f);
    shot.DamageValue = 0.5f;
    shot.TorpedoSpeed = 9.0f;
    held.AssignLaunch(shot);
    EXPECT_EQ(held.Origin, shot.Origin);
    EXPECT_EQ(held.EndPoint, shot.EndPoint);
    EXPECT_EQ(held.Direction, shot.Direction);
    EXPECT_EQ(held.Extra, shot.Extra);
    EXPECT_EQ(held.DamageValue, 0.5f);
    EXPECT_EQ(held.TorpedoSpeed, 5.0f);
}

} // namespace

namespace {

// The bound projectile classes spawn through their class objects: a rocket
// row gives the bridge's ProjectileRocket, launched for its owner and
// target; a script subclass of it spawns as itself.
class ProjectileSpawnBound : public bridge_test::BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        ASSERT_TRUE(LoadAndBind("class ScriptRocket extends ProjectileRocket\n{\n}\n"));
        store = StoreOf(ProjectileRows(), "projectile-spawn-bound");
        ASSERT_EQ(store->Result, DataTemplateStore::RESULT_LOADED);
        framework.m_impactManager->Init(*store, context);
    }
    void TearDown() override
    {
        framework.m_impactManager->Shutdown();
        BridgeTest::TearDown();
    }

    Framework framework{nullptr};
    std::unique_ptr<DataTemplateStore> store;
};

TEST_F(ProjectileSpawnBound, BoundClassObjectsSpawnTheirOwnClass)
{
    Shooter sideA(nullptr, false);
    Shooter sideB(nullptr, false);
    Shooter owner(&sideA);
    Shooter target(&sideB);
    game::Projectile* rocket = game::Projectile::SpawnProjectile(&owner, nullptr, &target, 301, {});
    ASSERT_NE(rocket, nullptr);
    const qlr::EntityRef held(rocket);
    EXPECT_NE(dynamic_cast<game::ProjectileRocket*>(rocket), nullptr);
    EXPECT_EQ(rocket->GetClass(), boundclass::ProjectileRocket);
    EXPECT_EQ(SerialOf(rocket->GetOwner()), SerialOf(&owner));
    EXPECT_EQ(SerialOf(rocket->GetTarget()), SerialOf(&target));
    EXPECT_TRUE(rocket->HasOwnerFlag());
    rocket->Delete();
    const qlr::Entity* gone = held.Get();
    EXPECT_TRUE(!gone || gone->IsDeleted());

    // The scripts reach the repair-zone aim of every projectile class.
    ASSERT_NE(boundclass::Projectile, nullptr);
    const qlr::Funct* native = boundclass::Projectile->GetMethod("SetTargetRepairZone");
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(native->IsLinked());

    auto* subclass = dynamic_cast<game::ProjectileClass*>(context->FindClass("ScriptRocket"));
    ASSERT_NE(subclass, nullptr) << "a script subclass's class object spawns too";
    game::Projectile* scripted = subclass->Spawn(&owner, nullptr, nullptr, {}, nullptr);
    ASSERT_NE(scripted, nullptr);
    ASSERT_NE(scripted->GetClass(), nullptr);
    EXPECT_STREQ(scripted->GetClass()->GetName(), "ScriptRocket");
    scripted->Delete();
}

} // namespace
