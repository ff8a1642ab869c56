// What a ship record's route asks of the game: the conversion between map
// and action-world positions, the game's world time, the game events it
// raises ("aipathnotfound") and the naval height limit of the navigation
// profile (world units). The game object installs its own for its
// lifetime; without one positions are taken as they are, no event is
// raised and the height limit is the profile's default.
#pragma once

#include "math/qlr_vector.h"

namespace game {

class NavalRouteServices {
public:
    virtual ~NavalRouteServices() = default;

    // The services chosen (null: none).
    static NavalRouteServices* Get();
    static void Choose(NavalRouteServices* services);

    virtual qlr::Vector3 MapToAction(const qlr::Vector3& map) const = 0;
    virtual qlr::Vector3 ActionToMap(const qlr::Vector3& action) const = 0;
    virtual float GetWorldTime() const = 0;
    virtual void RaiseGameEvent(const char* name) = 0;
    virtual float GetNavalHeightLimit() const = 0;
};

} // namespace game
