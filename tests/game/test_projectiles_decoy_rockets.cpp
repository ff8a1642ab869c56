// Guided rockets and decoys: a guided rocket's tick takes the nearest
// listed decoy, and its flight turns toward it only when the decoy belongs
// to another player than the rocket's; a decoy that is gone is dropped at
// the rocket's next frame.
#include <gtest/gtest.h>

#include "ZeveDed/Entities/Projectiles/ProjectileRocket.h"
#include "decoy_fixture.h"

namespace decoy_test {

namespace {

class DecoyRockets : public DecoyTest {
protected:
    // A guided rocket of side 1 fired from the origin along +x at a point
    // 4000 units ahead.
    game::ProjectileRocket* FireRocket(game::GameEntity* owner)
    {
        game::LaunchRecord launch;
        launch.Origin = qlr::Vector3(0.0f, 0.0f, 500.0f);
        launch.EndPoint = qlr::Vector3(4000.0f, 0.0f, 500.0f);
        launch.Direction = qlr::Vector3(1.0f, 0.0f, 0.0f);
        launch.DamageValue = 1.0f;
        game::Projectile* made = game::Projectile::SpawnProjectile(owner, nullptr, nullptr, kRocketRow, launch);
        spawned.emplace_back(made);
        return dynamic_cast<game::ProjectileRocket*>(made);
    }
};

TEST_F(DecoyRockets, AGuidedRocketTurnsOnlyToAnotherPlayersDecoy)
{
    struct Case {
        const char* what;
        int decoySide; // -1 no decoy
        bool turns;
    };
    const Case cases[] = {
        {"no decoy: straight on", -1, false},
        {"a decoy of another player draws it", 2, true},
        {"a decoy of its own player never does", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HitTaker shooter(Side(1));
        HitTaker flarer(c.decoySide >= 0 ? Side(c.decoySide) : nullptr);
        game::ProjectileDecoy* decoy = nullptr;
        if (c.decoySide >= 0) {
            decoy = Fire(&flarer, nullptr, kStraightRow, qlr::Vector3(1500.0f, 1500.0f, 500.0f));
            ASSERT_NE(decoy, nullptr);
            ASSERT_EQ(SideOf(decoy->GetPlayer()), c.decoySide);
        }
        game::ProjectileRocket* rocket = FireRocket(&shooter);
        ASSERT_NE(rocket, nullptr);
        ASSERT_EQ(rocket->GetKind(), 1);
        ASSERT_TRUE(rocket->IsHoming());
        rocket->EOnTick(nullptr, 0);
        EXPECT_EQ(rocket->GetDecoy(), decoy) << "the tick takes the nearest listed decoy, whoever's it is";
        // A second of flight: past 420 units the blend toward the guidance
        // point (2121 units from the launch origin) starts to turn a rocket of Homing
        // 0.5, and it keeps guiding up to about 1060.
        const qlr::Vector3 from = rocket->IGetTranslation();
        for (int i = 0; i < 60; ++i)
            ASSERT_TRUE(rocket->Step(kDt));
        const qlr::Vector3 moved = rocket->IGetTranslation() - from;
        EXPECT_GT(moved.x, 0.0f);
        if (c.turns)
            EXPECT_GT(moved.y, 1.0f) << "toward the decoy at +y";
        else
            EXPECT_NEAR(moved.y, 0.0f, 1e-3f) << "along its launch line";
        if (decoy)
            decoy->Delete();
        // The decoy gone, the rocket drops it at its next frame.
        ASSERT_TRUE(rocket->Step(kDt));
        EXPECT_EQ(rocket->GetDecoy(), nullptr);
        rocket->Delete();
    }
}

TEST_F(DecoyRockets, AnUnlistedDecoyIsNeverTakenAgain)
{
    HitTaker shooter(Side(1));
    HitTaker flarer(Side(2));
    game::ProjectileDecoy* decoy = Fire(&flarer, nullptr, kStraightRow, qlr::Vector3(1500.0f, 1500.0f, 500.0f));
    ASSERT_NE(decoy, nullptr);
    const qlr::EntityRef held(decoy);
    // The decoy detonates on contact and goes; a rocket fired after it
    // finds nothing to chase.
    decoy->EOnContact(nullptr, nullptr);
    EXPECT_FALSE(Frame(held));
    game::ProjectileRocket* rocket = FireRocket(&shooter);
    ASSERT_NE(rocket, nullptr);
    rocket->EOnTick(nullptr, 0);
    EXPECT_EQ(rocket->GetDecoy(), nullptr);
    EXPECT_EQ(framework.m_impactManager->FindNearestDecoy(qlr::Vector3(1500.0f, 1500.0f, 500.0f), 0.0f), nullptr);
    rocket->Delete();
}

} // namespace
} // namespace decoy_test
