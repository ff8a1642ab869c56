// The follower that moves a naval record along its planned path on the
// strategic map, as the record holds it: whether it holds a path and is
// moving, and its own save block. The strategy layer's follower implements
// it.
#pragma once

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
    virtual void Write(qlr::SerializeOutputAdapter& out) const = 0;
    // False when the block is cut short or carries a value that is no
    // number; the follower is then unchanged.
    virtual bool Read(qlr::SerializeInputAdapter& in) = 0;
};

} // namespace game
