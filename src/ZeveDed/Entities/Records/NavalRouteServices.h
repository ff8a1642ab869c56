// What a ship record's route asks of the game: the conversion between map
// and action-world positions, the game's world time, the game events it
// raises ("aipathnotfound"), the naval height limit of the navigation
// profile (world units), and the smoothing of the path line. The game
// object implements it; the game's set-up chooses the one for the process.
// Without one a route is never searched: its legs are sailed straight.
#pragma once

#include <vector>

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
    // Cuts the corners of a path line in map positions, with the game's
    // path line scale.
    virtual std::vector<qlr::Vector2> SmoothPathLine(const std::vector<qlr::Vector2>& points) const = 0;
};

} // namespace game
