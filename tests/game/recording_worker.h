// The AI's path-finding worker as far as the obstacle registrations go:
// what it was handed and told, in order, by the kind of the shape, and how
// many shapes it holds. WorldAI gives the test's world the game's AI with
// such a worker (or none) until it goes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AILib/AIManager.h"
#include "AILib/AIPathfinderFace.h"
#include "AILib/EntityObstacleShape.h"
#include "AILib/PathMeshObstacleShape.h"
#include "AILib/SphereObstacleShape.h"
#include "ZeveDed/AI/AI.h"

namespace ai_test {

inline std::string KindOf(const ObstacleShape* shape)
{
    if (dynamic_cast<const PathMeshObstacleShape*>(shape))
        return "pathmesh";
    if (dynamic_cast<const EntityObstacleShape*>(shape))
        return "entity";
    if (dynamic_cast<const SphereObstacleShape*>(shape))
        return "sphere";
    return "other";
}

struct RecordingWorker : tideai::AIPathfinderFace {
    explicit RecordingWorker(std::vector<std::string>& log) : log(log) {}
    void UpdateObstacles() override {}
    void AddObstacle(ObstacleShape* shape) override
    {
        log.push_back("add " + KindOf(shape));
        ++held;
    }
    int RemoveObstacle(ObstacleShape* shape) override
    {
        log.push_back("remove " + KindOf(shape));
        --held;
        return 0;
    }
    void ForgetObject(const Object*) override {}
    void SetObstacleBlocking(ObstacleShape* shape, bool on) override
    {
        log.push_back(std::string(on ? "blocking on " : "blocking off ") + KindOf(shape));
    }
    void Stop() override {}
    std::vector<std::string>& log;
    int held = 0;
};

class WorldAI {
public:
    WorldAI(qlr::BaseWorld* world, bool withWorker = true) : manager(AI::CreateInstance(world))
    {
        manager->Init();
        if (withWorker) {
            auto recording = std::make_unique<RecordingWorker>(log);
            worker = recording.get();
            manager->SetPathfinder(std::move(recording));
        }
        manager->Start();
    }
    ~WorldAI() { tideai::AIManager::DestroyInstance(); }
    WorldAI(const WorldAI&) = delete;
    WorldAI& operator=(const WorldAI&) = delete;

    std::vector<std::string> log;
    tideai::AIManager* manager;
    RecordingWorker* worker = nullptr;
};

} // namespace ai_test
