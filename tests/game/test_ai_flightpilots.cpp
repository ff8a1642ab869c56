// The game's flyers under the AI's flight pilots: a Rizir and a drone with
// their AI objects in the world's AI plan with the aircraft motion
// controller and their pilot chains, and fly what the chain answers. Sent
// to a far point level with them, the Rizir climbs toward cruise height on
// the way while the drone holds its height; both close on the point. A
// flyer whose chain has no goal keeps flying what the aircraft services
// answer.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "AILib/AIManager.h"
#include "AILib/AircraftMotionController.h"
#include "AILib/Object.h"
#include "AILib/PilotChain.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MoveTarget.h"
#include "ZeveDed/AI/AI.h"
#include "ZeveDed/Entities/Interactive/Units/Drone.h"
#include "aircraft_bench.h"

using namespace aircraft_test;

namespace {

constexpr float Dt = 0.05f;

using BenchDroneFlyer = BenchFlyerOf<game::Drone>;

class AIFlightTest : public AircraftTest {
protected:
    void SetUp() override
    {
        AircraftTest::SetUp();
        manager = AI::CreateInstance(world);
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(manager->Init());
        manager->Start();
    }
    void TearDown() override
    {
        rizir.reset();
        drone.reset();
        tideai::AIManager::DestroyInstance();
        AircraftTest::TearDown();
    }
    template <class F> std::unique_ptr<F> AIFlyer(const qlr::Vector3& at)
    {
        auto flyer = MakeFlyer<F>(at);
        EXPECT_TRUE(flyer->CreateAI(false));
        flyer->GetAI()->Enable(true);
        return flyer;
    }
    static MoveTarget& Request(game::Aircraft& flyer)
    {
        return static_cast<MoveTarget&>(
            *flyer.GetAI()->GetAgentObject()->GetChannel(ControlChannel::kMotion)->GetInput());
    }
    static const AircraftMotionController* Controller(game::Aircraft& flyer)
    {
        const ControlChannel* motion = flyer.GetAI()->GetAgentObject()->GetChannel(ControlChannel::kMotion);
        return motion ? dynamic_cast<const AircraftMotionController*>(motion->GetProcessor()) : nullptr;
    }
    // One frame: the orders written (straight, no path), the AI's update,
    // each flyer's step, and the AI's snapshot.
    void Frame(const qlr::Vector3& rizirGoal, const qlr::Vector3& droneGoal)
    {
        for (auto [flyer, point] : {std::pair<game::Aircraft*, qlr::Vector3>{rizir.get(), rizirGoal},
                                    std::pair<game::Aircraft*, qlr::Vector3>{drone.get(), droneGoal}}) {
            Request(*flyer).SetPoint(point);
            Request(*flyer).SetUsePath(false);
        }
        manager->Update(++stamp, Dt);
        for (game::Aircraft* flyer :
             {static_cast<game::Aircraft*>(rizir.get()), static_cast<game::Aircraft*>(drone.get())}) {
            auto* body = static_cast<FlightBody*>(flyer->GetPhysics());
            body->force = body->torque = qlr::Vector3(0.0f, 0.0f, 0.0f);
            flyer->EOnSimulate(nullptr, Dt);
            body->velocity += body->force * (32.0f * Dt / body->mass);
            Place(*flyer, flyer->GetOrigin() + body->velocity * Dt);
        }
        manager->Start();
    }

    tideai::AIManager* manager = nullptr;
    std::unique_ptr<BenchRizir> rizir;
    std::unique_ptr<BenchDroneFlyer> drone;
    int stamp = 0;
};

} // namespace

TEST_F(AIFlightTest, EachFlyerPlansWithTheAircraftControllerAndItsOwnChain)
{
    rizir = AIFlyer<BenchRizir>(qlr::Vector3(0.0f, 0.0f, 100.0f));
    drone = AIFlyer<BenchDroneFlyer>(qlr::Vector3(0.0f, 500.0f, 100.0f));
    struct Case {
        game::Aircraft* flyer;
        PilotedUnit unit;
    };
    for (const Case& c : {Case{rizir.get(), PilotedUnit::Rizir}, Case{drone.get(), PilotedUnit::Drone}}) {
        const AircraftMotionController* controller = Controller(*c.flyer);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->GetPlanner().GetModifierCount(), PilotChain::GetOrder(c.unit).size());
        EXPECT_EQ(c.flyer->GetAI()->GetAgentObject()->GetNavigationProfile()->movementKind, 2);
    }
}

TEST_F(AIFlightTest, SentFarAndLevelTheRizirClimbsTowardCruiseHeightAndTheDroneHoldsItsHeight)
{
    const qlr::Vector3 rizirStart(0.0f, 0.0f, 100.0f);
    const qlr::Vector3 droneStart(0.0f, 2000.0f, 100.0f);
    rizir = AIFlyer<BenchRizir>(rizirStart);
    drone = AIFlyer<BenchDroneFlyer>(droneStart);
    const qlr::Vector3 rizirGoal(6000.0f, 0.0f, 100.0f);
    const qlr::Vector3 droneGoal(6000.0f, 2000.0f, 100.0f);

    // The first answer: both want to go on along x; only the Rizir up.
    Frame(rizirGoal, droneGoal);
    const game::Aircraft::PilotWish rizirWish = rizir->GetPilotWish(rizir->GetAI());
    const game::Aircraft::PilotWish droneWish = drone->GetPilotWish(drone->GetAI());
    ASSERT_TRUE(rizirWish.fromPilots);
    ASSERT_TRUE(droneWish.fromPilots);
    EXPECT_GT(rizirWish.velocity.x, 0.0f);
    EXPECT_GT(rizirWish.velocity.z, 0.0f) << "the Rizir climbs toward 640 above the ground";
    EXPECT_GT(droneWish.velocity.x, 0.0f);
    EXPECT_NEAR(droneWish.velocity.z, 0.0f, 1e-3f) << "a drone's goal is never raised";

    for (int i = 0; i < 100; ++i)
        Frame(rizirGoal, droneGoal);
    EXPECT_GT(rizir->GetOrigin().x, rizirStart.x + 50.0f);
    EXPECT_GT(rizir->GetOrigin().z, rizirStart.z + 20.0f);
    EXPECT_GT(drone->GetOrigin().x, droneStart.x + 50.0f);
    EXPECT_LT(drone->GetOrigin().z, rizir->GetOrigin().z);
}

TEST_F(AIFlightTest, AFlyerWhoseChainHasNoGoalFliesWhatTheServicesAnswer)
{
    rizir = AIFlyer<BenchRizir>(qlr::Vector3(0.0f, 0.0f, 100.0f));
    AirServices().PilotOf(rizir->GetAI()).velocity = qlr::Vector3(0.0f, 50.0f, 0.0f);
    manager->Update(++stamp, Dt);
    const game::Aircraft::PilotWish wish = rizir->GetPilotWish(rizir->GetAI());
    EXPECT_FALSE(wish.fromPilots);
    EXPECT_EQ(wish.velocity, qlr::Vector3(0.0f, 50.0f, 0.0f));
}
