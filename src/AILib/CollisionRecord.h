// An AI object's entry with the collision monitor: the set that holds it
// (null while in none), the object it stands for (its owner: the record
// lives and dies with it), whether the monitor checks it, whether it moved
// since the monitor's last look, whether it is spared collision warnings
// (others are still warned of it), whether the monitor probes for
// obstacles and for the flight box ahead of it, the objects it is not
// checked against (by serial, so that an object gone leaves nothing
// behind to be mistaken for another), and how its unit steers around each
// type of other object.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "AILib/UnitAI/CollisionSteeringEntry.h"

class Object;

namespace tideai {

class CollisionRecordSet;

struct CollisionRecord {
    CollisionRecordSet* owner = nullptr;
    Object* object = nullptr;
    bool enabled = true;
    bool moved = false;
    bool quiet = false;
    bool probeObstacles = false;
    bool probeBoundary = false;
    std::vector<std::uint32_t> ignored;
    CollisionSteeringEntry defaultSteering;
    std::map<std::int32_t, CollisionSteeringEntry> steering;

    void Ignore(std::uint32_t serial)
    {
        if (!IsIgnored(serial))
            ignored.push_back(serial);
    }
    void Unignore(std::uint32_t serial)
    {
        ignored.erase(std::remove(ignored.begin(), ignored.end(), serial), ignored.end());
    }
    bool IsIgnored(std::uint32_t serial) const
    {
        return std::find(ignored.begin(), ignored.end(), serial) != ignored.end();
    }

    // The entry of the type, else the default entry.
    const CollisionSteeringEntry& GetSteering(std::int32_t type) const
    {
        const auto it = steering.find(type);
        return it != steering.end() ? it->second : defaultSteering;
    }
    // Filed under its type; an entry already filed there stays.
    void AddSteering(const CollisionSteeringEntry& entry) { steering.emplace(entry.type, entry); }
};

} // namespace tideai
