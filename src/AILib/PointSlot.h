// A slot of a point or waypoint cover: the object type it serves (-1:
// none) and the serial of the AI object that locked it (0: free).
#pragma once

#include <cstdint>

struct PointSlot {
    int objectType = -1;
    std::uint32_t locker = 0;
};
