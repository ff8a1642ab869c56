// Where a navigation graph learns how high the registered surfaces reach:
// the highest height at a point, starting from a given value (answered when
// nothing is higher). skipGlobal leaves out the shapes that every query asks.
// The AI's navigation shape registry implements it; it takes its own lock.
#pragma once

#include "math/qlr_vector.h"

class NavUnit;

class NavHeightSource {
public:
    virtual float GetHeight(const qlr::Vector3& point, float start, const NavUnit* asker, bool skipGlobal) = 0;

protected:
    ~NavHeightSource() = default;
};
