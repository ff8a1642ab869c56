// A rocket's life around its flight: what each kind takes at launch, the
// contact rule (detonate, or for a falling torpedo water or land), the
// surface probe under ground or sea, damage and expiry, the warnings a
// homing missile gives its target until it answers, the decoys a guided
// rocket turns to (never its own player's), the torpedo's aim at a
// carrier's repair zone, and the save block: byte-identical round trips
// for a rocket in flight, a torpedo (saved as 13 before the water, as 12
// after) and a body with its velocities, and a block that cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <cmath>
#include <string>
#include <vector>

#include "core/qlr_serialize.h"
#include "rocket_fixture.h"
#include "support/log_capture.h"
#include "support/memory_save.h"
#include "support/object_save.h"

using namespace rocket_test;

namespace {

int Messages(const LogCapture& log, const std::string& text)
{
    return static_cast<int>(std::count_if(log.lines.begin(), log.lines.end(), [&](const std::string& line) {
        return line.rfind("3 ", 0) == 0 && line.find(text) != std::string::npos;
    }));
}

class RocketLife : public RocketTest {};

TEST_F(RocketLife, LaunchTakesTheKindWeaponBodyAndLifetimeOfEachRow)
{
    struct Case {
        int row;
        int kind;
        bool keepsWeapon;
        bool body;
        float mass;
        bool homing;
    };
    const Case cases[] = {
        {GUIDED, 1, true, false, 0.0f, true},    {GUIDED_9, 9, true, false, 0.0f, false},
        {SHELL, 4, true, true, 1.0f, false},     {FREE, 5, false, true, 3.0f, false},
        {MINE, 11, false, false, 0.0f, false},   {TORPEDO, 13, false, true, 4.0f, false},
        {ORBITER, 14, false, false, 0.0f, false}, {HAMMERHEAD, 2, false, false, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        physics.calls.clear();
        projectile_test::Launcher weapon;
        const qlr::Vector3 direction(0.0f, 0.6f, 0.8f);
        NotedRocket* rocket = Fire(c.row, qlr::Vector3(5.0f, 6.0f, 100.0f), qlr::Vector3(5.0f, 606.0f, 900.0f), nullptr,
                                   &weapon, direction, qlr::Vector3(0.0f, 0.0f, 0.0f));
        ASSERT_NE(rocket, nullptr);
        EXPECT_EQ(rocket->GetKind(), c.kind);
        EXPECT_EQ(SerialOf(rocket->GetWeapon()), c.keepsWeapon ? SerialOf(&weapon) : 0u);
        EXPECT_EQ(rocket->IsHoming(), c.homing);
        EXPECT_TRUE(rocket->IsNotifyEnabled());
        EXPECT_EQ(rocket->GetLifetime(), c.row == MINE ? 2.0f : 30.0f) << "the row's TimeLimit";
        EXPECT_TRUE(projectile_test::IsSide(rocket->GetPlayer(), sideA)) << "the owner's player";
        // Facing its launch direction one Direction ahead of the muzzle.
        RocketNear(rocket->GetLaunchMatrix().m[0], direction, 1e-5f, "the launch matrix faces Direction");
        EXPECT_EQ(rocket->GetLaunchMatrix().m[3], qlr::Vector3(5.0f, 6.6f, 100.8f));
        EXPECT_EQ(rocket->IGetMatrix(), rocket->GetLaunchMatrix());
        EXPECT_TRUE(rocket->IsFlagSet(qlr::TFL_VISIBLE) && rocket->IsFlagSet(qlr::TFL_ACTIVE));
        EXPECT_FALSE(rocket->IsFlagSet(qlr::TFL_SOLID));
        const unsigned events = qlr::EV_TICK | qlr::EV_FRAME | qlr::EV_INIT;
        EXPECT_EQ(rocket->GetEventMask(), events | (c.body ? qlr::EV_CONTACT : 0u));
        auto* body = dynamic_cast<part_test::RecordedBody*>(rocket->GetPhysics());
        ASSERT_EQ(body != nullptr, c.body);
        if (body) {
            EXPECT_EQ(body->mass, c.mass);
            EXPECT_TRUE(body->active);
        }
    }
}

TEST_F(RocketLife, ATimedRowLivesForItsWeaponsTimeToTheAimPoint)
{
    // Row 10319 is timed by its weapon; the aim point comes from the game.
    impact_rows::ImpactTables set = RocketRows();
    set["Projectile"][10319] = impact_rows::Projectile({{"Type", 3}, {"Speed", 20}, {"TimeLimit", 6}, {"Wave", -1}});
    framework.m_impactManager->Shutdown();
    store = projectile_test::StoreOf(set, "rocket-timed");
    framework.m_impactManager->Init(*store, context);
    projectile_test::Launcher weapon;
    weapon.timeToHit = 3.0f;
    game->hasAimPoint = true;
    game->aimPoint = qlr::Vector3(700.0f, 0.0f, 50.0f);
    SetRandomSeed(99);
    NotedRocket* rocket = Fire(10319, qlr::Vector3(0.0f, 0.0f, 100.0f), qlr::Vector3(1000.0f, 0.0f, 100.0f), nullptr,
                               &weapon);
    ASSERT_NE(rocket, nullptr);
    ASSERT_EQ(weapon.hitPoints.size(), 1u);
    EXPECT_EQ(weapon.hitPoints[0], game->aimPoint);
    SetRandomSeed(99);
    const float share = -2.0f + 4.0f * static_cast<float>(RandomValue()) / 32768.0f;
    EXPECT_FLOAT_EQ(rocket->GetLifetime(), 3.0f + share) << "1280 / 640 either side";
}

TEST_F(RocketLife, ContactDetonatesOrSendsAFallingTorpedoIntoTheWater)
{
    struct Case {
        const char* what;
        int row;
        float ground; // height of the land under the contact; none below -1000
        bool handled;
        bool waterEntry;
        bool detonates;
    };
    const Case cases[] = {
        {"a body detonates at its next frame", FREE, -2000.0f, true, false, true},
        {"a row without OnContact ignores contacts", FREE_SOFT, -2000.0f, false, false, false},
        {"a torpedo touching water enters it", TORPEDO, -2000.0f, true, true, false},
        {"a torpedo touching land detonates", TORPEDO, 20.0f, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NotedRocket::s_impacts.clear();
        world->hasGround = c.ground > -1000.0f;
        world->groundHeight = c.ground;
        NotedRocket* rocket = Fire(c.row, qlr::Vector3(0.0f, 0.0f, 50.0f), qlr::Vector3(0.0f, 0.0f, -100.0f), nullptr,
                                   nullptr, qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(0.0f, 0.0f, -300.0f));
        ASSERT_NE(rocket, nullptr);
        auto* body = dynamic_cast<part_test::RecordedBody*>(rocket->GetPhysics());
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->velocity, qlr::Vector3(0.0f, 0.0f, -300.0f)) << "the body starts with Extra";
        body->spin = qlr::Vector3(1.0f, 1.0f, 1.0f);
        world->asked.clear();
        rocket->OnContactAt(qlr::Vector3(0.0f, 0.0f, 10.0f));
        EXPECT_EQ(rocket->GetEventMask() & qlr::EV_CONTACT, c.handled ? 0u : qlr::EV_CONTACT);
        EXPECT_EQ(rocket->IsWaterEntryPending(), c.waterEntry);
        EXPECT_EQ(rocket->IsDetonatePending(), c.detonates);
        if (!c.handled) {
            EXPECT_EQ(rocket->GetExtra(), qlr::Vector3(0.0f, 0.0f, -300.0f));
            EXPECT_TRUE(world->asked.empty());
            continue;
        }
        EXPECT_EQ(rocket->GetExtra(), qlr::Vector3(0.0f, 0.0f, -1.0f)) << "toward the contact";
        if (c.row == TORPEDO) {
            ASSERT_EQ(world->asked.size(), 1u);
            EXPECT_EQ(world->asked[0].flags, 1394u);
            EXPECT_EQ(world->asked[0].ignored, static_cast<qlr::Entity*>(rocket));
            RocketNear(world->asked[0].to, qlr::Vector3(0.0f, 0.0f, 50.0f - 128.0f), 1e-4f, "128 units on");
            EXPECT_TRUE(body->active) << "the body keeps moving until the next frame";
        } else {
            EXPECT_FALSE(body->active);
            EXPECT_EQ(body->velocity, qlr::Vector3(0.0f, 0.0f, 0.0f));
            EXPECT_EQ(body->spin, qlr::Vector3(0.0f, 0.0f, 0.0f));
        }
        // A second contact changes nothing.
        rocket->OnContactAt(qlr::Vector3(100.0f, 0.0f, 50.0f));
        EXPECT_EQ(rocket->GetExtra(), qlr::Vector3(0.0f, 0.0f, -1.0f));

        const bool alive = rocket->Step(kRocketDt);
        EXPECT_EQ(alive, !c.detonates);
        if (c.detonates) {
            ASSERT_EQ(NotedRocket::s_impacts.size(), 1u);
            EXPECT_EQ(NotedRocket::s_impacts[0].entity, 0u);
            EXPECT_EQ(NotedRocket::s_impacts[0].position, qlr::Vector3(0.0f, 0.0f, 50.0f)) << "where it is";
            EXPECT_EQ(NotedRocket::s_impacts[0].normal, qlr::Vector3(0.0f, 0.0f, 1.0f));
        } else if (c.waterEntry) {
            EXPECT_EQ(rocket->GetKind(), 12) << "the next frame starts the run";
            EXPECT_FALSE(rocket->IsWaterEntryPending());
        }
    }
    world->hasGround = false;
}

TEST_F(RocketLife, UnderTheGroundOrTheSeaARocketDetonatesAtTheSurfaceFacingDown)
{
    // Land at 200 over a rocket flying at 100; the surface probe reaches
    // 256 units up.
    world->hasGround = true;
    world->groundHeight = 200.0f;
    NotedRocket* rocket = Fire(UNGUIDED, qlr::Vector3(0.0f, 0.0f, 100.0f), qlr::Vector3(1000.0f, 0.0f, 100.0f));
    ASSERT_NE(rocket, nullptr);
    EXPECT_FALSE(rocket->Step(kRocketDt));
    ASSERT_EQ(NotedRocket::s_impacts.size(), 1u);
    const NotedRocket::Impacted& hit = NotedRocket::s_impacts[0];
    RocketNear(hit.position, qlr::Vector3(1.0f + 640.0f * kRocketDt, 0.0f, 200.0f), 1e-3f, "at the surface above it");
    EXPECT_EQ(hit.direction, qlr::Vector3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(hit.surface, 1);
    const RocketWorld::Asked& probe = world->asked.back();
    EXPECT_EQ(probe.flags, 288u);
    EXPECT_EQ(probe.layer, 2u);
    EXPECT_EQ(probe.option, 512u);
    RocketNear(probe.to - probe.from, qlr::Vector3(0.0f, 0.0f, 256.0f), 1e-4f, "256 up");

    // A falling torpedo under the land waits to enter the water instead.
    NotedRocket::s_impacts.clear();
    NotedRocket* torpedo = Fire(TORPEDO, qlr::Vector3(0.0f, 0.0f, 100.0f), qlr::Vector3(1000.0f, 0.0f, 100.0f));
    ASSERT_NE(torpedo, nullptr);
    EXPECT_TRUE(torpedo->Step(kRocketDt));
    EXPECT_TRUE(torpedo->IsWaterEntryPending());
    EXPECT_TRUE(NotedRocket::s_impacts.empty());
    world->hasGround = false;
}

TEST_F(RocketLife, DamageEndsEveryKindButTheHammerheadAtItsNextFrame)
{
    for (const int row : {UNGUIDED, HAMMERHEAD}) {
        SCOPED_TRACE(row);
        NotedRocket::s_impacts.clear();
        NotedRocket* rocket = Fire(row, qlr::Vector3(0.0f, 0.0f, 100.0f), qlr::Vector3(4000.0f, 0.0f, 100.0f));
        ASSERT_NE(rocket, nullptr);
        ASSERT_TRUE(rocket->Step(kRocketDt));
        const bool hammerhead = row == HAMMERHEAD;
        EXPECT_EQ(rocket->Damage(5.0f, nullptr), hammerhead ? 1 : 0);
        EXPECT_EQ(rocket->GetAge(), hammerhead ? kRocketDt : rocket->GetLifetime());
        EXPECT_EQ(rocket->Step(kRocketDt), hammerhead);
        EXPECT_EQ(NotedRocket::s_impacts.size(), hammerhead ? 0u : 1u);
    }
}

TEST_F(RocketLife, AHomingMissileWarnsItsTargetEveryNotifyTimeUntilItAnswers)
{
    struct Case {
        const char* what;
        int row;
        bool interactive;
        int answerAfter; // warnings; -1 never
        std::size_t warnings;
    };
    const Case cases[] = {
        {"every half second over 150 frames", GUIDED, true, -1, 5},
        {"until the target answers", GUIDED, true, 2, 2},
        {"no warnings for what is not interactive", GUIDED, false, -1, 0},
        {"no warnings from a missile that does not home", UNGUIDED, true, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RocketTarget target(&sideB, c.interactive);
        target.SetOrigin(qlr::Vector3(90000.0f, 0.0f, 100.0f));
        NotedRocket* rocket = Fire(c.row, qlr::Vector3(0.0f, 0.0f, 100.0f), qlr::Vector3(1000.0f, 0.0f, 100.0f), &target);
        ASSERT_NE(rocket, nullptr);
        std::vector<int> frames;
        for (int frame = 1; frame <= 150; ++frame) {
            const std::size_t before = target.warnings.size();
            ASSERT_TRUE(rocket->Step(kRocketDt));
            if (target.warnings.size() != before) {
                frames.push_back(frame);
                EXPECT_EQ(target.warnings.back(), SerialOf(rocket));
                if (c.answerAfter >= 0 && static_cast<int>(target.warnings.size()) == c.answerAfter)
                    rocket->StopNotify();
            }
        }
        EXPECT_EQ(target.warnings.size(), c.warnings);
        for (std::size_t i = 1; i < frames.size(); ++i)
            EXPECT_EQ(frames[i] - frames[i - 1], frames[0]) << "one NotifyTime apart";
        if (!frames.empty()) {
            EXPECT_TRUE(frames[0] == 30 || frames[0] == 31) << "the first after half a second: " << frames[0];
        }
        EXPECT_EQ(rocket->IsNotifyEnabled(), c.answerAfter < 0);
    }
}

TEST_F(RocketLife, AGuidedRocketTurnsToAnotherPlayersDecoyNeverItsOwn)
{
    struct Case {
        const char* what;
        qlr::Instance* decoySide;
        int turn; // -1 toward the decoy (down y), 0 straight on
    };
    const Case cases[] = {
        {"another player's decoy draws it", &sideB, -1},
        {"its own player's decoy leaves it flying to its end point", &sideA, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RocketTarget target(&sideB);
        target.SetOrigin(qlr::Vector3(2000.0f, 800.0f, 100.0f));
        Shooter decoy(c.decoySide, false);
        decoy.SetOrigin(qlr::Vector3(1500.0f, -800.0f, 100.0f));
        Shooter farDecoy(&sideB, false);
        farDecoy.SetOrigin(qlr::Vector3(3000.0f, 3000.0f, 100.0f));
        ASSERT_TRUE(framework.m_impactManager->AddDecoy(&farDecoy));
        ASSERT_TRUE(framework.m_impactManager->AddDecoy(&decoy));
        NotedRocket* rocket = Fire(GUIDED, qlr::Vector3(0.0f, 0.0f, 100.0f), qlr::Vector3(1000.0f, 0.0f, 100.0f), &target);
        ASSERT_NE(rocket, nullptr);
        rocket->EOnTick(nullptr, 0);
        EXPECT_EQ(SerialOf(rocket->GetDecoy()), SerialOf(&decoy)) << "the nearest one within 8192";
        for (int frame = 0; frame < 90; ++frame) {
            ASSERT_TRUE(rocket->Step(kRocketDt));
            rocket->EOnTick(nullptr, 0);
        }
        const float y = rocket->IGetTranslation().y;
        if (c.turn < 0)
            EXPECT_LT(y, -5.0f);
        else
            EXPECT_EQ(y, 0.0f) << "neither the decoy nor the target steers it";

        // Off the list the decoy is dropped at the next step; the next tick
        // may take another.
        ASSERT_TRUE(framework.m_impactManager->RemoveDecoy(&decoy));
        ASSERT_TRUE(rocket->Step(kRocketDt));
        EXPECT_EQ(rocket->GetDecoy(), nullptr);
        rocket->EOnTick(nullptr, 0);
        EXPECT_EQ(SerialOf(rocket->GetDecoy()), SerialOf(&farDecoy));
        ASSERT_TRUE(framework.m_impactManager->RemoveDecoy(&farDecoy));
        rocket->Delete();
    }
}

TEST_F(RocketLife, ATorpedoAimsAtTheRepairZoneOfTheRightCarrier)
{
    RocketTarget enemyCarrier(&sideB);
    RocketTarget ownCarrier(&sideA);
    qlr::PlainWorld elsewhere;
    elsewhere.SetCurrent();
    RocketTarget farCarrier(&sideB);
    world->SetCurrent();
    water->SetWaterLevel(5.0f);
    struct Case {
        const char* what;
        bool humanOwner;
        qlr::Entity* enemyHas;
        qlr::Entity* controlledHas;
        bool zone;
        const char* log;
        qlr::Entity* asked;
    };
    const Case cases[] = {
        {"a human's torpedo aims at the enemy's carrier", true, &enemyCarrier, &ownCarrier, true, nullptr,
         &enemyCarrier},
        {"another's at the controlled player's", false, &enemyCarrier, &ownCarrier, true, nullptr, &ownCarrier},
        {"no zone of that index: nothing", true, &enemyCarrier, nullptr, false, nullptr, &enemyCarrier},
        {"no carrier", true, nullptr, &ownCarrier, true, "!!! Trying to aim Torpedo at non existing Carrier...",
         nullptr},
        {"a carrier in another world", true, &farCarrier, &ownCarrier, true,
         "!!! Trying to aim Torpedo at Carrier in different world...", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->zonesAsked.clear();
        game->players[1]->object = c.humanOwner ? &sideA : &sideB;
        Side(2).carrierEntity = c.enemyHas;
        Side(1).carrierEntity = c.controlledHas;
        game->hasZone = c.zone;
        game->zonePoint = qlr::Vector3(300.0f, 400.0f, -20.0f);
        NotedRocket* rocket = Fire(TORPEDO, qlr::Vector3(0.0f, 0.0f, 100.0f), qlr::Vector3(1000.0f, 0.0f, 100.0f));
        ASSERT_NE(rocket, nullptr);
        LogCapture log;
        rocket->SetTargetRepairZone(3);
        EXPECT_EQ(Messages(log, "!!! Trying to aim Torpedo"), c.log ? 1 : 0);
        if (c.log) {
            EXPECT_EQ(Messages(log, c.log), 1);
        }
        if (c.asked) {
            ASSERT_EQ(game->zonesAsked.size(), 1u);
            EXPECT_EQ(game->zonesAsked[0].first, SerialOf(c.asked));
            EXPECT_EQ(game->zonesAsked[0].second, 3);
        } else {
            EXPECT_TRUE(game->zonesAsked.empty());
        }
        const bool aimed = c.asked && c.zone;
        EXPECT_EQ(rocket->GetRepairZonePoint(),
                  aimed ? qlr::Vector3(300.0f, 400.0f, 5.0f) : qlr::Vector3(0.0f, 0.0f, 0.0f))
            << "at the water's level";
        rocket->Delete();
    }
    game->players[1]->object = &sideA;
    // Without an owner player nothing is asked or logged.
    game::LaunchRecord launch;
    game->zonesAsked.clear();
    game::Projectile* ownerless = game::Projectile::SpawnProjectile(nullptr, nullptr, nullptr, TORPEDO, launch);
    spawned.emplace_back(ownerless);
    ASSERT_NE(ownerless, nullptr);
    LogCapture log;
    ownerless->SetTargetRepairZone(3);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(game->zonesAsked.empty());
    Side(1).carrierEntity = nullptr;
    Side(2).carrierEntity = nullptr;
}

// ---------------------------------------------------------------------------
// The save block

class RocketSave : public RocketTest {
protected:
    // The owner and the rocket, in that order; the owner writes nothing.
    static bool SaveTwo(ObjectSave& save, game::GameEntity* shooter, game::Projectile* rocket)
    {
        const std::vector<ObjectSave::Entry<void>> objects = {
            {qlr::Entity::INSTANCE_TAG, static_cast<qlr::Entity*>(shooter)},
            {qlr::Entity::INSTANCE_TAG, static_cast<qlr::Entity*>(rocket)}};
        const void* written = static_cast<qlr::Entity*>(rocket);
        return save.Save<void>(objects, [written](qlr::SerializeOutputAdapter& out, void* object) {
            if (object == written)
                static_cast<game::Projectile*>(static_cast<qlr::Entity*>(object))->Serialize(out);
        });
    }
    // The save read into a fresh owner and a fresh rocket; false when it
    // could not be read.
    bool LoadTwo(ObjectSave& save, Shooter& shooter, NotedRocket* rocket)
    {
        const std::vector<void*> targets = {static_cast<qlr::Entity*>(&shooter), static_cast<qlr::Entity*>(rocket)};
        bool failed = true;
        const bool read = save.Load<void>(targets, [&](qlr::SerializeInputAdapter& in, void* object) {
            if (object == targets[1]) {
                rocket->Serialize(in);
                failed = in.HasReadError();
            }
        });
        return read && !failed;
    }
};

TEST_F(RocketSave, EveryKindRoundTripsByteForByte)
{
    struct Case {
        const char* what;
        int row;
        int frames; // steps before the save
        int kind;   // after the load
        bool wake;
        bool body;
    };
    const Case cases[] = {
        {"a guided rocket in flight", GUIDED, 20, 1, false, false},
        {"a torpedo still falling is saved as 13", TORPEDO, 0, 13, false, true},
        {"a torpedo running in the water", TORPEDO, 200, 12, true, false},
        {"a body with its velocities", FREE, 3, 5, false, true},
        {"a hammerhead on its arc", HAMMERHEAD, 30, 2, false, false},
        {"a shell with its ballistic launch", SHELL, 10, 4, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RocketTarget target(&sideB);
        target.SetOrigin(qlr::Vector3(90000.0f, 0.0f, 100.0f));
        const float z = c.row == TORPEDO && c.frames > 0 ? 0.0f : 100.0f;
        NotedRocket* rocket = Fire(c.row, qlr::Vector3(0.0f, 0.0f, z), qlr::Vector3(4000.0f, 10.0f, z), &target, nullptr,
                                   qlr::Vector3(1.0f, 0.0f, 0.0f), qlr::Vector3(30.0f, 20.0f, -10.0f));
        ASSERT_NE(rocket, nullptr);
        ASSERT_EQ(Run(rocket, c.frames), c.frames);
        if (auto* body = dynamic_cast<part_test::RecordedBody*>(rocket->GetPhysics()))
            body->spin = qlr::Vector3(0.25f, -0.5f, 2.0f);
        ObjectSave save;
        ASSERT_TRUE(SaveTwo(save, &owner, rocket));

        Shooter ownerCopy(&sideA);
        NotedRocket* copy = Blank();
        ASSERT_NE(copy, nullptr);
        physics.calls.clear();
        ASSERT_TRUE(LoadTwo(save, ownerCopy, copy));
        EXPECT_EQ(copy->GetKind(), c.kind);
        EXPECT_EQ(copy->GetInfo(), rocket->GetInfo());
        EXPECT_EQ(SerialOf(copy->GetOwner()), SerialOf(&ownerCopy));
        EXPECT_TRUE(projectile_test::IsSide(copy->GetPlayer(), sideA)) << "the player by its number";
        EXPECT_EQ(copy->GetTarget(), nullptr);
        EXPECT_EQ(copy->GetRocketFlags(), rocket->GetRocketFlags());
        EXPECT_EQ(copy->GetArcPhase(), rocket->GetArcPhase());
        EXPECT_EQ(copy->GetAge(), rocket->GetAge());
        EXPECT_EQ(copy->GetLastTargetDistance(), rocket->GetLastTargetDistance());
        EXPECT_EQ(copy->GetPathProgress(), rocket->GetPathProgress());
        EXPECT_EQ(copy->GetFlightTime(), rocket->GetFlightTime());
        EXPECT_EQ(copy->GetSeaLevel(), rocket->GetSeaLevel());
        EXPECT_EQ(copy->GetTargetOffset(), rocket->GetTargetOffset());
        EXPECT_EQ(copy->GetHorizontalVelocity(), rocket->GetHorizontalVelocity());
        EXPECT_EQ(copy->GetLaunchMatrix(), rocket->GetLaunchMatrix());
        EXPECT_EQ(copy->GetWake() != nullptr, c.wake);
        auto* body = dynamic_cast<part_test::RecordedBody*>(copy->GetPhysics());
        ASSERT_EQ(body != nullptr, c.body);
        if (body) {
            auto* held = dynamic_cast<part_test::RecordedBody*>(rocket->GetPhysics());
            ASSERT_NE(held, nullptr);
            EXPECT_EQ(physics.calls, std::vector<std::string>{"dynamic 512"});
            EXPECT_EQ(body->velocity, held->velocity);
            EXPECT_EQ(body->spin, qlr::Vector3(0.25f, -0.5f, 2.0f));
            EXPECT_EQ(body->mass, held->mass);
            EXPECT_TRUE(copy->GetEventMask() & qlr::EV_CONTACT) << "its contact is still to come";
        }

        ObjectSave again;
        ASSERT_TRUE(SaveTwo(again, &ownerCopy, copy));
        EXPECT_EQ(again.Bytes(), save.Bytes());
    }
}

TEST_F(RocketSave, ATorpedoLoadedBeforeTheWaterStillTurnsTorpedoInIt)
{
    NotedRocket* rocket = Fire(TORPEDO, qlr::Vector3(0.0f, 0.0f, 100.0f), qlr::Vector3(4000.0f, 0.0f, 100.0f));
    ASSERT_NE(rocket, nullptr);
    ObjectSave save;
    ASSERT_TRUE(SaveTwo(save, &owner, rocket));
    Shooter ownerCopy(&sideA);
    NotedRocket* copy = Blank();
    ASSERT_TRUE(LoadTwo(save, ownerCopy, copy));
    ASSERT_EQ(copy->GetKind(), 13);
    // The copy reaches the water: it enters at the next frame and runs.
    copy->SetOrigin(qlr::Vector3(50.0f, 0.0f, -2.0f));
    ASSERT_TRUE(copy->Step(kRocketDt));
    ASSERT_TRUE(copy->Step(kRocketDt));
    EXPECT_EQ(copy->GetKind(), 12);
    EXPECT_NE(copy->GetWake(), nullptr);
    EXPECT_EQ(copy->GetPhysics(), nullptr);
    EXPECT_EQ(copy->GetLaunchData().Origin, qlr::Vector3(50.0f, 0.0f, -2.0f));
}

TEST_F(RocketSave, ABlockThatCannotBeReadFailsOnceAndChangesNothing)
{
    NotedRocket* rocket = Fire(FREE, qlr::Vector3(0.0f, 0.0f, 100.0f), qlr::Vector3(4000.0f, 0.0f, 100.0f), nullptr,
                               nullptr, qlr::Vector3(1.0f, 0.0f, 0.0f), qlr::Vector3(3.0f, 0.0f, 0.0f));
    ASSERT_NE(rocket, nullptr);
    // The projectile's block whole, then the rocket's cut short after its
    // flags, with a path length that is not a number, or with an arc phase
    // past the last.
    auto head = [&](qlr::SerializeOutputAdapter& out) {
        rocket->Projectile::Serialize(out);
        out.WriteUInt8(1);
        out.WriteUInt8(0);
        for (int i = 0; i < 4; ++i)
            out.WriteBool(false);
    };
    struct Case {
        const char* what;
        std::function<void(qlr::SerializeOutputAdapter&)> write;
    };
    const Case cases[] = {
        {"a block that ends after its flags", head},
        {"a time that is not a number",
         [&](qlr::SerializeOutputAdapter& out) {
             head(out);
             for (int i = 0; i < 9; ++i)
                 out.WriteFloat(i == 4 ? std::numeric_limits<float>::quiet_NaN() : 1.0f);
             for (int i = 0; i < 4; ++i)
                 out.WriteVector3(qlr::Vector3(1.0f, 2.0f, 3.0f));
             out.WriteMatrix43(qlr::Matrix43(true));
             out.WriteBool(false);
             out.WriteBool(false);
             out.WriteBool(true);
             out.WriteVector3(qlr::Vector3(1.0f, 2.0f, 3.0f));
             out.WriteVector3(qlr::Vector3(1.0f, 2.0f, 3.0f));
         }},
        {"an arc phase past the last",
         [&](qlr::SerializeOutputAdapter& out) {
             rocket->Projectile::Serialize(out);
             out.WriteUInt8(1);
             out.WriteUInt8(6);
             for (int i = 0; i < 4; ++i)
                 out.WriteBool(false);
             for (int i = 0; i < 9; ++i)
                 out.WriteFloat(1.0f);
             for (int i = 0; i < 4; ++i)
                 out.WriteVector3(qlr::Vector3(1.0f, 2.0f, 3.0f));
             out.WriteMatrix43(qlr::Matrix43(true));
             out.WriteBool(false);
             out.WriteBool(false);
             out.WriteBool(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySave damaged;
        ASSERT_TRUE(damaged.Save(c.write));
        NotedRocket* copy = Blank();
        ASSERT_NE(copy, nullptr);
        LogCapture log;
        bool failed = false;
        ASSERT_TRUE(damaged.Load([&](qlr::SerializeInputAdapter& in) {
            copy->Serialize(in);
            failed = in.HasReadError();
        }));
        EXPECT_TRUE(failed);
        EXPECT_EQ(Messages(log, "!!! Rocket record"), 1);
        EXPECT_EQ(copy->GetPhysics(), nullptr) << "no body is made";
        EXPECT_EQ(copy->GetPlayer(), nullptr);
        EXPECT_EQ(copy->GetLaunchMatrix(), qlr::Matrix43(true));
        EXPECT_EQ(copy->GetAge(), 0.0f);
        EXPECT_EQ(copy->GetRocketFlags(), game::ProjectileRocket::NOTIFY_ENABLED);
    }
}

} // namespace
