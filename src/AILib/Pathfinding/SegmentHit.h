// What a segment trace against AI objects hit: the point, the surface normal
// there and the fraction of the segment before it. A fraction of 1 means
// nothing was hit, as a new record says.
#pragma once

#include "math/qlr_vector.h"

struct SegmentHit {
    qlr::Vector3 point = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 normal = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float fraction = 1.0f;

    bool IsHit() const { return fraction < 1.0f; }
};
