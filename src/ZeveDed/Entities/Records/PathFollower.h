// The follower that moves a naval record along its planned path on the
// strategic map, as the record holds it: whether it holds a path and is
// moving, the points it is given (a start, then the points to sail
// through, in map positions), starting and resetting it, and its own save
// block. The strategy layer's follower implements it.
#pragma once

#include <cstddef>

#include "math/qlr_vector.h"

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {

class PathFollower {
public:
    virtual ~PathFollower() = default;
    virtual bool HasPath() const = 0;
    virtual bool IsMoving() const = 0;
    // Idle, without points.
    virtual void Reset() = 0;
    virtual void Reserve(std::size_t points) = 0;
    // The first point; the points before are dropped.
    virtual void SetStart(const qlr::Vector3& point) = 0;
    virtual void AddPoint(const qlr::Vector3& point) = 0;
    // Sets out along the points.
    virtual void Start() = 0;
    virtual void Write(qlr::SerializeOutputAdapter& out) const = 0;
    // False when the block is cut short or carries a value that is no
    // number; the follower is then unchanged.
    virtual bool Read(qlr::SerializeInputAdapter& in) = 0;
};

} // namespace game
