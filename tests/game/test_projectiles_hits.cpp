// What every projectile kind shares when it strikes: the impact a trace
// (or its absence) becomes, the hit record a direct hit hands to the hit
// processing, and the spread of the weapon that fired.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "projectile_fixture.h"
#include "support/log_capture.h"
#include "world/qlr_brush.h"

using namespace projectile_test;

namespace {

// A projectile launched with the record of the rocket row 301 of an impact
// manager of its own.
class ProjectileHits : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = StoreOf(ProjectileRows(), "projectile-hits");
        ASSERT_EQ(store->Result, DataTemplateStore::RESULT_LOADED);
        impacts.Init(*store, nullptr);
        info = impacts.GetProjectileInfo(301);
        ASSERT_NE(info, nullptr);
        qlr::ScriptContext::RegisterInstance(&projectile);
    }
    void TearDown() override { qlr::ScriptContext::UnregisterInstance(&projectile); }

    std::unique_ptr<DataTemplateStore> store;
    ImpactManager impacts;
    const ProjectileImpactInfo* info = nullptr;
    RecordingProjectile projectile{nullptr, nullptr};
};

TEST_F(ProjectileHits, ImpactFromATraceOrFromTheProjectilesOwnPosition)
{
    Shooter struck;
    const qlr::Vector3 direction(0.0f, 1.0f, 0.0f);
    struct Case {
        const char* what;
        unsigned surfaceFlags;
        int surface;
    };
    const Case cases[] = {
        {"metal", 1u << 24, 1},
        {"liquid, with low bits set", (5u << 24) | 0x00ABCDEFu, 5},
        {"the last kind", 17u << 24, 17},
        {"18 counts as 0", 18u << 24, 0},
        {"255 counts as 0", 255u << 24, 0},
    };
    for (const Case& c : cases) {
        qlr::MTrace trace;
        trace.hitEntity = &struck;
        trace.end = qlr::Vector3(10.0f, 20.0f, 30.0f);
        trace.plane.normal = qlr::Vector3(0.0f, -1.0f, 0.0f);
        trace.surfaceFlags = c.surfaceFlags;
        projectile.impacts.clear();
        projectile.ImpactFromTrace(direction, &trace);
        ASSERT_EQ(projectile.impacts.size(), 1u) << c.what;
        const RecordingProjectile::Impacted& hit = projectile.impacts[0];
        EXPECT_EQ(hit.entity, SerialOf(&struck)) << c.what;
        EXPECT_EQ(hit.position, trace.end) << c.what;
        EXPECT_EQ(hit.direction, direction) << c.what;
        EXPECT_EQ(hit.normal, trace.plane.normal) << c.what;
        EXPECT_EQ(hit.surface, c.surface) << c.what;
    }

    projectile.SetOrigin(qlr::Vector3(-5.0f, 6.0f, 7.0f));
    projectile.impacts.clear();
    projectile.ImpactFromTrace(direction, nullptr);
    ASSERT_EQ(projectile.impacts.size(), 1u);
    EXPECT_EQ(projectile.impacts[0].entity, 0u);
    EXPECT_EQ(projectile.impacts[0].position, projectile.IGetTranslation());
    EXPECT_EQ(projectile.impacts[0].position, qlr::Vector3(-5.0f, 6.0f, 7.0f));
    EXPECT_EQ(projectile.impacts[0].normal, qlr::Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(projectile.impacts[0].surface, 0);
}

TEST_F(ProjectileHits, DirectHitCarriesTheShotAndTheOwnerFlag)
{
    Shooter sideA(nullptr, false);
    Shooter struck;
    Launcher weapon;
    struct Case {
        const char* what;
        bool unit;
        bool hitFlag;
        bool flag;
    };
    const Case cases[] = {
        {"a unit", true, false, true},
        {"a unit whose hit flag is set", true, true, false},
        {"an owner that is no unit", false, false, false},
    };
    for (const Case& c : cases) {
        Shooter owner(&sideA, c.unit);
        owner.hitFlag = c.hitFlag;
        projectile.SetOwner(&owner);
        projectile.SetWeapon(&weapon);
        game::LaunchRecord launch;
        launch.DamageValue = 0.625f;
        projectile.Launch(launch, info);
        const qlr::Vector3 at(1.0f, 2.0f, 3.0f);
        const qlr::Vector3 along(0.0f, 0.0f, -1.0f);
        const qlr::Vector3 normal(0.0f, 0.0f, 1.0f);
        const game::HitInfo hit = projectile.MakeHit(&struck, at, along, normal, 7);
        EXPECT_EQ(SerialOf(hit.attacker), SerialOf(&owner)) << c.what;
        EXPECT_TRUE(projectile_test::IsSide(hit.ownerPlayer, sideA)) << c.what;
        EXPECT_EQ(SerialOf(hit.entity), SerialOf(&struck)) << c.what;
        EXPECT_EQ(SerialOf(hit.weapon), SerialOf(&weapon)) << c.what;
        EXPECT_EQ(hit.source, info) << c.what;
        EXPECT_EQ(hit.surfaceTable, info->surfaceTable) << c.what;
        EXPECT_EQ(hit.soundSet, info->soundSet) << c.what;
        EXPECT_EQ(hit.surface, 7) << c.what;
        EXPECT_EQ(hit.position, at) << c.what;
        EXPECT_EQ(hit.direction, along) << c.what;
        EXPECT_EQ(hit.normal, normal) << c.what;
        EXPECT_EQ(hit.damage, 0.625f) << c.what;
        EXPECT_EQ(hit.slot, -1) << c.what;
        EXPECT_EQ(hit.indirectDepth, 0u) << c.what;
        EXPECT_EQ(hit.flags, c.flag ? game::HitInfo::FLAG_OWNER : 0) << c.what;
    }
    // Bullets and lasers pass their trace's hit-zone slot; a projectile
    // whose owner is gone hits for no one.
    projectile.SetOwner(nullptr);
    const game::HitInfo zoned = projectile.MakeHit(&struck, {}, {}, {}, 0, 4);
    EXPECT_EQ(zoned.slot, 4);
    EXPECT_EQ(zoned.attacker, nullptr);
    EXPECT_EQ(zoned.ownerPlayer, nullptr);
    EXPECT_EQ(zoned.flags, 0);
}

TEST_F(ProjectileHits, SpreadOnlyFromAWeaponThatStillExists)
{
    Shooter side(nullptr, false);
    Shooter target(&side);
    Shooter notAWeapon;
    EXPECT_EQ(projectile.GetWeaponSpread(), 0.0f) << "no weapon";
    projectile.SetWeapon(&notAWeapon);
    EXPECT_EQ(projectile.GetWeaponSpread(), 0.0f) << "a part that is no weapon";

    // On the stack: plain new needs a script context.
    std::optional<Launcher> weapon;
    weapon.emplace();
    weapon->spread = 0.5f;
    projectile.SetWeapon(&*weapon);
    EXPECT_EQ(projectile.GetWeaponSpread(), 0.5f);
    ASSERT_TRUE(projectile.SetTarget(&target));
    EXPECT_EQ(projectile.GetWeaponSpread(), 0.5f);
    EXPECT_EQ(weapon->spreadTargets, (std::vector<unsigned>{0u, SerialOf(&target)}))
        << "asked for no target, then for the target's entity";

    weapon.reset();
    EXPECT_EQ(projectile.GetWeapon(), nullptr);
    EXPECT_EQ(projectile.GetWeaponSpread(), 0.0f) << "a weapon that is gone";
}

TEST_F(ProjectileHits, PerishRowOfTheObjectRowAndDamageThatChangesNothing)
{
    const CPerishTemplate* none = nullptr;
    EXPECT_EQ(projectile.GetPerish(), none) << "not launched";
    projectile.Launch({}, info);
    EXPECT_EQ(projectile.GetPerish(), none) << "the row's Object is the dummy row";
    projectile.Launch({}, impacts.GetProjectileInfo(304));
    ASSERT_NE(projectile.GetPerish(), none);
    EXPECT_EQ(projectile.GetPerish()->ID, 951);

    const qlr::Vector3 before = projectile.IGetTranslation();
    const std::uint8_t flags = projectile.GetFlags();
    EXPECT_EQ(projectile.Damage(10.0f, nullptr), 1);
    EXPECT_EQ(projectile.IGetTranslation(), before);
    EXPECT_EQ(projectile.GetFlags(), flags);
}

} // namespace
