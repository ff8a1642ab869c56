// The base of the AI's quad trees: the rectangle a tree covers on the ground
// plane (x, y), the lock that guards the tree against the navigation worker,
// and the walk every tree answers for its own nodes. A node is a handle that
// only the tree that handed it out reads.
//
// A walk (Traverse) hands a visitor (QuadTreeVisitor) every node whose
// rectangle meets a box, depth first: a node before its children, the
// children in quadrant order 0 upper right, 1 upper left, 2 lower left,
// 3 lower right.
//
// The queries (QueryPoint, QuerySegment, TestBox) go down from the root over
// the tree's rectangle and hand a QuadTreeQueryVisitor the inner nodes they
// pass and the nodes where they end. A point on a node's centre lines
// belongs to the quadrant on the greater side: x >= c.x is right, y >= c.y
// is up, so a node's rectangle holds its minimum edges and not its maximum
// ones (the tree's own maximum edges fall into its last cells).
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

class QuadTreeQueryVisitor;
class QuadTreeVisitor;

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

    // The rectangle of a quadrant of a node's rectangle (centre c): 0 from c
    // to max, 1 from (min x, c y) to (c x, max y), 2 from min to c, 3 from
    // (c x, min y) to (max x, c y).
    static void ChildBox(const qlr::Vector2& min, const qlr::Vector2& max, int quadrant, qlr::Vector2& qmin,
                         qlr::Vector2& qmax);
    // The quadrant of the rectangle (min, max) that holds the point: 0 for
    // x >= c.x and y >= c.y, 1 for x < c.x and y >= c.y, 2 for both below,
    // 3 for x >= c.x and y < c.y. A point outside falls into the nearest.
    static int QuadrantOfPoint(const qlr::Vector2& min, const qlr::Vector2& max, const qlr::Vector2& point);
    // The same for a node over (min, max); -1 for a leaf.
    int QuadrantOf(Node node, const qlr::Vector2& min, const qlr::Vector2& max, const qlr::Vector2& point) const;

    // The queries, each under the tree's lock. Each answers whether it ran
    // to its end: false for an empty tree or no visitor, and as soon as the
    // visitor answers false.
    //
    // Down the quadrants that hold the point; the leaf there, or the inner
    // node whose child there is missing, is visited.
    bool QueryPoint(const qlr::Vector2& point, QuadTreeQueryVisitor* visitor) const;
    // The nodes along the segment from-to (x and y only). Without a radius
    // the query goes straight down while both ends lie in one quadrant,
    // then into every child whose rectangle the segment meets. With a
    // radius above 0 it goes into every such child from the root on, each
    // rectangle grown by the radius for the test. A missing child that the
    // segment meets is visited as its parent (over the parent's
    // rectangle), once per such child.
    bool QuerySegment(const qlr::Vector3& from, const qlr::Vector3& to, float radius,
                      QuadTreeQueryVisitor* visitor) const;
    // The leaves the box (boxMin, boxMax) meets, by the quadrants of its two
    // corners; a missing child the box meets ends the query with false.
    bool TestBox(const qlr::Vector2& boxMin, const qlr::Vector2& boxMax, QuadTreeQueryVisitor* visitor) const;

    // Walks the tree, its root taken to cover (rootMin, rootMax), under the
    // tree's lock: each node whose rectangle meets the box (borders touching
    // count) is visited; when the visitor goes on, the children whose
    // quadrants meet the box follow in quadrant order, and the visitor is
    // told when the walk leaves the node. Nothing for an empty tree. The
    // walk goes no deeper than kMaxWalkDepth (the root at 1).
    static constexpr int kMaxWalkDepth = 64;
    void Traverse(const qlr::Vector2& rootMin, const qlr::Vector2& rootMax, const qlr::Vector2& boxMin,
                  const qlr::Vector2& boxMax, QuadTreeVisitor& visitor) const;

    // Taken by every query and change of the tree (recursive).
    qlr::CMutex& GetLock() const { return m_lock; }

private:
    bool SegmentNode(Node node, qlr::Vector2 min, qlr::Vector2 max, const qlr::Vector2& from, const qlr::Vector2& to,
                     float radius, QuadTreeQueryVisitor& visitor) const;
    bool BoxNode(Node node, qlr::Vector2 min, qlr::Vector2 max, const qlr::Vector2& boxMin,
                 const qlr::Vector2& boxMax, QuadTreeQueryVisitor& visitor) const;
    void TraverseNode(Node node, const qlr::Vector2& min, const qlr::Vector2& max, const qlr::Vector2& boxMin,
                      const qlr::Vector2& boxMax, QuadTreeVisitor& visitor, int depth) const;

    qlr::Vector2 m_min;
    qlr::Vector2 m_max;
    mutable qlr::CMutex m_lock;
};
