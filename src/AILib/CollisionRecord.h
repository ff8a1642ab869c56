// An AI object's entry with the collision monitor: the object it stands
// for, whether the monitor checks it, whether it moved since the monitor's
// last look, and the objects it is not checked against.
#pragma once

#include <algorithm>
#include <vector>

class Object;

namespace tideai {

struct CollisionRecord {
    Object* object = nullptr;
    bool enabled = true;
    bool moved = false;
    std::vector<const Object*> ignored;

    void Ignore(const Object* other)
    {
        if (std::find(ignored.begin(), ignored.end(), other) == ignored.end())
            ignored.push_back(other);
    }
    void Unignore(const Object* other)
    {
        ignored.erase(std::remove(ignored.begin(), ignored.end(), other), ignored.end());
    }
};

} // namespace tideai
