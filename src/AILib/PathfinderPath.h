// The navigation path the pathfinder makes: NavPath with the follow step
// that advances a cursor along it, looks ahead for blocks and asks for
// repairs.
#pragma once

#include "AILib/NavPath.h"

class PathfinderPath : public NavPath {
public:
    using NavPath::NavPath;

    // Follow state, in order: stopped -> false; busy -> true unchanged;
    // empty -> cursor cleared, done when no search is outstanding; else the
    // cursor moves along with a look-ahead of the arrival radius, a repair
    // is asked for when the follower strays or the path ahead is blocked.
    bool Follow(PathCursor& cursor) override;

private:
    // A repair the follow step asks for once it has left the data lock.
    struct Repair {
        bool wanted = false;
        int from = -1;
        int to = -1;
    };

    // next, afterNext, direction and the point count from the cursor's
    // index; data lock held.
    void Refresh(PathCursor& cursor) const;
    // The follower passed the point: within the radius (in space for
    // aircraft, x-y otherwise), or the point lies behind it along the
    // cursor's direction.
    bool IsPassed(const qlr::Vector3& follower, const qlr::Vector3& point, const PathCursor& cursor, float radius,
                  bool inSpace) const;
    // Names the stretch from the follower to the point kRepairReach along
    // the path from the segment at from; data lock held.
    void PrepareRepair(Repair& repair, const qlr::Vector3& follower, int from);
};
