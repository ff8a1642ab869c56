// The base of the AI's quad trees: the rectangle a tree covers on the ground
// plane (x, y), the lock that guards the tree against the navigation worker,
// and the walk every tree answers for its own nodes. A node is a handle that
// only the tree that handed it out reads.
//
// Write and Read carry the rectangle (minimum, then maximum corner, each two
// little-endian floats), the opening of every tree's file body. Read takes
// the sixteen bytes from the current hunk: the caller checks that the hunk
// holds them before it reads.
#pragma once

#include "core/qlr_thread.h"
#include "math/qlr_vector.h"

namespace qlr {
class IFFInput;
class IFFOutput;
} // namespace qlr

class QuadTree {
public:
    using Node = const void*;

    // The size of the rectangle in the file.
    static constexpr int kBoundsBytes = 16;

    QuadTree() : m_min(0.0f, 0.0f), m_max(0.0f, 0.0f) {}
    QuadTree(const QuadTree&) = delete;
    QuadTree& operator=(const QuadTree&) = delete;

    virtual Node GetRoot() const = 0;
    // The child in quadrant 0..3 (see ObjectIndex for the order), or null.
    virtual Node GetChild(Node node, int quadrant) const = 0;
    virtual bool HasChild(Node node, int quadrant) const = 0;
    virtual ~QuadTree() = default;
    virtual void Write(qlr::IFFOutput& out) const;
    // False, with the rectangle unchanged, when the stream ends before its
    // sixteen bytes.
    virtual bool Read(qlr::IFFInput& in);
    virtual bool IsLeaf(Node node) const = 0;

    const qlr::Vector2& GetMin() const { return m_min; }
    const qlr::Vector2& GetMax() const { return m_max; }
    void SetBounds(const qlr::Vector2& min, const qlr::Vector2& max)
    {
        m_min = min;
        m_max = max;
    }

    // Taken by every query and change of the tree (recursive).
    qlr::CMutex& GetLock() const { return m_lock; }

private:
    qlr::Vector2 m_min;
    qlr::Vector2 m_max;
    mutable qlr::CMutex m_lock;
};
