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
    // Re-seats the cursor at the arrival radius along the path from the
    // follower after new points were spliced in.
    void ReseatCursor(PathCursor& cursor, const qlr::Vector3& follower, float radius);
    // Requests a repair from the follower toward the point kRepairReach
    // along the path from the segment at index.
    void RepairAhead(const qlr::Vector3& follower, int index);
    // The look-ahead check of the path ahead of the follower.
    void LookAhead(PathCursor& cursor, const qlr::Vector3& follower, float now);
};
