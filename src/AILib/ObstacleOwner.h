// The AI agent an obstacle shape moves with, as the shape's clearance test
// sees it: its current velocity in world units per second.
#pragma once

#include "math/qlr_vector.h"

class ObstacleOwner {
public:
    virtual qlr::Vector3 GetCurrentVelocity() const = 0;

protected:
    ~ObstacleOwner() = default;
};
