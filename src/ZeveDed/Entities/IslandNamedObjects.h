// The islands' named objects as the island memory hands them their
// recovery: an island's object, found by its name, carries two levels. The
// island code implements it; the game chooses the one in use.
#pragma once

#include <string>

namespace game {

class IslandNamedObjects {
public:
    virtual ~IslandNamedObjects() = default;

    // The island's object of that name takes the two levels; false when
    // the island has no object of that name.
    virtual bool SetLevels(int island, const std::string& name, float first, float second) = 0;
};

} // namespace game
