// A repair queued for the pathfinder's thread: the point range of the path
// to search again, the level, and the path's serial when it was queued (a
// path requested again since drops the repair).
#pragma once

#include <cstdint>

class NavPath;

class RepairRequest {
public:
    RepairRequest(NavPath* forPath, int from, int to, int onLevel, std::uint32_t pathSerial);
    // Whether the path was not requested again since the repair was queued.
    bool IsCurrent(std::uint32_t pathSerial) const { return pathSerial == serial; }

    NavPath* path = nullptr;
    int fromIndex = -1;
    int toIndex = -1;
    int level = 0;
    std::uint32_t serial = 0;
};
