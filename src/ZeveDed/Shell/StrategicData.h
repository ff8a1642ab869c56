// The islands' strategic data that belongs to a strategy world: each island
// of the world, by name, as a circle on the strategic map (its radius), its
// area size, its dock points and its links to other islands. The session
// reads it when a new game registers the strategy world's islands; the
// game's set-up chooses where it comes from (GameParts).
#pragma once

#include <string>
#include <vector>

#include "math/qlr_vector.h"

struct IslandShape {
    std::string name;
    // Map units.
    float radius = 0.0f;
    float areaSize = 0.0f;
    std::vector<qlr::Vector2> docks;
    // The names of the islands it is linked to.
    std::vector<std::string> links;
};

class StrategicData {
public:
    enum class Result {
        Read,    // the islands are filled
        Missing, // the world has no island data
        Bad,     // the data cannot be used; the reason is in the error text
    };
    virtual ~StrategicData() = default;
    virtual Result ReadIslands(const char* strategyWorld, std::vector<IslandShape>& islands, std::string& error) = 0;
};
