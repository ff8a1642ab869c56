// An obstacle shape in a cell's obstacle list, kept in the order of the
// shapes' serials.
#pragma once

#include <cstdint>

class StampShape;

struct ObstacleListEntry {
    std::uint32_t serial = 0;
    StampShape* shape = nullptr;

    bool operator<(const ObstacleListEntry& other) const { return serial < other.serial; }
    bool operator==(const ObstacleListEntry& other) const { return serial == other.serial; }
};
