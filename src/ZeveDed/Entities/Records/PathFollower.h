// The follower that moves a naval record along its planned path on the
// strategic map, as the record holds it: whether it holds a path and is
// moving (active), its start, stop and advance, its progress along the
// path and the path's length, its place on the map, its own estimate of
// the time left, and its own save block. The strategy layer's follower
// implements it.
#pragma once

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
    // Forgets its path and stands idle; room for a number of points; the
    // point it starts from (its first); one point more at the end.
    virtual void Reset() = 0;
    virtual void Reserve(unsigned points) = 0;
    virtual void SetStartPoint(const qlr::Vector3& point) = 0;
    virtual void AppendPoint(const qlr::Vector3& point) = 0;
    // Sets off along the path it holds with the value it is given (map
    // units per strategic second); nothing without a path.
    virtual void Start(float value) = 0;
    // Stands still where it is.
    virtual void Stop() = 0;
    // Moves on by a strategic time step at a sail efficiency (0..1); at the
    // path's end it stops there.
    virtual void Advance(float dt, float efficiency) = 0;
    // The share of the path behind it (0..1) and the path's whole length
    // (map units).
    virtual float GetProgress() const = 0;
    virtual float GetLength() const = 0;
    // Its place on the strategic map.
    virtual qlr::Vector3 GetPosition() const = 0;
    // Its own estimate of the strategic seconds left to the path's end.
    virtual float GetTimeEstimate() const = 0;
    virtual void Write(qlr::SerializeOutputAdapter& out) const = 0;
    // False when the block is cut short or carries a value that is no
    // number; the follower is then unchanged.
    virtual bool Read(qlr::SerializeInputAdapter& in) = 0;
};

} // namespace game
