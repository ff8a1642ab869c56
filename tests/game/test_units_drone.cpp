// The drone: its AI-driven flight (the pull towards the wanted velocity,
// the stop and the damping of a drone left alone, the spin of an ordinary
// drone and the nose of a carrier drone), its engine load, the manual
// branch's altitude band, its removal after a contact, its AI set-up, its
// rotor animator, its control hooks and its save record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ZeveDed/Control/CameraDroneServices.h"
#include "ZeveDed/Entities/Interactive/Units/Drone.h"
#include "ZeveDed/Entities/Interactive/Units/DroneServices.h"
#include "ZeveDed/Entities/StandIns/StandInDroneServices.h"
#include "aircraft_bench.h"
#include "support/identity.h"
#include "support/memory_save.h"

using namespace aircraft_test;

namespace drone_test {

constexpr float Dt = 0.1f;
constexpr float Nan = std::numeric_limits<float>::quiet_NaN();

// A flight body that also keeps the damping and inertia it is given.
class DroneBody : public FlightBody {
public:
    void SetDamping(float linear, float angular) override
    {
        damping[0] = linear;
        damping[1] = angular;
        ++dampings;
    }
    void SetInertiaTensor(const qlr::Vector3& v) override { tensor = v; }
    float damping[2] = {-1.0f, -1.0f};
    int dampings = 0;
    qlr::Vector3 tensor = qlr::Vector3(1.0f, 1.0f, 1.0f);
};

class BenchDrone : public BenchFlyerOf<game::Drone> {
public:
    void CreatePhysics(int layer) override
    {
        if (GetPhysics())
            return;
        SetPhysicsPointer(new DroneBody());
        createdLayer = layer;
    }
    // The unit's removal is counted; the test owns the drone.
    void DestroyEntity() override { ++destroyed; }
    DroneBody* Drag() const { return static_cast<DroneBody*>(GetPhysics()); }
    int destroyed = 0;
};

class DroneTest : public AircraftTest {
protected:
    void SetUp() override
    {
        AircraftTest::SetUp();
        DroneServices().Reset();
        auto tables = AirTables();
        // The carrier's own drone style beside the bench's style 11.
        tables["EntityStyle"][game::Drone::CarrierDroneStyle] = {{"Entity", 617},
                                                                 {"BaseHP", 100.0f},
                                                                 {"PlayerHP", 100.0f},
                                                                 {"IDVehicle", 50}};
        Store(tables);
        const std::string keys = "<key name=\"coords\" type=\"vector\"/><key name=\"angle\" type=\"float\"/>"
                                 "<key name=\"player\" type=\"int\"/><key name=\"style\" type=\"int\"/>"
                                 "<key name=\"Skill\" type=\"float\"/>";
        Definitions("<entdef class=\"GameEntity\">" + keys + "</entdef>\n<entdef class=\"InteractiveEntity\">" +
                    keys + "</entdef>\n");
    }
    void TearDown() override
    {
        game::Drone::SetConsoleValue("ai_droneFM", 1.0f);
        game::Drone::SetConsoleValue("ai_droneDamp", 10.0f);
        game::Drone::SetConsoleValue("drone_down", 10.0f);
        DroneServices().Reset();
        AircraftTest::TearDown();
    }
    static game::StandInDroneServices& DroneServices()
    {
        return static_cast<game::StandInDroneServices&>(
            static_cast<game::CameraDroneServices&>(game::DroneServices::Get()).GetRest());
    }
    // A drone at the point with its body; AI-driven when asked.
    std::unique_ptr<BenchDrone> MakeDrone(const qlr::Vector3& at, bool ai, const std::string& keys = "")
    {
        auto drone = MakeFlyer<BenchDrone>(at, keys);
        if (ai) {
            EXPECT_TRUE(drone->CreateAI(false));
            drone->GetAI()->Enable(true);
        }
        return drone;
    }
    std::unique_ptr<BenchDrone> CarrierDrone(const qlr::Vector3& at)
    {
        return MakeDrone(at, true, " style \"" + std::to_string(game::Drone::CarrierDroneStyle) + "\"\n");
    }
    game::StandInAircraftServices::Pilot& Pilot(game::Drone& drone) { return AirServices().PilotOf(drone.GetAI()); }
    static void Simulate(BenchDrone& drone, float dt = Dt)
    {
        drone.Drag()->force = drone.Drag()->torque = qlr::Vector3(0.0f, 0.0f, 0.0f);
        drone.EOnSimulate(nullptr, dt);
    }
};

void ExpectNear(const qlr::Vector3& a, const qlr::Vector3& b, const char* what, float tolerance = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST_F(DroneTest, ADroneItsAIDoesNotMoveStopsWhenSlowAndIsDampedWhenFaster)
{
    struct Case {
        float speedSquared;
        bool stopped;
    };
    for (const Case& c : {Case{0.05f, true}, Case{0.1f, true}, Case{0.2f, false}, Case{400.0f, false}}) {
        auto drone = MakeDrone(qlr::Vector3(0.0f, 0.0f, 1000.0f), true);
        const qlr::Vector3 velocity(std::sqrt(c.speedSquared), 0.0f, 0.0f);
        drone->Drag()->velocity = velocity;
        Simulate(*drone);
        if (c.stopped) {
            EXPECT_EQ(drone->Drag()->velocity, qlr::Vector3(0.0f, 0.0f, 0.0f)) << c.speedSquared;
            EXPECT_EQ(drone->Drag()->dampings, 0) << c.speedSquared;
        } else {
            EXPECT_EQ(drone->Drag()->velocity, velocity) << c.speedSquared;
            EXPECT_EQ(drone->Drag()->damping[0], 10.0f) << c.speedSquared;
            EXPECT_EQ(drone->Drag()->damping[1], 0.0f) << c.speedSquared;
        }
        EXPECT_FALSE(drone->Drag()->gravity) << "gravity goes off every step";
        EXPECT_EQ(drone->GetLastForce(), qlr::Vector3(0.0f, 0.0f, 0.0f)) << c.speedSquared;
    }
    ASSERT_TRUE(game::Drone::SetConsoleValue("ai_droneDamp", 4.0f));
    auto drone = MakeDrone(qlr::Vector3(0.0f, 0.0f, 1000.0f), true);
    drone->Drag()->velocity = qlr::Vector3(0.0f, 3.0f, 0.0f);
    Simulate(*drone);
    EXPECT_EQ(drone->Drag()->damping[0], 4.0f) << "the console value sets the damping";
}

TEST_F(DroneTest, TheAIVelocityPullsTheDroneAndTakesAwayTheMotionThatPointsElsewhere)
{
    struct Case {
        const char* what;
        qlr::Vector3 wish;
        qlr::Vector3 velocity;
        qlr::Vector3 force; // before the mass (4)
    };
    // Speed 10 m/s: the limit is 320 units a second.
    const Case cases[] = {
        {"at rest", {200.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {200.0f, 0.0f, 0.0f}},
        // L = 200 faded by (320 - 100) / 320; half the sideways motion is
        // taken away (t = 0.5, k = 0.5).
        {"drifting sideways", {200.0f, 0.0f, 0.0f}, {0.0f, 100.0f, 0.0f}, {137.5f, -50.0f, 0.0f}},
        // Along the motion nothing is taken away; at the limit no pull.
        {"at the limit along the wish", {200.0f, 0.0f, 0.0f}, {320.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        // Against the motion: the pull fades by the speed as any (50 x
        // 0.6875), and the whole motion goes (t = 0, k = 1).
        {"flying the other way", {0.0f, 50.0f, 0.0f}, {0.0f, -100.0f, 0.0f}, {0.0f, 134.375f, 0.0f}},
    };
    for (const Case& c : cases) {
        auto drone = MakeDrone(qlr::Vector3(0.0f, 0.0f, 1000.0f), true);
        Pilot(*drone).velocity = c.wish;
        drone->Drag()->velocity = c.velocity;
        Simulate(*drone);
        ExpectNear(drone->Drag()->force, c.force * 4.0f, c.what);
        EXPECT_EQ(drone->Drag()->damping[0], 0.0f) << c.what;
        EXPECT_EQ(drone->Drag()->damping[1], 0.0f) << c.what;
    }
    // A wish that is not finite is no wish.
    auto drone = MakeDrone(qlr::Vector3(0.0f, 0.0f, 1000.0f), true);
    Pilot(*drone).velocity = qlr::Vector3(Nan, 0.0f, 0.0f);
    drone->Drag()->velocity = qlr::Vector3(0.0f, 0.0f, 0.1f);
    Simulate(*drone);
    EXPECT_EQ(drone->Drag()->force, qlr::Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(drone->Drag()->velocity, qlr::Vector3(0.0f, 0.0f, 0.0f));
}

TEST_F(DroneTest, ThePilotWithoutAScriptedVelocityFliesTheDronesOrders)
{
    struct Case {
        const char* what;
        qlr::Vector3 goal; // of a move order; an attack's target stands there otherwise
        bool attack;
        qlr::Vector3 wanted;
    };
    const qlr::Vector3 at(0.0f, 0.0f, 500.0f);
    const Case cases[] = {
        {"a far way point: at most 640 u/s", qlr::Vector3(2000.0f, 0.0f, 500.0f), false,
         qlr::Vector3(640.0f, 0.0f, 0.0f)},
        {"a near way point: its distance", qlr::Vector3(0.0f, -300.0f, 400.0f), false,
         qlr::Vector3(0.0f, -300.0f, -100.0f)},
        {"a way point reached", qlr::Vector3(40.0f, 0.0f, 500.0f), false, qlr::Vector3(0.0f, 0.0f, 0.0f)},
        {"an attacked unit", qlr::Vector3(0.0f, 400.0f, 500.0f), true, qlr::Vector3(0.0f, 400.0f, 0.0f)},
        {"an attacked unit close by: closed in on", qlr::Vector3(40.0f, 0.0f, 500.0f), true,
         qlr::Vector3(40.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        auto drone = MakeDrone(at, true);
        auto enemy = MakeUnit<unit_test::BenchUnit>(" player \"1\"\n");
        ASSERT_TRUE(enemy->CreateAI(false));
        Place(*enemy, c.goal);
        EXPECT_EQ(AirServices().GetDesiredVelocity(drone->GetAI()), qlr::Vector3(0.0f, 0.0f, 0.0f))
            << c.what << ": no orders";
        if (c.attack)
            drone->Attack(enemy.get(), 0);
        else
            drone->GoTo(c.goal, 0);
        game.deferred.Execute();
        ASSERT_TRUE(drone->GetAI()->HasActions()) << c.what;
        ExpectNear(AirServices().GetDesiredVelocity(drone->GetAI()), c.wanted, c.what);
        Simulate(*drone);
        const qlr::Vector3 force = drone->Drag()->force;
        if (c.wanted.Length() > 0.0f)
            EXPECT_GT(qlr::Vector3::Dot(force, c.wanted), 0.0f) << c.what << ": pulled towards the goal";
        else
            EXPECT_EQ(force, qlr::Vector3(0.0f, 0.0f, 0.0f)) << c.what;
        // A scripted velocity still has the say.
        Pilot(*drone).velocity = qlr::Vector3(0.0f, 0.0f, 5.0f);
        EXPECT_EQ(AirServices().GetDesiredVelocity(drone->GetAI()), qlr::Vector3(0.0f, 0.0f, 5.0f)) << c.what;
        drone->GetAI()->ClearAllActions();
    }
}

TEST_F(DroneTest, AnOrdinaryDroneSpinsWhateverItsAIAsksACarrierDroneNosesAlongItsMotion)
{
    for (const qlr::Vector3& wish : {qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(100.0f, 50.0f, -20.0f)}) {
        auto drone = MakeDrone(qlr::Vector3(0.0f, 0.0f, 1000.0f), true);
        EXPECT_FALSE(drone->IsCarrierDrone());
        Pilot(*drone).velocity = wish;
        DroneServices().MotionOf(drone->GetAI()) = qlr::Vector3(0.0f, 1.0f, 0.0f);
        Simulate(*drone);
        EXPECT_EQ(drone->Drag()->spin, qlr::Vector3(0.0f, 0.0f, 32.0f));
        ExpectNear(drone->GetAngles(), qlr::Vector3(0.0f, 0.0f, 0.0f), "an ordinary drone is not turned");
    }

    struct Case {
        float down;
        qlr::Vector3 motion;
        float heading; // as the entity reads it back, in (-180, 180]
    };
    for (const Case& c : {Case{10.0f, {0.0f, 1.0f, 0.0f}, 90.0f}, Case{25.0f, {-1.0f, -1.0f, 0.3f}, -135.0f}}) {
        ASSERT_TRUE(game::Drone::SetConsoleValue("drone_down", c.down));
        auto drone = CarrierDrone(qlr::Vector3(0.0f, 0.0f, 1000.0f));
        ASSERT_TRUE(drone->IsCarrierDrone());
        Pilot(*drone).velocity = qlr::Vector3(100.0f, 0.0f, 0.0f);
        DroneServices().MotionOf(drone->GetAI()) = c.motion;
        Simulate(*drone);
        ExpectNear(drone->GetAngles(), qlr::Vector3(c.heading, c.down, 0.0f), "nose down along the motion", 0.01f);
        EXPECT_EQ(drone->Drag()->spin, qlr::Vector3(0.0f, 0.0f, 0.0f)) << "a carrier drone does not spin";
    }
    // Without a wish the carrier drone keeps its attitude.
    auto idle = CarrierDrone(qlr::Vector3(0.0f, 0.0f, 1000.0f));
    DroneServices().MotionOf(idle->GetAI()) = qlr::Vector3(0.0f, 1.0f, 0.0f);
    Simulate(*idle);
    ExpectNear(idle->GetAngles(), qlr::Vector3(0.0f, 0.0f, 0.0f), "idle carrier drone");
}

TEST_F(DroneTest, TheEngineLoadFollowsTheSpeedFastAtRestSlowInMotion)
{
    struct Case {
        float speed;
        float load;
        float rate;
    };
    for (const Case& c : {Case{350.0f, 0.83f, 0.25f}, Case{0.0f, 0.33f, 3.0f}, Case{1400.0f, 0.83f, 0.25f},
                          Case{3.5f, 0.335f, 3.0f}}) {
        auto drone = MakeDrone(qlr::Vector3(0.0f, 0.0f, 1000.0f), true);
        // A wish keeps the body's velocity as the test set it.
        Pilot(*drone).velocity = qlr::Vector3(0.0f, 0.0f, 1.0f);
        drone->Drag()->velocity = qlr::Vector3(c.speed, 0.0f, 0.0f);
        drone->SetEngineLoad(0.1f);
        Simulate(*drone);
        EXPECT_NEAR(drone->GetEngineLoad(), 0.1f + (c.load - 0.1f) * Dt * c.rate, 1e-5f) << c.speed;
    }
}

TEST_F(DroneTest, ADroneNobodySteersKeepsTheBandAndTurnsToItsAIsFacing)
{
    // Below the band (2 m) it is pushed up; the drag always acts.
    auto low = MakeDrone(qlr::Vector3(0.0f, 0.0f, 10.0f), false);
    low->Drag()->velocity = qlr::Vector3(5.0f, 0.0f, 0.0f);
    Simulate(*low);
    // Up: LimitThrustBySpeed(320, 0, 192) = 320, times 50. The drag (2) is
    // a change of velocity: an implicit step of c = 32 x 2 x dt / mass.
    ExpectNear(low->Drag()->force, qlr::Vector3(0.0f, 0.0f, 320.0f * 50.0f), "below the band");
    const float c = 32.0f * 2.0f * Dt / low->Drag()->GetMass();
    ExpectNear(low->Drag()->velocity, qlr::Vector3(5.0f / (1.0f + c), 0.0f, 0.0f), "slowed by the drag");
    EXPECT_EQ(low->Drag()->spin, qlr::Vector3(0.0f, 0.0f, 0.0f)) << "no spin without the AI";

    auto high = MakeDrone(qlr::Vector3(0.0f, 0.0f, 100.0f * 32.0f + 1.0f), false);
    Simulate(*high);
    EXPECT_FLOAT_EQ(high->Drag()->force.z, -320.0f * 50.0f) << "above the band";

    // With an AI object that is off, the drone turns to its facing.
    auto turned = MakeDrone(qlr::Vector3(0.0f, 0.0f, 1000.0f), true);
    turned->GetAI()->Enable(false);
    Pilot(*turned).facing = qlr::Vector3(0.0f, 1.0f, 0.0f);
    Simulate(*turned);
    EXPECT_EQ(turned->GetLastTorque(), turned->Drag()->torque);
    EXPECT_GT(turned->Drag()->torque.z, 0.0f) << "yaw towards a heading of 90";
    EXPECT_EQ(turned->GetThrottle(), 0.0f);
    EXPECT_EQ(turned->GetStrafe(), 0.0f);
}

TEST_F(DroneTest, AWreckOrAnInactiveDroneDoesNotFly)
{
    auto wreck = MakeDrone(qlr::Vector3(0.0f, 0.0f, 1000.0f), true);
    Pilot(*wreck).velocity = qlr::Vector3(100.0f, 0.0f, 0.0f);
    wreck->m_traits |= game::InteractiveEntity::Wreck;
    Simulate(*wreck);
    EXPECT_EQ(wreck->Drag()->force, qlr::Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(wreck->Drag()->spin, qlr::Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(wreck->GetEngineLoad(), 0.0f);
}

TEST_F(DroneTest, AContactWithAnotherOwnerPostsTheDronesRemovalOnce)
{
    struct Case {
        const char* what;
        const char* keys; // the other entity's (empty: the drone's own side)
        bool building;
        int removals;
    };
    const Case cases[] = {
        {"own building", "", true, 0},
        {"own unit", "", false, 0},
        {"enemy building", " player \"1\"\n", true, 1},
        {"enemy unit", " player \"1\"\n", false, 1},
    };
    for (const Case& c : cases) {
        auto drone = MakeDrone(qlr::Vector3(0.0f, 0.0f, 1000.0f), true);
        auto other = FromKeys(c.keys, 617, c.building);
        for (int i = 0; i < 3; ++i)
            drone->EOnContact(other.get(), nullptr);
        drone->EOnContact(nullptr, nullptr);
        game.deferred.Execute();
        EXPECT_EQ(drone->destroyed, c.removals) << c.what;
        // Later contacts post nothing more.
        drone->EOnContact(other.get(), nullptr);
        game.deferred.Execute();
        EXPECT_EQ(drone->destroyed, c.removals) << c.what;
    }
}

TEST_F(DroneTest, AContactRemovalWaitingWhenTheDroneIsDeletedIsWithdrawn)
{
    auto drone = MakeDrone(qlr::Vector3(0.0f, 0.0f, 1000.0f), true);
    auto enemy = FromKeys(" player \"1\"\n");
    drone->EOnContact(enemy.get(), nullptr);
    EXPECT_EQ(game.deferred.GetCallCount(), 1u);
    drone.reset();
    EXPECT_EQ(game.deferred.GetCallCount(), 0u);
    game.deferred.Execute();
}

TEST_F(DroneTest, AWreckTimerAndAContactShareOneRemoval)
{
    auto drone = MakeDrone(qlr::Vector3(0.0f, 0.0f, 1000.0f), true);
    auto enemy = FromKeys(" player \"1\"\n");
    drone->EOnContact(enemy.get(), nullptr);
    game.deferred.Execute();
    drone->m_traits |= game::InteractiveEntity::Wreck;
    drone->m_wreckTime = 0.05f;
    drone->TickWreck(0.1f);
    game.deferred.Execute();
    EXPECT_EQ(drone->destroyed, 1);
}

TEST_F(DroneTest, ARemovalTheQueueDropsIsPostedAgainLater)
{
    // The destruction a kill posts holds the drone's key until the queue
    // runs; a contact's removal meanwhile is dropped and must not count.
    auto drone = MakeDrone(qlr::Vector3(0.0f, 0.0f, 1000.0f), true);
    auto enemy = FromKeys(" player \"1\"\n");
    drone->Kill();
    drone->EOnContact(enemy.get(), nullptr);
    game.deferred.Execute();
    EXPECT_EQ(drone->destroyed, 0);
    drone->EOnContact(enemy.get(), nullptr);
    game.deferred.Execute();
    EXPECT_EQ(drone->destroyed, 1);
}

TEST_F(DroneTest, TheAISetUpDiffersForCarrierDronesAndItsFilterIsFreedWithTheAI)
{
    auto drone = MakeDrone(qlr::Vector3(0.0f, 0.0f, 1000.0f), true);
    auto carrier = CarrierDrone(qlr::Vector3(0.0f, 0.0f, 1000.0f));
    ASSERT_EQ(DroneServices().controllers.size(), 2u);
    EXPECT_EQ(identity::SerialOf(DroneServices().controllers[0].ai), identity::SerialOf(drone->GetAI()));
    EXPECT_FLOAT_EQ(DroneServices().controllers[0].speed, 10.0f);
    EXPECT_FLOAT_EQ(DroneServices().controllers[0].turnRate, 125.66371f);
    EXPECT_FLOAT_EQ(DroneServices().controllers[1].turnRate, 3.14159265f);
    EXPECT_EQ(drone->GetAI()->m_combatSolver, "DroneCombatSolver");
    EXPECT_EQ(drone->GetAI()->m_targetSelector, "DroneTargetSelector");
    EXPECT_TRUE(drone->HasAIFilter());
    EXPECT_TRUE(drone->HasAISensor());
    EXPECT_EQ(DroneServices().liveFilters.size(), 2u);
    const auto& lines = carrier->GetAI()->m_assembly;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "movement kind 2 current"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "tuning word1 2 floats3-6 160 float9 3200 float10 1600 flags 0,1,4"),
              lines.end());

    drone->DestroyAI();
    EXPECT_FALSE(drone->HasAIFilter());
    EXPECT_EQ(DroneServices().filtersFreed, 1u);
    carrier.reset();
    EXPECT_EQ(DroneServices().filtersFreed, 2u) << "a drone's end frees its filter";

    // On a client the controller, filter and sensor are not made.
    auto client = MakeFlyer<BenchDrone>(qlr::Vector3(0.0f, 0.0f, 1000.0f));
    ASSERT_TRUE(client->CreateAI(true));
    EXPECT_EQ(DroneServices().controllers.size(), 2u);
    EXPECT_FALSE(client->HasAIFilter());
    EXPECT_EQ(client->GetAI()->m_targetSelector, "DroneTargetSelector");
}

TEST_F(DroneTest, AutoPilotAlwaysSwitchesTheAutopilotOn)
{
    for (bool on : {false, true}) {
        auto drone = MakeDrone(qlr::Vector3(0.0f, 0.0f, 1000.0f), true);
        drone->DisableAI();
        ASSERT_FALSE(drone->IsAIDriven());
        drone->AutoPilot(on);
        EXPECT_TRUE(drone->IsAIDriven()) << on;
    }
}

TEST_F(DroneTest, TakingAndReleasingControlSwitchTheDronesViewMaterial)
{
    auto drone = MakeDrone(qlr::Vector3(0.0f, 0.0f, 1000.0f), true);
    drone->OnControlTaken();
    game::Unit& unit = *drone;
    unit.OnControlReleased();
    ASSERT_EQ(DroneServices().postProcess.size(), 2u);
    EXPECT_EQ(DroneServices().postProcess[0], (std::pair<std::string, float>("postprocess/smartgamma_Drone", 1.0f)));
    EXPECT_EQ(DroneServices().postProcess[1], (std::pair<std::string, float>("", 0.0f)));

    drone->EnterControl();
    EXPECT_EQ(DroneServices().autoPilotMessages.size(), 1u);
    drone->m_traits |= game::InteractiveEntity::Wreck;
    drone->OnAutoPilotChanged(false);
    EXPECT_EQ(DroneServices().autoPilotMessages.size(), 1u) << "no message for a wreck";
}

TEST_F(DroneTest, KillStopsTheEngineTurnsGravityOnAndDropsTheDroneFromItsCarrier)
{
    auto drone = MakeDrone(qlr::Vector3(0.0f, 0.0f, 1000.0f), true);
    drone->SetEngineLoad(0.7f);
    drone->Kill();
    EXPECT_EQ(drone->GetEngineLoad(), 0.0f);
    EXPECT_TRUE(drone->Drag()->gravity);
    ASSERT_EQ(DroneServices().carrierDrops.size(), 1u);
    EXPECT_EQ(identity::SerialOf(DroneServices().carrierDrops[0].first), identity::SerialOf(drone.get()));
    EXPECT_EQ(identity::SerialOf(game.forgotten.back()), identity::SerialOf(drone.get()));
    EXPECT_TRUE(drone->IsWreck());
}

TEST_F(DroneTest, TheRotorsTurnOppositeWaysByThePhaseOnTopOfTheirPose)
{
    game::DroneAnimator animator;
    float phase = 0.25f;
    animator.SetRotors(1, 2);
    animator.SetPhaseSource(&phase);
    qlr::QKey key;
    key.SetIdentity();
    key.translation = qlr::Vector3(1.0f, 0.0f, 0.0f);
    const qlr::Matrix43 parent(qlr::Matrix33::Identity(), qlr::Vector3(5.0f, 0.0f, 0.0f));
    struct Case {
        qlr::uint node;
        float degrees;
    };
    for (const Case& c : {Case{1, -90.0f}, Case{2, 90.0f}, Case{3, 0.0f}}) {
        qlr::Matrix43 out(true);
        animator.TransformNode(nullptr, c.node, out, key, parent);
        const qlr::Matrix33 expected = qlr::Matrix33::RotationZ(c.degrees);
        for (int i = 0; i < 3; ++i)
            ExpectNear(out.m[i], expected.m[i], "rotor axes");
        ExpectNear(out.m[3], qlr::Vector3(6.0f, 0.0f, 0.0f), "the rotor stays where its pose puts it");
    }

    // The drone's phase runs 10 a second and wraps from above 1 to -1.
    auto drone = MakeDrone(qlr::Vector3(0.0f, 0.0f, 1000.0f), true);
    float last = drone->GetRotorPhase();
    bool wrapped = false;
    for (int i = 0; i < 30; ++i) {
        Tick(0.05f);
        drone->EOnFrame(nullptr, 0);
        const float now = drone->GetRotorPhase();
        if (now < last) {
            EXPECT_EQ(now, -1.0f);
            wrapped = true;
        }
        EXPECT_LE(now, 1.0f);
        last = now;
    }
    EXPECT_TRUE(wrapped);
}

TEST_F(DroneTest, SaveRecordIsTheAircraftsThenTheDronesFields)
{
    auto drone = MakeDrone(qlr::Vector3(0.0f, 0.0f, 1000.0f), false);
    drone->SetEngineLoad(0.5f);
    // A record written as a save would hold it: the aircraft's form, then
    // the drone's seven fields.
    auto probe = MakeUnit<BenchAircraft>();
    probe->SetEngineLoad(0.75f);
    struct Fields {
        bool active;
        float values[5];
        qlr::Vector3 angles;
    };
    auto write = [&](const Fields& f) {
        auto save = std::make_unique<MemorySave>();
        EXPECT_TRUE(save->Save([&](qlr::SerializeOutputAdapter& out) {
            probe->Serialize(out);
            out.WriteBool(f.active);
            for (float v : f.values)
                out.WriteFloat(v);
            out.WriteVector3(f.angles);
        }));
        return save;
    };
    const Fields good{false, {0.5f, 0.25f, 7.0f, -0.5f, 0.75f}, qlr::Vector3(90.0f, 10.0f, 0.0f)};
    {
        auto save = write(good);
        ASSERT_TRUE(save->Load([&](qlr::SerializeInputAdapter& in) {
            drone->Serialize(in);
            EXPECT_FALSE(in.HasReadError());
        }));
    }
    EXPECT_FALSE(drone->IsActive());
    EXPECT_FLOAT_EQ(drone->GetEngineLoad(), 0.75f);
    EXPECT_FLOAT_EQ(drone->GetRotorPhase(), 0.5f);
    EXPECT_FLOAT_EQ(drone->GetThrottle(), 0.25f);
    EXPECT_FLOAT_EQ(drone->GetThrottleTarget(), -0.5f);
    EXPECT_FLOAT_EQ(drone->GetStrafe(), 0.75f);
    EXPECT_EQ(drone->GetStepAngles(), good.angles);

    // Written back and read by another drone, the fields come back.
    MemorySave again;
    ASSERT_TRUE(again.Save([&](qlr::SerializeOutputAdapter& out) { drone->Serialize(out); }));
    auto copy = MakeDrone(qlr::Vector3(0.0f, 0.0f, 0.0f), false);
    ASSERT_TRUE(again.Load([&](qlr::SerializeInputAdapter& in) {
        copy->Serialize(in);
        EXPECT_FALSE(in.HasReadError());
    }));
    EXPECT_FALSE(copy->IsActive());
    EXPECT_FLOAT_EQ(copy->GetRotorPhase(), 0.5f);
    EXPECT_FLOAT_EQ(copy->GetThrottleTarget(), -0.5f);
    EXPECT_EQ(copy->GetStepAngles(), good.angles);

    // An inactive drone destroys itself on any contact.
    auto own = FromKeys("", 617, true);
    drone->EOnContact(own.get(), nullptr);
    game.deferred.Execute();
    EXPECT_EQ(drone->destroyed, 1);

    // A record with a value out of range or not finite changes nothing.
    struct Bad {
        const char* what;
        Fields fields;
    };
    const qlr::Vector3 Still(0.0f, 0.0f, 0.0f);
    const Bad bad[] = {
        {"rotor phase beyond 1", {true, {1.5f, 0.0f, 0.0f, 0.0f, 0.0f}, Still}},
        {"throttle NaN", {true, {0.0f, Nan, 0.0f, 0.0f, 0.0f}, Still}},
        {"reserved infinite", {true, {0.0f, 0.0f, std::numeric_limits<float>::infinity(), 0.0f, 0.0f}, Still}},
        {"strafe beyond -1", {true, {0.0f, 0.0f, 0.0f, 0.0f, -2.0f}, Still}},
        {"angles NaN", {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, qlr::Vector3(Nan, 0.0f, 0.0f)}},
    };
    probe->SetEngineLoad(0.125f);
    for (const Bad& b : bad) {
        auto save = write(b.fields);
        ASSERT_TRUE(save->Load([&](qlr::SerializeInputAdapter& in) {
            drone->Serialize(in);
            EXPECT_TRUE(in.HasReadError()) << b.what;
        }));
        EXPECT_FALSE(drone->IsActive()) << b.what;
        EXPECT_FLOAT_EQ(drone->GetEngineLoad(), 0.75f) << b.what;
        EXPECT_FLOAT_EQ(drone->GetRotorPhase(), 0.5f) << b.what;
        EXPECT_EQ(drone->GetStepAngles(), good.angles) << b.what;
    }
}

TEST_F(DroneTest, TheConsoleValuesTakeFiniteValuesByTheirNames)
{
    EXPECT_EQ(game::Drone::GetConsoleValue("ai_droneFM"), 1.0f);
    EXPECT_EQ(game::Drone::GetConsoleValue("ai_droneDamp"), 10.0f);
    EXPECT_EQ(game::Drone::GetConsoleValue("drone_down"), 10.0f);
    EXPECT_FALSE(game::Drone::SetConsoleValue("drone_down", Nan));
    EXPECT_FALSE(game::Drone::SetConsoleValue("drone_up", 3.0f));
    EXPECT_FALSE(game::Drone::SetConsoleValue(nullptr, 3.0f));
    EXPECT_EQ(game::Drone::GetConsoleValue("drone_down"), 10.0f);
    ASSERT_TRUE(game::Drone::SetConsoleValue("ai_droneFM", 2.0f));
    // Drifting sideways with twice the force: the whole sideways motion goes.
    auto drone = MakeDrone(qlr::Vector3(0.0f, 0.0f, 1000.0f), true);
    Pilot(*drone).velocity = qlr::Vector3(200.0f, 0.0f, 0.0f);
    drone->Drag()->velocity = qlr::Vector3(0.0f, 100.0f, 0.0f);
    Simulate(*drone);
    ExpectNear(drone->Drag()->force, qlr::Vector3(137.5f, -100.0f, 0.0f) * 4.0f, "ai_droneFM 2");
}

} // namespace drone_test
