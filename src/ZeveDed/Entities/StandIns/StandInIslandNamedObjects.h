// The islands' named objects until the island code keeps them: objects
// added by island and name, each with its two levels (1.0 when added).
#pragma once

#include <map>
#include <string>
#include <utility>

#include "ZeveDed/Entities/IslandNamedObjects.h"

namespace game {

class StandInIslandNamedObjects : public IslandNamedObjects {
public:
    struct Levels {
        float first = 1.0f;
        float second = 1.0f;
    };

    // The island gains the object at full levels; one already there keeps
    // its levels.
    void Add(int island, const std::string& name) { m_objects.try_emplace({island, name}); }
    // The object's levels; null when the island has none of that name.
    const Levels* Find(int island, const std::string& name) const
    {
        const auto it = m_objects.find({island, name});
        return it == m_objects.end() ? nullptr : &it->second;
    }

    bool SetLevels(int island, const std::string& name, float first, float second) override
    {
        const auto it = m_objects.find({island, name});
        if (it == m_objects.end())
            return false;
        it->second = {first, second};
        return true;
    }

private:
    std::map<std::pair<int, std::string>, Levels> m_objects;
};

} // namespace game
