// Where a follower stands on a navigation path: the point to steer at now,
// the path points after the current segment, the segment's direction, and
// whether the end was reached. The path's Follow writes it; the follower
// keeps one per path it follows.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

class Object;

struct PathCursor {
    Object* follower = nullptr;
    // The point to steer at now.
    qlr::Vector3 target = qlr::Vector3(0.0f, 0.0f, 0.0f);
    // The path point after the current segment.
    qlr::Vector3 next = qlr::Vector3(0.0f, 0.0f, 0.0f);
    // The point after that, or zero.
    qlr::Vector3 afterNext = qlr::Vector3(0.0f, 0.0f, 0.0f);
    // The horizontal direction of the current segment (zero: none yet).
    qlr::Vector3 direction = qlr::Vector3(0.0f, 0.0f, 0.0f);
    // The end of the path was reached.
    std::uint8_t done = 0;
    std::uint8_t spare = 0;
    // The current segment's first point; -1 before the first point.
    std::int32_t index = -1;
    std::int32_t pointCount = 0;
    // The serial of the path request the cursor last followed.
    std::int32_t serial = -1;

    PathCursor() = default;
    explicit PathCursor(Object* who) : follower(who) {}

    // Clears the vectors and bytes and goes back before the first point;
    // the follower stays.
    void Reset()
    {
        const qlr::Vector3 zero(0.0f, 0.0f, 0.0f);
        target = next = afterNext = direction = zero;
        done = 0;
        spare = 0;
        index = -1;
        pointCount = 0;
    }
};
