// The test of the obstacles that move (the path-finding worker's dynamic
// obstacles) that a grid's cell types consult for a query that asks for it:
// whether a point is clear of them for the unit (null: a query without a
// unit). The speed ratio tells how far ahead of their motion to take them;
// 0 takes them where they are. Called on any thread that queries the grid.
#pragma once

#include "math/qlr_vector.h"

class NavUnit;

class NavDynamicTest {
public:
    virtual bool IsPointClear(const qlr::Vector3& point, const NavUnit* unit, float speedRatio) const = 0;

protected:
    ~NavDynamicTest() = default;
};
