// The measure of a target against a unit's aim: two cones along the aim
// ray, the lock cone (radius 64 widening to 3200 between 128 and 9728 ahead)
// and the near cone (64 to 640 between 64 and 6464, its radius scaled by the
// auto-aim strength). A target inside a cone gives its distance from the
// ray, else 0. One query serves every player; the results of the last
// measure stay in it.
#pragma once

#include "math/qlr_vector.h"

namespace qlr {
class Matrix43;
}

class LockQuery {
public:
    struct Cone {
        float nearRadius, farRadius, minimum, length;
        float Maximum() const { return minimum + length; }
    };
    static constexpr Cone LockCone{64.0f, 3200.0f, 128.0f, 9600.0f};
    static constexpr Cone NearCone{64.0f, 640.0f, 64.0f, 6400.0f};

    static LockQuery& Get();

    // The aim's origin is its translation and its direction its first axis;
    // a non-zero lock mode drops the direction's vertical part (without
    // normalising it again).
    void Measure(const qlr::Matrix43& aim, int lockMode, const qlr::Vector3& target, float autoAim);
    float GetLockDistance() const { return m_lockDistance; }
    float GetNearDistance() const { return m_nearDistance; }

    // One cone: the distance of the target from the ray, 0 outside.
    static float MeasureCone(const Cone& cone, const qlr::Vector3& origin, const qlr::Vector3& direction,
                             const qlr::Vector3& target, float radiusScale);

private:
    float m_lockDistance = 0.0f;
    float m_nearDistance = 0.0f;
};
