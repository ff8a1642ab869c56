// What the pathfinder tests share: a small grid graph in a registry, a
// pathfinder whose loop the test runs pass by pass on its own thread, and
// AI objects with a navigation profile and a physics velocity.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AILib/AIEntityFace.h"
#include "AILib/Object.h"
#include "AILib/Pathfinder.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "ailib/nav_grid_fixture.h"

namespace pftest {

// 8 x 8 open or walled cells of 10 units inside a border of two blocked
// cells (the grid's node lookup keeps off its outer two rings). In the
// inner cells' numbering (At): a wall at column 5 (rows 2 to 4) stands
// between (4, 3) and (6, 3); the open cell (2, 5) is walled in.
inline std::vector<std::string> SmallMap()
{
    return {
        "############",
        "############",
        "##........##",
        "##.###....##",
        "##.#.#....##",
        "##.###.#..##",
        "##.....#..##",
        "##.....#..##",
        "##........##",
        "##........##",
        "############",
        "############",
    };
}

// The centre of an inner cell.
inline qlr::Vector3 At(int column, int row)
{
    return navtest::Centre(column + 2, row + 2);
}

// A pathfinder driven pass by pass from the test's thread.
class SteppedPathfinder : public Pathfinder {
public:
    using Pathfinder::RunPass;
    using Pathfinder::ServeQueues;
    using Pathfinder::StepSearches;
};

// A registry holding one grid, served for movement class 1.
struct GraphSetup {
    explicit GraphSetup(const std::vector<std::string>& lines = SmallMap())
    {
        std::unique_ptr<NavGraph> grid = navtest::MakeGrid(lines);
        registry.Add("grid", grid, 0);
        graph = registry.GetGraph(0, 0);
    }
    NavGraphRegistry registry;
    NavGraph* graph = nullptr;
};

// A unit's entity: a position and a physics velocity the test sets.
struct MovingEntity : tideai::AIEntityFace {
    qlr::Vector3 position{0.0f, 0.0f, 0.0f};
    qlr::Vector3 velocity{0.0f, 0.0f, 0.0f};
    void GetMatrix(qlr::Matrix43& out) const override
    {
        out.SetIdentity();
        out[3] = position;
    }
    bool GetPhysicsVelocity(qlr::Vector3& out) const override
    {
        out = velocity;
        return true;
    }
    float GetSignalStrength() const override { return 1.0f; }
    const char* GetName() const override { return "unit"; }
    qlr::Instance* GetScriptObject() const override { return nullptr; }
};

// An alive AI object of a movement class with a navigation profile, at a
// position; the test holds its only reference.
struct PathAgent {
    explicit PathAgent(const qlr::Vector3& at, int movementClass = 1, float reach = 1600.0f)
    {
        info.movementKind = movementClass;
        info.searchRadius = reach;
        entity.position = at;
        object = new Object(qlr::Vector3(1.0f, 1.0f, 1.0f));
        object->Attach(1, &entity);
        object->SetNavigationProfile(&info);
        object->SetHealth(1.0f);
        object->SetPositionLocked(at);
    }
    ~PathAgent()
    {
        object->Detach();
        object->ReleaseReference();
    }
    PathAgent(const PathAgent&) = delete;
    PathAgent& operator=(const PathAgent&) = delete;
    void Move(const qlr::Vector3& at, const qlr::Vector3& velocity)
    {
        entity.position = at;
        entity.velocity = velocity;
        object->RefreshSnapshot();
    }

    AITuningRecord info;
    MovingEntity entity;
    Object* object = nullptr;
};

// A request of one level (the grid has no coarse level).
inline MoveRequest OneLevel()
{
    MoveRequest request;
    request.SetFlag(MoveRequest::kSearchKind2, false);
    return request;
}

} // namespace pftest
