// The world's route points by name, as the AI's set-up follows a route's
// chain of points.
#pragma once

class AIRoutePoint;

class AIMapPoints {
public:
    virtual ~AIMapPoints() = default;

    // The route point of that name; null when no entity of the world has
    // the name or the entity of that name is no route point.
    virtual const AIRoutePoint* FindRoutePoint(const char* name) const = 0;
};
