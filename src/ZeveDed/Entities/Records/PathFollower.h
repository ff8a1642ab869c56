// The follower that moves a naval record along its planned path on the
// strategic map, as the record holds it: whether it holds a path and is
// moving (active), the points it is given (a start, then the points to
// sail through, in map positions), starting, stopping, resetting and
// advancing it, its progress along the path and the path's length, its
// place on the map, its own estimate of the time left, its current speed,
// the engine factor its ship sails with, and its own save block. The strategy layer's follower implements it.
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
    // Sets out along the points at the speed it holds; with a value, that
    // value becomes its speed (map units per strategic second). Nothing
    // without points.
    virtual void Start() = 0;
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
    // The speed it holds (map units per strategic second); divided by the
    // ship's top speed it gives the engine level.
    virtual float GetSpeed() const = 0;
    // The share of its engines' power its ship sails with: 1.0 until the
    // ship sets it from the health of its engines while it cruises.
    virtual float GetEngineFactor() const = 0;
    virtual void SetEngineFactor(float factor) = 0;
    virtual void Write(qlr::SerializeOutputAdapter& out) const = 0;
    // False when the block is cut short or carries a value that is no
    // number; the follower is then unchanged.
    virtual bool Read(qlr::SerializeInputAdapter& in) = 0;
};

} // namespace game
