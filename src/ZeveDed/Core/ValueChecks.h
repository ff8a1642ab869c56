// Checks and clamps of plain values that the game's entities share: whether a
// vector or a matrix holds only finite numbers, whether a vector is exactly
// zero, and a value held within 0..1.
#pragma once

#include <algorithm>
#include <cmath>

#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

// Within 0..1; NaN stays NaN.
inline float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// Every component exactly 0 (−0 counts as 0).
inline bool IsZero(const qlr::Vector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

inline bool IsFinite(const qlr::Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline bool IsFinite(const qlr::Matrix33& m)
{
    for (const qlr::Vector3& row : m.m)
        if (!IsFinite(row))
            return false;
    return true;
}

inline bool IsFinite(const qlr::Matrix43& m)
{
    for (const qlr::Vector3& row : m.m)
        if (!IsFinite(row))
            return false;
    return true;
}
