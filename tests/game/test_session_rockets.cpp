// What the game object answers the rockets: the command centre a
// hammerhead strikes and its states, the players' hammerheads in flight
// and marked strike targets, the aim point of a timed rocket, and a
// carrier's repair zones.
#include <gtest/gtest.h>

#include "ZeveDed/Entities/Buildings/Building.h"
#include "ZeveDed/Entities/Projectiles/Projectile.h"
#include "ZeveDed/Entities/Projectiles/RocketServices.h"
#include "session_worlds_fixture.h"
#include "support/identity.h"
#include "world/qlr_baseworld.h"

using namespace session_worlds_test;

namespace {

AIManager::UnitTemplate RocketUnit(const char* cls)
{
    AIManager::UnitTemplate t;
    t.className = cls;
    return t;
}

// A weapon of the test: the entity that holds it and the player it fires
// for.
class AimWeapon : public game::GameEntity {
public:
    AimWeapon(game::GameEntity* holder, qlr::Instance* player) : GameEntity(nullptr, nullptr), holder(holder), player(player)
    {
    }
    game::GameEntity* GetOwnerEntity() override { return holder ? holder : this; }
    qlr::Instance* GetPlayer() override { return player; }
    game::GameEntity* holder;
    qlr::Instance* player;
};

class RocketSession : public SessionWorlds {
protected:
    // Three sides with script objects, and the unit templates 30 (command
    // centre), 31 (aircraft) and 32 (a unit that does not fly).
    void StartMission()
    {
        auto* stand = static_cast<game::GameAIManager*>(ai.get());
        stand->SetUnitTemplate(30, RocketUnit("CommandCenter"));
        stand->SetUnitTemplate(31, RocketUnit("Aircraft"));
        stand->SetUnitTemplate(32, RocketUnit("Scout"));
        ASSERT_TRUE(PlayMissionWithPlayers());
        ASSERT_EQ(game->GetPlayerCount(), 3u);
        for (unsigned i = 0; i < 3; ++i)
            if (!game->GetPlayer(i)->GetScriptObject())
                game->GetPlayer(i)->SetScriptObject(context->New("VHPlayer", false, nullptr));
        services = game::RocketServices::Get();
        ASSERT_NE(services, nullptr) << "the game is what rockets ask";
    }
    game::GameEntity* Spawn(int player, int templateId, const qlr::Vector3& at)
    {
        qlr::Matrix43 m;
        m.SetIdentity();
        m.m[3] = at;
        return game->SpawnEntity(player, nullptr, m, templateId, true, 0, 0, 0);
    }
    qlr::Instance* Side(unsigned i) { return game->GetPlayer(i)->GetScriptObject(); }
    game::RocketServices* services = nullptr;
};

TEST_F(RocketSession, TheCommandCentreItsFirstStatesAndItsHitPoints)
{
    StartMission();
    EXPECT_EQ(services->GetCommandCenter(), nullptr);
    EXPECT_FALSE(services->IsCommandCenterInFirstStates(nullptr));
    EXPECT_EQ(services->GetCommandCenterHitPoints(nullptr), 0.0f);

    game::GameEntity* centre = Spawn(1, 30, qlr::Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(identity::SerialOf(services->GetCommandCenter()), identity::SerialOf(centre));
    auto* building = dynamic_cast<game::Building*>(centre);
    ASSERT_NE(building, nullptr);
    // The centre as it stands, preparing and growing a new building, and
    // back to a ruin.
    ASSERT_EQ(building->GetState(), game::Building::Standing);
    EXPECT_FALSE(services->IsCommandCenterInFirstStates(centre)) << "standing";
    building->ApplyState(game::Building::Preparing, true);
    ASSERT_EQ(building->GetState(), game::Building::Preparing);
    EXPECT_FALSE(services->IsCommandCenterInFirstStates(centre)) << "preparing";
    building->ApplyState(game::Building::Growing, true);
    ASSERT_EQ(building->GetState(), game::Building::Growing);
    EXPECT_FALSE(services->IsCommandCenterInFirstStates(centre)) << "growing";
    building->ResetToSite();
    ASSERT_EQ(building->GetState(), game::Building::Ruin);
    EXPECT_TRUE(services->IsCommandCenterInFirstStates(centre)) << "a ruin";
    EXPECT_EQ(services->GetCommandCenterHitPoints(centre), centre->GetAbsHealth());
    // A unit that is no building is in no state of one.
    EXPECT_FALSE(services->IsCommandCenterInFirstStates(Spawn(1, 32, qlr::Vector3(0.0f, 0.0f, 0.0f))));

    game->UntrackEntity(centre);
    EXPECT_EQ(services->GetCommandCenter(), nullptr);
}

TEST_F(RocketSession, APlayerKeepsOneHammerheadInFlightAndLetsItGoOnItsRelease)
{
    StartMission();
    auto* first = dynamic_cast<game::Projectile*>(context->New("ProjectileRocket", true, nullptr));
    auto* second = dynamic_cast<game::Projectile*>(context->New("ProjectileRocket", true, nullptr));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    VHPlayer* me = game->GetPlayer(1);
    VHPlayer* other = game->GetPlayer(2);

    services->RegisterHammerhead(Side(1), first);
    EXPECT_EQ(identity::SerialOf(me->GetHammerhead()), identity::SerialOf(first));
    EXPECT_EQ(other->GetHammerhead(), nullptr) << "another player's registry is untouched";
    services->RegisterHammerhead(Side(1), second);
    EXPECT_EQ(identity::SerialOf(me->GetHammerhead()), identity::SerialOf(first)) << "one in flight is kept";
    services->UnregisterHammerhead(Side(1), second);
    EXPECT_EQ(identity::SerialOf(me->GetHammerhead()), identity::SerialOf(first)) << "not the registered one";
    services->UnregisterHammerhead(Side(2), first);
    EXPECT_EQ(identity::SerialOf(me->GetHammerhead()), identity::SerialOf(first)) << "not that player's";
    services->UnregisterHammerhead(Side(1), first);
    EXPECT_EQ(me->GetHammerhead(), nullptr);
    services->RegisterHammerhead(Side(1), second);
    EXPECT_EQ(identity::SerialOf(me->GetHammerhead()), identity::SerialOf(second)) << "the next one registers";

    // An object that is no player's changes nothing.
    services->RegisterHammerhead(nullptr, first);
    services->UnregisterHammerhead(nullptr, second);
    EXPECT_EQ(identity::SerialOf(me->GetHammerhead()), identity::SerialOf(second));
}

TEST_F(RocketSession, AMarkedStrikeTargetIsMovedToTheImpactOnceAndForgotten)
{
    StartMission();
    game::GameEntity* target = Spawn(1, 32, qlr::Vector3(5.0f, 6.0f, 7.0f));
    ASSERT_NE(target, nullptr);
    VHPlayer* me = game->GetPlayer(1);

    // Without a marked target nothing moves.
    services->StrikeMarkedTarget(Side(1), qlr::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(target->GetOrigin(), qlr::Vector3(5.0f, 6.0f, 7.0f));

    me->SetStrikeTarget(target);
    services->StrikeMarkedTarget(Side(2), qlr::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(target->GetOrigin(), qlr::Vector3(5.0f, 6.0f, 7.0f)) << "another player's impact";
    services->StrikeMarkedTarget(Side(1), qlr::Vector3(100.0f, 200.0f, 30.0f));
    EXPECT_EQ(target->GetOrigin(), qlr::Vector3(100.0f, 200.0f, 30.0f));
    EXPECT_EQ(me->GetStrikeTarget(), nullptr) << "the target is forgotten";
    services->StrikeMarkedTarget(Side(1), qlr::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(target->GetOrigin(), qlr::Vector3(100.0f, 200.0f, 30.0f)) << "consumed once";
}

TEST_F(RocketSession, ATimedRocketAimsAtTheSteeredAircraftOrAtAnEnemyAircraft)
{
    StartMission();
    VHPlayer* human = game->GetControlledPlayer();
    ASSERT_NE(human, nullptr);
    unsigned humanIndex = 0;
    for (unsigned i = 0; i < 3; ++i)
        if (game->GetPlayer(i) == human)
            humanIndex = i;
    const unsigned otherIndex = humanIndex == 1 ? 2 : 1;
    const int h = int(humanIndex), o = int(otherIndex);

    game::GameEntity* humanUnit = Spawn(h, 32, qlr::Vector3(0.0f, 0.0f, 0.0f));
    game::GameEntity* otherUnit = Spawn(o, 32, qlr::Vector3(0.0f, 0.0f, 0.0f));
    game::GameEntity* humanAircraft = Spawn(h, 31, qlr::Vector3(10.0f, 0.0f, 50.0f));
    game::GameEntity* otherAircraft = Spawn(o, 31, qlr::Vector3(20.0f, 0.0f, 60.0f));
    ASSERT_TRUE(humanUnit && otherUnit && humanAircraft && otherAircraft);

    const qlr::Vector3 none(-1.0f, -1.0f, -1.0f);
    const struct Case {
        const char* what;
        game::GameEntity* holder;
        unsigned weaponSide;
        qlr::Entity* steered; // the weapon player's current unit
        game::GameEntity* target;
        bool aims;
        qlr::Vector3 point;
    } cases[] = {
        {"the human's unit, its player steering another's aircraft", humanUnit, humanIndex, otherAircraft, nullptr,
         true, qlr::Vector3(20.0f, 0.0f, 60.0f)},
        {"the human steering its own aircraft, no target", humanUnit, humanIndex, humanAircraft, nullptr, false, none},
        {"the human steering a unit that does not fly", humanUnit, humanIndex, otherUnit, nullptr, false, none},
        {"another's unit fired at an enemy aircraft", otherUnit, otherIndex, nullptr, humanAircraft, true,
         qlr::Vector3(10.0f, 0.0f, 50.0f)},
        {"fired at an aircraft of its own side", otherUnit, otherIndex, nullptr, otherAircraft, false, none},
        {"fired at an enemy that does not fly", otherUnit, otherIndex, nullptr, humanUnit, false, none},
        {"the human's own aircraft steered, an enemy aircraft aimed at", humanUnit, humanIndex, humanAircraft,
         otherAircraft, true, qlr::Vector3(20.0f, 0.0f, 60.0f)},
    };
    for (const Case& c : cases) {
        VHPlayer* side = game->GetPlayer(c.weaponSide);
        side->SetCurrentUnit(c.steered);
        // The weapon stands in no world, so the world's end leaves it alone.
        qlr::BaseWorld* current = qlr::BaseWorld::Current();
        qlr::BaseWorld::MakeCurrent(nullptr);
        AimWeapon weapon(c.holder, side->GetScriptObject());
        qlr::BaseWorld::MakeCurrent(current);
        qlr::Vector3 point = none;
        EXPECT_EQ(services->GetLaunchAimPoint(&weapon, c.target, point), c.aims) << c.what;
        EXPECT_EQ(point, c.point) << c.what;
        side->SetCurrentUnit(nullptr);
    }
    qlr::Vector3 point = none;
    EXPECT_FALSE(services->GetLaunchAimPoint(nullptr, otherAircraft, point)) << "no weapon";
    EXPECT_EQ(point, none);
}

TEST_F(RocketSession, NoCarrierHasARepairZoneToAimATorpedoAt)
{
    StartMission();
    game::GameEntity* unit = Spawn(1, 32, qlr::Vector3(0.0f, 0.0f, 0.0f));
    qlr::Vector3 point(7.0f, 8.0f, 9.0f);
    for (int zone : {0, 1, 9})
        EXPECT_FALSE(services->GetRepairZonePoint(unit, zone, qlr::Vector3(0.0f, 0.0f, 0.0f), point)) << zone;
    EXPECT_EQ(point, qlr::Vector3(7.0f, 8.0f, 9.0f));
}

} // namespace
