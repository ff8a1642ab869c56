// The AI's cost on the main thread with many units following paths: 200
// units of the characters' navigation profile on a world's navigation graph
// file, each with a motion channel whose controller steers by path steering,
// sent from the graph's west side to its east side; each frame writes their
// move requests, runs the AI manager's update (timed), waits for the
// "Pathfinder" thread to be idle (not timed) and moves each unit by the
// velocity its motion state holds, on the run's own AI clock. One line
// tells the figures; they are told, never checked. The units also join the
// AI's collision monitor, whose passes and warnings a second line tells.
// Then a Rizir and a drone of each of two sides fly by their pilot chains
// (the aircraft motion controller with the flight pilots) 6000 units east
// over the graph's box from 100 above the ground to a point at cruise
// height (640), straight; a third line tells how many arrived and how high
// each kind's pilots set their goals.
//
//   tide_pathrun <navigation file> [frames]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AILib/AIEntityFace.h"
#include "AILib/AIManager.h"
#include "AILib/AircraftMotionController.h"
#include "AILib/AircraftPilotFace.h"
#include "AILib/CruiseAltitudePilot.h"
#include "AILib/FlightLookAheadPilot.h"
#include "AILib/PilotChain.h"
#include "AILib/PilotMaker.h"
#include "AILib/RizirApproachPilot.h"
#include "AILib/CollisionMonitor.h"
#include "AILib/CollisionRecord.h"
#include "AILib/Object.h"
#include "AILib/PathSteering.h"
#include "AILib/Pathfinder.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/NavGraph.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MotionController.h"
#include "AILib/UnitAI/MotionOutput.h"
#include "AILib/UnitAI/MoveTarget.h"

namespace {

constexpr int kUnits = 200;
constexpr float kSlice = 0.05f;
constexpr float kSpeed = 64.0f;
// The flyers' top speed and the most frames they are given.
constexpr float kFlightSpeed = 320.0f;
constexpr int kFlightFrames = 1200;

// A unit's entity: where the run has moved it, its nose along x or, for a
// flyer, along the way it last moved across.
struct RunEntity : tideai::AIEntityFace {
    qlr::Vector3 position{0.0f, 0.0f, 0.0f};
    qlr::Vector3 forward{1.0f, 0.0f, 0.0f};
    void GetMatrix(qlr::Matrix43& out) const override
    {
        out.SetIdentity();
        out[0] = forward;
        out[1] = qlr::Vector3(-forward.y, forward.x, 0.0f);
        out[3] = position;
    }
    bool GetPhysicsVelocity(qlr::Vector3&) const override { return false; }
    float GetSignalStrength() const override { return 1.0f; }
    const char* GetName() const override { return "runner"; }
    qlr::Instance* GetScriptObject() const override { return nullptr; }
};

// The AI of the run, on the run's own clock (AI ms), which the path
// steering's back-off after a failed request reads.
class RunAI : public tideai::AIManager {
public:
    RunAI() : tideai::AIManager(nullptr) {}
    float GetWorldTime() const override { return now; }
    float now = 0.0f;
};

struct Runner {
    RunEntity entity;
    Object* object = nullptr;
    const PathSteering* steering = nullptr;
    qlr::Vector3 destination{0.0f, 0.0f, 0.0f};
    int ticket = -1;
};

// A flyer of the flight section: its entity, its AI object, and what its
// pilots ask of it (no weapons, no carrier; the flight level is the
// pilots' to choose).
struct Flyer : AircraftPilotFace, PilotMaker {
    bool IsRizir() const override { return rizir; }
    bool AutoAdjustsFlightLevel() const override { return true; }
    qlr::Vector3 GetPilotTranslation() const override { return entity.position; }
    std::size_t GetPilotWeaponCount() const override { return 0; }
    const AIWeapon* GetPilotWeapon(std::size_t) const override { return nullptr; }
    bool GetPilotCarrier(qlr::Vector3&, float&) const override { return false; }
    std::unique_ptr<MotionModifier> MakePilot(PilotKind kind, Object& owner) override
    {
        switch (kind) {
        case PilotKind::CruiseAltitude:
            return std::make_unique<CruiseAltitudePilot>(owner, *this);
        case PilotKind::FlightLookAhead:
            return std::make_unique<FlightLookAheadPilot>(owner, *this);
        case PilotKind::RizirApproach:
            return rizir ? std::make_unique<RizirApproachPilot>(owner, *this) : nullptr;
        default:
            return nullptr;
        }
    }

    bool rizir = false;
    RunEntity entity;
    Object* object = nullptr;
    const AircraftMotionController* controller = nullptr;
    qlr::Vector3 destination{0.0f, 0.0f, 0.0f};
    int ticket = -1;
    float highestGoal = 0.0f;
};

int Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "tide_pathrun: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Fail("usage", "tide_pathrun <navigation file> [frames]");
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 400;
    NavGraphRegistry registry;
    if (!registry.Load(argv[1]))
        return Fail("the navigation file did not load", registry.GetError());
    const NavGraph* graph = registry.GetGraph(0, 0);
    if (!graph)
        return Fail("the navigation file has no graph", argv[1]);
    const qlr::AAB box = graph->GetBounds();

    auto manager = std::make_unique<RunAI>();
    manager->Init();
    auto owned = std::make_unique<Pathfinder>();
    Pathfinder* pathfinder = owned.get();
    pathfinder->SetRegistry(Pathfinder::kGroundClass, &registry);
    if (!pathfinder->Start(Pathfinder::kStartValue))
        return Fail("the Pathfinder thread did not start", "");
    manager->SetPathfinder(std::move(owned));
    const AITuningRecord profile = AITuningRecord::ForTemplateAgent(2, 32000.0f);

    // On a grid over the graph's west fifth, each sent to the mirrored
    // point of its east fifth.
    std::vector<std::unique_ptr<Runner>> runners;
    const float width = box.max.x - box.min.x, depth = box.max.y - box.min.y;
    for (int i = 0; i < kUnits; ++i) {
        auto runner = std::make_unique<Runner>();
        const float u = 0.1f + 0.1f * static_cast<float>(i % 10) / 10.0f;
        const float v = 0.1f + 0.8f * static_cast<float>(i / 10) / static_cast<float>(kUnits / 10);
        runner->entity.position = qlr::Vector3(box.min.x + u * width, box.min.y + v * depth, 0.0f);
        runner->destination = qlr::Vector3(box.max.x - u * width, box.max.y - v * depth, 0.0f);
        runner->object = new Object(qlr::Vector3(8.0f, 8.0f, 8.0f));
        runner->object->SetNavigationProfile(&profile);
        auto* channel = new ControlChannel(ControlChannel::kMotion);
        channel->SetInput(std::make_unique<MoveTarget>());
        channel->SetOutput(std::make_unique<MotionOutput>());
        auto controller = std::make_unique<MotionController>();
        auto steering = std::make_unique<PathSteering>(*runner->object);
        runner->steering = steering.get();
        controller->GetPlanner().AddModifier(std::move(steering));
        channel->SetProcessor(std::move(controller));
        runner->object->AddChannel(channel);
        // Each joins the collision monitor as a soldier does.
        auto record = std::make_unique<tideai::CollisionRecord>();
        record->defaultSteering = CollisionSteeringEntry::Timed(0, 1.0f, false, true);
        runner->object->SetCollisionRecord(std::move(record));
        runner->object->SetMaxSpeed(kSpeed);
        runner->object->Attach(1, &runner->entity);
        runner->object->SetFlag(Object::kActive, true);
        runner->ticket = manager->NewTicket();
        runner->object->AddMove(runner->ticket);
        runners.push_back(std::move(runner));
    }
    manager->Start();

    std::vector<double> times;
    std::size_t mostFollowing = 0;
    int arrived = 0;
    for (int frame = 1; frame <= frames && arrived < kUnits; ++frame) {
        for (const auto& runner : runners) {
            if (runner->ticket < 0)
                continue;
            auto* request =
                static_cast<MoveTarget*>(runner->object->GetChannel(ControlChannel::kMotion)->GetInput());
            request->SetPoint(runner->destination);
            request->SetMoveId(runner->ticket);
        }
        manager->now += kSlice * 1000.0f;
        const auto start = std::chrono::steady_clock::now();
        manager->Update(frame, kSlice);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        for (int wait = 0; !pathfinder->IsIdle() && wait < 200000; ++wait)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        std::size_t following = 0;
        for (const auto& runner : runners) {
            following += runner->steering->GetPath() ? 1 : 0;
            runner->entity.position = runner->entity.position + runner->object->GetPlannedVelocity() * kSlice;
            if (runner->ticket >= 0 && runner->object->IsMoveReached(runner->ticket)) {
                runner->object->RemoveMove(runner->ticket);
                runner->ticket = -1;
                ++arrived;
            }
        }
        mostFollowing = std::max(mostFollowing, following);
        manager->Start();
    }
    std::sort(times.begin(), times.end());
    std::printf("path run: %d units on %s, %zu frames, up to %zu following paths at once, %d arrived; main-thread "
                "AI update min %.3f ms, median %.3f ms, max %.3f ms (aim below 2 ms, not checked)\n",
                kUnits, argv[1], times.size(), mostFollowing, arrived, times.front(), times[times.size() / 2],
                times.back());
    if (const auto* monitor = dynamic_cast<const tideai::CollisionMonitor*>(manager->GetCollisionMonitor())) {
        const tideai::CollisionMonitor::Counts& counts = monitor->GetCounts();
        std::printf("path run collision monitor: %zu members, %llu passes, %llu moved members handled, %llu "
                    "collision warnings\n",
                    monitor->GetMembers().Count(), static_cast<unsigned long long>(counts.passes),
                    static_cast<unsigned long long>(counts.handled), static_cast<unsigned long long>(counts.collisions));
    }
    // The flight section: a Rizir and a drone for each of two sides.
    AITuningRecord flying;
    flying.movementKind = AITuningRecord::kAir;
    std::vector<std::unique_ptr<Flyer>> flyers;
    for (int i = 0; i < 4; ++i) {
        auto flyer = std::make_unique<Flyer>();
        flyer->rizir = i % 2 == 0;
        const qlr::Vector3 start(box.min.x + 0.1f * width, box.min.y + (0.3f + 0.1f * float(i)) * depth, 100.0f);
        flyer->entity.position = start;
        // At cruise height: a Rizir's look-ahead 640 ahead of it meets the
        // ground (it climbs straight up) whenever its goal lies steeply
        // below, so it comes down no lower than that over its goal.
        flyer->destination = start + qlr::Vector3(6000.0f, 0.0f, 540.0f);
        flyer->object = new Object(qlr::Vector3(16.0f, 16.0f, 8.0f));
        flyer->object->SetNavigationProfile(&flying);
        auto* channel = new ControlChannel(ControlChannel::kMotion);
        channel->SetInput(std::make_unique<MoveTarget>());
        channel->SetOutput(std::make_unique<MotionOutput>());
        auto controller = std::make_unique<AircraftMotionController>(*flyer->object, *flyer);
        if (!PilotChain::Build(flyer->rizir ? PilotedUnit::Rizir : PilotedUnit::Drone, *flyer->object, *flyer,
                               controller->GetPlanner()))
            return Fail("a flyer's pilot chain was not built", "");
        flyer->controller = controller.get();
        channel->SetProcessor(std::move(controller));
        flyer->object->AddChannel(channel);
        auto record = std::make_unique<tideai::CollisionRecord>();
        record->defaultSteering = CollisionSteeringEntry::Timed(0, 5.0f, false, true);
        flyer->object->SetCollisionRecord(std::move(record));
        flyer->object->SetMaxSpeed(kFlightSpeed);
        flyer->object->Attach(i < 2 ? 3 : 4, &flyer->entity);
        flyer->object->SetFlag(Object::kActive, true);
        flyer->ticket = manager->NewTicket();
        flyer->object->AddMove(flyer->ticket);
        flyers.push_back(std::move(flyer));
    }
    manager->Start();
    int landedFlyers = 0;
    int flightFrames = 0;
    for (; flightFrames < kFlightFrames && landedFlyers < int(flyers.size()); ++flightFrames) {
        for (const auto& flyer : flyers) {
            if (flyer->ticket < 0)
                continue;
            auto* request = static_cast<MoveTarget*>(flyer->object->GetChannel(ControlChannel::kMotion)->GetInput());
            request->SetPoint(flyer->destination);
            request->SetMoveId(flyer->ticket);
            request->SetUsePath(false);
        }
        manager->now += kSlice * 1000.0f;
        manager->Update(frames + 1 + flightFrames, kSlice);
        for (const auto& flyer : flyers) {
            const MotionGoal& goal = flyer->controller->GetPlanner().GetGoal();
            if (!goal.IsEmpty())
                flyer->highestGoal = std::max(flyer->highestGoal, goal.point.z);
            const qlr::Vector3 velocity = flyer->object->GetPlannedVelocity();
            flyer->entity.position = flyer->entity.position + velocity * kSlice;
            const qlr::Vector3 across(velocity.x, velocity.y, 0.0f);
            if (across.LengthSquared() > 1.0f)
                flyer->entity.forward = across.Normalized();
            if (flyer->ticket >= 0 && flyer->object->IsMoveReached(flyer->ticket)) {
                flyer->object->RemoveMove(flyer->ticket);
                flyer->ticket = -1;
                ++landedFlyers;
            }
        }
        manager->Start();
    }
    float rizirGoal = 0.0f;
    float droneGoal = 0.0f;
    for (const auto& flyer : flyers)
        (flyer->rizir ? rizirGoal : droneGoal) = std::max(flyer->rizir ? rizirGoal : droneGoal, flyer->highestGoal);
    std::printf("flight run: 2 Rizirs and 2 drones of two sides flew by their pilot chains 6000 units east from 100 "
                "to 640 above the ground, %d arrived in %d frames; the Rizirs' goals rose to %.0f, the drones' to "
                "%.0f\n",
                landedFlyers, flightFrames, double(rizirGoal), double(droneGoal));

    // The objects leave the AI before it goes; the manager stops its thread
    // and lets its references go, then the run lets its own go.
    for (const auto& flyer : flyers)
        manager->RemoveObject(flyer->object);
    for (const auto& runner : runners)
        manager->RemoveObject(runner->object);
    manager.reset();
    for (const auto& runner : runners)
        runner->object->ReleaseReference();
    for (const auto& flyer : flyers)
        flyer->object->ReleaseReference();
    return 0;
}
