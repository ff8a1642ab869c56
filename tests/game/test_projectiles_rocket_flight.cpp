// The rockets' flight laws at 1/60 s against worked values: guided flight
// straight and homing toward a moving target with the end of its guidance,
// the proximity fuse either side of 128 units, the hits a path trace takes
// and leaves, the turn-in that becomes guided flight, the arc's segments
// and both detonations, the ballistic body's velocity, the mine that stays
// put, and the torpedo's dive, level-out, frame-bound speed and homing run
// at a repair zone.
#include <gtest/gtest.h>

#include <cmath>

#include "rocket_fixture.h"

using namespace rocket_test;

namespace {

class RocketFlight : public RocketTest {};

TEST_F(RocketFlight, StraightGuidedFlightAddsTheLauncherSpeedAndNeverSteers)
{
    struct Case {
        const char* what;
        int row;
        float launcherSpeed;
        bool homingSet;
    };
    const Case cases[] = {
        {"Homing 0 never homes", UNGUIDED, 0.0f, false},
        {"Homing 1 homes with a blend of 0", LOCKED, 0.0f, true},
        {"kind 9 flies the same law", GUIDED_9, 0.0f, false},
        {"the launcher's speed adds to the step", UNGUIDED, 120.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RocketTarget target(&sideB);
        target.SetOrigin(qlr::Vector3(2000.0f, 900.0f, 100.0f));
        NotedRocket* rocket = Fire(c.row, qlr::Vector3(0.0f, 0.0f, 100.0f), qlr::Vector3(1000.0f, 0.0f, 100.0f),
                                   &target, nullptr, qlr::Vector3(1.0f, 0.0f, 0.0f),
                                   qlr::Vector3(c.launcherSpeed, 0.0f, 0.0f));
        ASSERT_NE(rocket, nullptr);
        EXPECT_EQ(rocket->IsHoming(), c.homingSet);
        // It starts one Direction ahead of the muzzle.
        EXPECT_EQ(rocket->IGetTranslation(), qlr::Vector3(1.0f, 0.0f, 100.0f));
        ASSERT_EQ(Run(rocket, 60), 60);
        const float step = (640.0f + c.launcherSpeed) * kRocketDt;
        RocketNear(rocket->IGetTranslation(), qlr::Vector3(1.0f + 60.0f * step, 0.0f, 100.0f), 0.02f, c.what);
        RocketNear(rocket->IGetMatrix().m[0], qlr::Vector3(1.0f, 0.0f, 0.0f), 1e-5f, "it faces its step");
        EXPECT_TRUE(NotedRocket::s_impacts.empty());
    }
}

TEST_F(RocketFlight, HomingBlendsTowardAMovingTargetUntilItsGuidanceEnds)
{
    // Homing 0.5: the blend starts once the share flown passes 0.33 and
    // guidance ends for good once it passes the row's Homing. The target
    // (with the rocket's random offset taken out) moves 300 units a
    // second down y from (2000, 500).
    RocketTarget target(&sideB);
    NotedRocket* rocket = Fire(GUIDED, qlr::Vector3(0.0f, 0.0f, 100.0f), qlr::Vector3(1000.0f, 0.0f, 100.0f), &target);
    ASSERT_NE(rocket, nullptr);
    ASSERT_TRUE(rocket->IsHoming());
    EXPECT_EQ(rocket->GetLaunchData().EndPoint, qlr::Vector3(3000.0f, 0.0f, 100.0f)) << "kind 1 aims three times as far";
    const qlr::Vector3 offset = rocket->GetTargetOffset();
    EXPECT_EQ(offset.z, 0.0f);
    EXPECT_TRUE(offset.x >= -32.0f && offset.x < 32.0f && offset.y >= -32.0f && offset.y < 32.0f);
    struct Worked {
        int frame;
        qlr::Vector3 position;
        bool homing;
    };
    const Worked worked[] = {
        {30, qlr::Vector3(321.0f, 0.0f, 100.0f), true},      {60, qlr::Vector3(640.695f, 3.72f, 100.0f), true},
        {90, qlr::Vector3(960.23f, 13.095f, 100.0f), true},  {120, qlr::Vector3(1280.206f, 16.603f, 100.0f), false},
        {180, qlr::Vector3(1920.17f, 23.353f, 100.0f), false},
    };
    int frame = 0;
    for (const Worked& w : worked) {
        while (frame < w.frame) {
            const float t = static_cast<float>(frame) * kRocketDt;
            target.SetOrigin(qlr::Vector3(2000.0f, 500.0f - 300.0f * t, 100.0f) - offset);
            ASSERT_TRUE(rocket->Step(kRocketDt));
            ++frame;
        }
        SCOPED_TRACE(w.frame);
        RocketNear(rocket->IGetTranslation(), w.position, 0.05f, "the worked position");
        EXPECT_EQ(rocket->IsHoming(), w.homing);
    }
    // Once guidance ended the rocket flies on from where it was, 32000
    // units along its heading.
    const game::LaunchRecord& held = rocket->GetLaunchData();
    EXPECT_NEAR((held.EndPoint - held.Origin).Length(), 32000.0f, 0.5f);
}

TEST_F(RocketFlight, TheProximityFuseFiresInside128UnitsOnceTheDistanceGrows)
{
    struct Case {
        const char* what;
        float miss;
        bool withTarget;
        bool fires;
    };
    const Case cases[] = {
        {"passing 127 units away", 127.0f, true, true},
        {"passing 129 units away", 129.0f, true, false},
        {"no target: no fuse", 20.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NotedRocket::s_impacts.clear();
        RocketTarget target(&sideB);
        NotedRocket* rocket = Fire(UNGUIDED, qlr::Vector3(0.0f, 0.0f, 100.0f), qlr::Vector3(1000.0f, 0.0f, 100.0f),
                                   c.withTarget ? &target : nullptr);
        ASSERT_NE(rocket, nullptr);
        // The guidance point (target and offset) 1000 units on, c.miss aside.
        target.SetOrigin(qlr::Vector3(1000.0f, c.miss, 100.0f) - rocket->GetTargetOffset());
        const int ran = Run(rocket, 120);
        if (!c.fires) {
            EXPECT_EQ(ran, 120);
            EXPECT_TRUE(NotedRocket::s_impacts.empty());
            continue;
        }
        ASSERT_LT(ran, 120);
        ASSERT_EQ(NotedRocket::s_impacts.size(), 1u);
        const NotedRocket::Impacted& hit = NotedRocket::s_impacts[0];
        // The first frame past the closest point: x from 1001 on, the trace
        // reaching 1.1 steps further, with nothing hit.
        EXPECT_EQ(ran, 96);
        const float x = 1.0f + 95.0f * 640.0f * kRocketDt;
        RocketNear(hit.position, qlr::Vector3(x + 640.0f * kRocketDt * 1.1f, 0.0f, 100.0f), 0.02f, "at the trace's end");
        EXPECT_EQ(hit.entity, 0u);
        RocketNear(hit.direction, qlr::Vector3(1.0f, 0.0f, 0.0f), 1e-5f, "along its flight");
        EXPECT_EQ(hit.surface, 0);
    }
}

TEST_F(RocketFlight, PathTracesTakeHitsOfOthersAndTorpedoesIgnoreHitsWithoutAnEntity)
{
    struct Case {
        const char* what;
        int row;
        int sphere; // 0 another's entity, 1 a part of the owner, 2 no entity
        bool detonates;
    };
    const Case cases[] = {
        {"a rocket takes another's entity", UNGUIDED, 0, true},
        {"a rocket passes through its owner's part", UNGUIDED, 1, false},
        {"a rocket takes a hit without an entity", UNGUIDED, 2, true},
        {"a torpedo takes another's entity", TORPEDO, 0, true},
        {"a torpedo runs on through a hit without an entity", TORPEDO, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NotedRocket::s_impacts.clear();
        world->spheres.clear();
        const bool torpedo = c.row == TORPEDO;
        RocketTarget other(&sideB);
        RocketTarget part(&sideA);
        part.ownerEntity = &owner;
        const float z = torpedo ? 0.0f : 100.0f;
        NotedRocket* rocket = Fire(c.row, qlr::Vector3(0.0f, 0.0f, z), qlr::Vector3(4000.0f, 0.0f, z));
        ASSERT_NE(rocket, nullptr);
        if (torpedo) {
            // In the water, past its dive, running at its own speed.
            ASSERT_TRUE(rocket->Step(kRocketDt));
            ASSERT_TRUE(rocket->Step(kRocketDt));
            ASSERT_EQ(rocket->GetKind(), 12);
            for (int i = 0; i < 200 && !rocket->IsSailing(); ++i)
                ASSERT_TRUE(rocket->Step(kRocketDt));
            ASSERT_TRUE(rocket->IsSailing());
        }
        qlr::Entity* entity = c.sphere == 0 ? static_cast<qlr::Entity*>(&other)
                              : c.sphere == 1 ? static_cast<qlr::Entity*>(&part)
                                              : nullptr;
        const float at = rocket->IGetTranslation().x + 100.0f;
        world->spheres.push_back({entity, qlr::Vector3(at + 16.0f, 0.0f, z), 16.0f});
        const int ran = Run(rocket, 60);
        if (!c.detonates) {
            EXPECT_EQ(ran, 60);
            EXPECT_TRUE(NotedRocket::s_impacts.empty());
            EXPECT_GT(rocket->IGetTranslation().x, at + 32.0f) << "it went through";
            continue;
        }
        ASSERT_EQ(NotedRocket::s_impacts.size(), 1u);
        const NotedRocket::Impacted& hit = NotedRocket::s_impacts[0];
        EXPECT_EQ(hit.entity, SerialOf(entity));
        RocketNear(hit.position, qlr::Vector3(at, 0.0f, z), 0.01f, "on the sphere");
        RocketNear(hit.normal, qlr::Vector3(-1.0f, 0.0f, 0.0f), 1e-4f, "its normal");
        EXPECT_EQ(hit.surface, 3);
        const RocketWorld::Asked& last = world->asked.back();
        EXPECT_EQ(last.flags, torpedo ? 1138u : 1394u);
        EXPECT_EQ(last.layer, 2u);
        EXPECT_EQ(last.option, 512u);
        EXPECT_EQ(last.ignored, nullptr);
    }
}

TEST_F(RocketFlight, RocketsStopAtTheWaterSurfaceTorpedoesDoNot)
{
    // A guided rocket diving at 45 degrees into the water meets its surface
    // (the path trace stops at water) and detonates on it.
    NotedRocket* rocket = Fire(UNGUIDED, qlr::Vector3(0.0f, 0.0f, 60.0f), qlr::Vector3(1000.0f, 0.0f, -940.0f), nullptr,
                               nullptr, qlr::Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(rocket, nullptr);
    ASSERT_LT(Run(rocket, 60), 60);
    ASSERT_EQ(NotedRocket::s_impacts.size(), 1u);
    EXPECT_EQ(NotedRocket::s_impacts[0].surface, 5);
    EXPECT_NEAR(NotedRocket::s_impacts[0].position.z, 0.0f, 1e-3f);
    EXPECT_NEAR(NotedRocket::s_impacts[0].position.x, 60.0f, 1e-2f);
}

TEST_F(RocketFlight, TurnInFlightTurnsFromTheLaunchTowardItsLineAndThenGuides)
{
    // Launched facing y, along a line down x of 1000 units: it turns in by
    // the share of the line flown; with a target it is guided flight from
    // the next frame, without one it keeps turning in.
    for (const bool withTarget : {false, true}) {
        SCOPED_TRACE(withTarget ? "with a target" : "without a target");
        RocketTarget target(&sideB);
        target.SetOrigin(qlr::Vector3(50000.0f, 0.0f, 100.0f));
        NotedRocket* rocket = Fire(ORBITER, qlr::Vector3(0.0f, 0.0f, 100.0f), qlr::Vector3(1000.0f, 0.0f, 100.0f),
                                   withTarget ? &target : nullptr, nullptr, qlr::Vector3(0.0f, 1.0f, 0.0f));
        ASSERT_NE(rocket, nullptr);
        ASSERT_EQ(rocket->GetKind(), 14);
        RocketNear(rocket->IGetMatrix().m[0], qlr::Vector3(0.0f, 1.0f, 0.0f), 1e-5f, "it starts facing y");
        ASSERT_TRUE(rocket->Step(kRocketDt));
        const float step = 640.0f * kRocketDt * 1.1f;
        // From (0, 1): one step along x; the turn by the share flown.
        const qlr::Vector3 next(step, 1.0f, 100.0f);
        RocketNear(rocket->IGetTranslation(), next, 1e-3f, "one step along the line");
        const float t = std::hypot(step, 1.0f) / 1000.0f;
        const float turned = t * 90.0f * 3.1415927f / 180.0f;
        RocketNear(rocket->IGetMatrix().m[0], qlr::Vector3(std::sin(turned), std::cos(turned), 0.0f), 1e-3f,
                   "turned by the share");
        EXPECT_EQ(rocket->GetKind(), withTarget ? 1 : 14);
        if (!withTarget) {
            // At the line's end the trace's miss is taken as the detonation.
            const int ran = Run(rocket, 200);
            EXPECT_LT(ran, 200);
            ASSERT_EQ(NotedRocket::s_impacts.size(), 1u);
            EXPECT_GE(NotedRocket::s_impacts[0].position.x, 1000.0f - step);
            NotedRocket::s_impacts.clear();
        }
    }
}

TEST_F(RocketFlight, TheArcRisesClimbsArcsAndDivesAlongItsFourSegments)
{
    // Elevations 320 and 640 units over 1000 units of ground: segments of
    // 320, 320, pi x 1000 and 640 units, flown at 32 units a frame.
    RocketTarget centre(&sideB);
    centre.SetOrigin(qlr::Vector3(500.0f, 500.0f, 0.0f));
    game->commandCenter = &centre;
    game->centreHitPoints = 900.0f;
    NotedRocket* rocket = Fire(HAMMERHEAD, qlr::Vector3(0.0f, 0.0f, 100.0f), qlr::Vector3(1000.0f, 0.0f, 100.0f));
    ASSERT_NE(rocket, nullptr);
    const float pathLength = 320.0f + 320.0f + 3.1415927f * 1000.0f + 640.0f;
    EXPECT_NEAR(rocket->GetPathLength(), pathLength, 1e-2f);
    EXPECT_NEAR(rocket->GetRemainingArcTime(), pathLength / 1920.0f, 1e-4f);
    ASSERT_EQ(game->hammerheads.size(), 1u) << "the hammerhead is registered with its player";
    EXPECT_TRUE(projectile_test::IsSide(game->hammerheads[0].player, sideA));
    EXPECT_TRUE(game->hammerheads[0].registered);

    struct Worked {
        int frame;
        int phase;
        qlr::Vector3 position;
    };
    const float arc = 3.1415927f * 1000.0f;
    auto arcPoint = [&](float progress) {
        const float t = (progress - 640.0f) / arc;
        const float f = (1.0f - std::cos(3.1415927f * t)) * 0.5f;
        return qlr::Vector3(1000.0f * f, 0.0f, 740.0f + std::sin(3.1415927f * t) * arc * 0.5f);
    };
    const Worked worked[] = {
        {1, 1, qlr::Vector3(1.0f, 0.0f, 100.0f)},  // phase 0 only moves on
        {5, 1, qlr::Vector3(0.0f, 0.0f, 260.0f)},  // 160 of the rise
        {10, 2, qlr::Vector3(0.0f, 0.0f, 420.0f)}, // the rise done
        {15, 2, qlr::Vector3(0.0f, 0.0f, 580.0f)},
        {20, 3, qlr::Vector3(0.0f, 0.0f, 740.0f)}, // the climb done
        {60, 3, arcPoint(60.0f * 32.0f)},
    };
    int frame = 0;
    for (const Worked& w : worked) {
        while (frame < w.frame) {
            ASSERT_TRUE(rocket->Step(kRocketDt));
            ++frame;
        }
        SCOPED_TRACE(w.frame);
        EXPECT_EQ(rocket->GetArcPhase(), w.phase);
        RocketNear(rocket->IGetTranslation(), w.position, 0.05f, "the worked position");
    }
    EXPECT_NEAR(rocket->GetPathProgress(), 60.0f * 32.0f, 0.01f);
    EXPECT_NEAR(rocket->GetRemainingArcTime(), (pathLength - 1920.0f) / 1920.0f, 1e-4f);

    // On to the end: the dive ends at the end point and the hammerhead
    // detonates there.
    const int ran = Run(rocket, 400);
    ASSERT_LT(ran, 400);
    EXPECT_EQ(frame + ran, static_cast<int>(std::ceil(pathLength / 32.0f)) + 1)
        << "the path (phase 0 takes its first frame) and the frame of phase 5";
    EXPECT_EQ(game->events, std::vector<std::string>{"hammerheadimpact"});
    ASSERT_EQ(centre.hurts.size(), 1u) << "the centre takes its own hit points";
    const game::HitInfo& strike = centre.hurts[0].first;
    EXPECT_EQ(strike.damage, 900.0f);
    EXPECT_EQ(centre.hurts[0].second, 1.0f);
    EXPECT_EQ(strike.surface, 1);
    EXPECT_EQ(strike.position, centre.IGetTranslation());
    EXPECT_EQ(strike.direction, qlr::Vector3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(strike.weapon, nullptr);
    EXPECT_EQ(SerialOf(strike.attacker), SerialOf(&owner));
    EXPECT_EQ(strike.flags, game::HitInfo::FLAG_OWNER);
    EXPECT_TRUE(NotedRocket::s_impacts.empty()) << "the arc's detonation is its own";
    ASSERT_EQ(game->hammerheads.size(), 2u) << "and its release unregisters it";
    EXPECT_FALSE(game->hammerheads[1].registered);
}

TEST_F(RocketFlight, TheArcsDetonationsByKindAndCentreState)
{
    struct Case {
        const char* what;
        int row;
        bool centreInFirstStates;
        const char* event;
        bool centreHurt;
    };
    const Case cases[] = {
        {"the hammerhead strikes a settled centre", HAMMERHEAD, false, "hammerheadimpact", true},
        {"not a centre in its first states", HAMMERHEAD, true, "hammerheadimpact", false},
        {"the orb detonates short and marks the strike", ORB, false, "energyorbimpact", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->events.clear();
        game->strikes.clear();
        RocketTarget centre(&sideB);
        game->commandCenter = &centre;
        game->centreInFirstStates = c.centreInFirstStates;
        NotedRocket* rocket = Fire(c.row, qlr::Vector3(0.0f, 0.0f, 100.0f), qlr::Vector3(4000.0f, 0.0f, 100.0f));
        ASSERT_NE(rocket, nullptr);
        qlr::Vector3 last = rocket->IGetTranslation();
        for (int i = 0; i < 1000 && rocket->Step(kRocketDt); ++i)
            last = rocket->IGetTranslation();
        EXPECT_EQ(game->events, std::vector<std::string>{c.event});
        EXPECT_EQ(centre.hurts.size(), c.centreHurt ? 1u : 0u);
        if (c.row == ORB) {
            const float short_ = (last - qlr::Vector3(4000.0f, 0.0f, 100.0f)).Length();
            EXPECT_LT(short_, 800.0f);
            EXPECT_GT(short_, 700.0f) << "well before the end of its arc";
            ASSERT_EQ(game->strikes.size(), 1u);
            EXPECT_TRUE(projectile_test::IsSide(game->strikes[0].first, sideA));
            RocketNear(game->strikes[0].second, last, 1e-3f, "the strike at the orb");
        } else {
            RocketNear(last, qlr::Vector3(4000.0f, 0.0f, 100.0f), 1e-2f, "the hammerhead reaches its end point");
        }
    }
}

TEST_F(RocketFlight, BallisticShellsFlyTheirBodyAtThirtyTwoTimesTheirVelocity)
{
    struct Case {
        const char* what;
        qlr::Vector3 end;
        float pitch; // of the launch, degrees
    };
    const Case cases[] = {
        {"up at 3:4", qlr::Vector3(300.0f, 0.0f, 500.0f), 53.130102f},
        {"down at 3:4", qlr::Vector3(0.0f, 300.0f, -300.0f), -53.130102f},
        {"level", qlr::Vector3(500.0f, 0.0f, 100.0f), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        physics.calls.clear();
        const qlr::Vector3 origin(0.0f, 0.0f, 100.0f);
        NotedRocket* rocket = Fire(SHELL, origin, c.end);
        ASSERT_NE(rocket, nullptr);
        ASSERT_EQ(physics.calls, std::vector<std::string>{"dynamic 512"});
        auto* body = dynamic_cast<part_test::RecordedBody*>(rocket->GetPhysics());
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->mass, 1.0f) << "a shell's body weighs 1";
        EXPECT_TRUE(body->active);
        EXPECT_TRUE(rocket->GetEventMask() & qlr::EV_CONTACT);
        qlr::Vector3 flat = c.end - origin;
        flat.z = 0.0f;
        flat = flat.Normalized();
        const float pitch = c.pitch * 3.1415927f / 180.0f;
        RocketNear(rocket->GetHorizontalVelocity(), flat * (std::cos(pitch) * 10.0f), 1e-4f, "horizontal");
        EXPECT_NEAR(rocket->GetVerticalSpeed(), std::sin(pitch) * 10.0f, 1e-4f);
        for (const int frames : {1, 60}) {
            while (rocket->GetFlightTime() < frames * kRocketDt - 1e-4f)
                ASSERT_TRUE(rocket->Step(kRocketDt));
            const float vertical = std::sin(pitch) * 10.0f - frames * kRocketDt * 2.0f * 9.81f;
            RocketNear(body->velocity, (flat * (std::cos(pitch) * 10.0f) + qlr::Vector3(0.0f, 0.0f, vertical)) * 32.0f,
                       2e-3f, "the body's velocity");
        }
    }
}

TEST_F(RocketFlight, AMineStaysWhereItWasLaunchedAndExpiresThere)
{
    NotedRocket* rocket = Fire(MINE, qlr::Vector3(10.0f, 20.0f, 100.0f), qlr::Vector3(500.0f, 20.0f, 100.0f));
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(rocket->GetPhysics(), nullptr) << "kind 11 has no body";
    EXPECT_EQ(rocket->GetLifetime(), 2.0f);
    const qlr::Vector3 start = rocket->IGetTranslation();
    ASSERT_EQ(Run(rocket, 120), 120);
    EXPECT_EQ(rocket->IGetTranslation(), start);
    ASSERT_EQ(Run(rocket, 2), 1) << "its age passes 2 s at the 121st frame";
    ASSERT_EQ(NotedRocket::s_impacts.size(), 1u);
    const NotedRocket::Impacted& hit = NotedRocket::s_impacts[0];
    EXPECT_EQ(hit.entity, 0u);
    EXPECT_EQ(hit.position, start);
    EXPECT_EQ(hit.normal, qlr::Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(hit.surface, 0);
    RocketNear(hit.direction, qlr::Vector3(1.0f, 0.0f, 0.0f), 1e-5f, "its forward axis");
}

TEST_F(RocketFlight, ATorpedoDivesLevelsOutAndGainsTenEveryFrameUpToItsSpeed)
{
    // Launched on a heading of 30 degrees, pitched down at 45 degrees onto
    // the water at height 0.
    const qlr::Vector3 heading(0.8660254f, 0.5f, 0.0f);
    NotedRocket* rocket = Fire(TORPEDO, qlr::Vector3(0.0f, 0.0f, 0.70710678f), heading * 5000.0f, nullptr, nullptr,
                               heading * 0.70710678f + qlr::Vector3(0.0f, 0.0f, -0.70710678f));
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(rocket->GetKind(), 13) << "a torpedo falls as a body first";
    auto* body = dynamic_cast<part_test::RecordedBody*>(rocket->GetPhysics());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mass, 4.0f);
    // At the water: the entry waits for the next frame, which starts the run.
    ASSERT_TRUE(rocket->Step(kRocketDt));
    EXPECT_TRUE(rocket->IsWaterEntryPending());
    ASSERT_TRUE(rocket->Step(kRocketDt));
    EXPECT_EQ(rocket->GetKind(), 12);
    EXPECT_FALSE(rocket->IsWaterEntryPending());
    EXPECT_EQ(rocket->GetPhysics(), nullptr) << "the body goes";
    EXPECT_NE(rocket->GetWake(), nullptr);
    const qlr::Vector3 entry = rocket->IGetTranslation();
    EXPECT_EQ(rocket->GetSeaLevel(), entry.z);

    struct Dive {
        int frames;
        float depth;
    };
    const Dive dives[] = {{45, -64.0f * std::sin(3.1415927f * 0.25f)}, {90, -64.0f}, {135, -64.0f * std::sin(3.1415927f * 0.75f)}};
    int frame = 0;
    for (const Dive& d : dives) {
        while (frame < d.frames) {
            ASSERT_TRUE(rocket->Step(kRocketDt));
            ++frame;
        }
        SCOPED_TRACE(d.frames);
        EXPECT_NEAR(rocket->GetFlightTime(), d.frames * kRocketDt, 1e-4f);
        EXPECT_NEAR(rocket->IGetTranslation().z, d.depth, 1e-2f);
        EXPECT_EQ(rocket->IGetTranslation().x, entry.x) << "the dive goes straight down";
        EXPECT_EQ(rocket->IGetTranslation().y, entry.y);
    }
    // The dive ends when its timer reaches 3 s (180 frames of 1/60 s,
    // give or take the float sum's last one).
    for (int i = 0; i < 50 && rocket->GetFlightTime() < 3.0f; ++i)
        ASSERT_TRUE(rocket->Step(kRocketDt));
    EXPECT_EQ(rocket->GetFlightTime(), 3.0f);
    EXPECT_FALSE(rocket->IsSailing());
    EXPECT_NEAR(rocket->IGetTranslation().z, 0.0f, 1e-3f);
    RocketNear(rocket->IGetMatrix().m[0], heading, 1e-4f, "levelled out on its heading");

    // The first run frame sets the run up; every frame after adds 10.
    ASSERT_TRUE(rocket->Step(kRocketDt));
    EXPECT_TRUE(rocket->IsSailing());
    EXPECT_EQ(rocket->GetTorpedoSpeed(), 0.0f);
    qlr::Vector3 at = rocket->IGetTranslation();
    for (int n = 1; n <= 60; ++n) {
        ASSERT_TRUE(rocket->Step(kRocketDt));
        const float speed = std::min(10.0f * n, 480.0f);
        ASSERT_EQ(rocket->GetTorpedoSpeed(), speed) << n;
        at = at + heading * (speed * kRocketDt);
        ASSERT_NEAR(rocket->IGetTranslation().x, at.x, 1e-2f) << n;
        ASSERT_NEAR(rocket->IGetTranslation().y, at.y, 1e-2f) << n;
        ASSERT_NEAR(rocket->IGetTranslation().z, 0.0f, 1e-4f) << n;
    }
}

TEST_F(RocketFlight, AHomingTorpedoTurnsTowardTheRepairZoneItWasAimedAt)
{
    // The torpedo's blend: k = 3.33 and the flown share capped at 1, so
    // Homing 0.5 ends its guidance once it has run a quarter of the way.
    RocketTarget carrier(&sideB);
    Side(2).carrierEntity = &carrier;
    game->hasZone = true;
    game->zonePoint = qlr::Vector3(2000.0f, 1000.0f, -20.0f);
    NotedRocket* rocket = Fire(HOMING_TORPEDO, qlr::Vector3(-1.0f, 0.0f, 0.0f), qlr::Vector3(4000.0f, 0.0f, 0.0f));
    ASSERT_NE(rocket, nullptr);
    for (int i = 0; i < 200 && !rocket->IsSailing(); ++i)
        ASSERT_TRUE(rocket->Step(kRocketDt));
    ASSERT_TRUE(rocket->IsSailing());
    ASSERT_TRUE(rocket->IsHoming());
    RocketNear(rocket->IGetTranslation(), qlr::Vector3(0.0f, 0.0f, 0.0f), 1e-4f, "the run starts where it dived");
    rocket->SetTargetRepairZone(2);
    ASSERT_EQ(rocket->GetRepairZonePoint(), qlr::Vector3(2000.0f, 1000.0f, 0.0f));
    struct Worked {
        int frame;
        qlr::Vector3 position;
        bool homing;
    };
    const Worked worked[] = {
        {30, qlr::Vector3(77.5f, 0.0f, 0.0f), true},      {60, qlr::Vector3(291.564f, 1.631f, 0.0f), true},
        {90, qlr::Vector3(521.628f, 36.242f, 0.0f), true}, {120, qlr::Vector3(750.324f, 103.315f, 0.0f), false},
        {240, qlr::Vector3(1670.883f, 375.66f, 0.0f), false},
    };
    int frame = 0;
    for (const Worked& w : worked) {
        while (frame < w.frame) {
            ASSERT_TRUE(rocket->Step(kRocketDt));
            ++frame;
        }
        SCOPED_TRACE(w.frame);
        RocketNear(rocket->IGetTranslation(), w.position, 0.05f, "the worked position");
        EXPECT_EQ(rocket->IsHoming(), w.homing);
    }
    Side(2).carrierEntity = nullptr;
}

} // namespace
