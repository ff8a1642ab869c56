#include "AILib/Pathfinding/QuadTree.h"

#include <bit>
#include <cstdint>

#include "AILib/Pathfinding/NavUtilities.h"
#include "AILib/Pathfinding/QuadTreeQueryVisitor.h"
#include "AILib/Pathfinding/QuadTreeVisitor.h"
#include "common/qlr_endian.h"
#include "files/qlr_iff.h"

void QuadTree::Write(qlr::IFFOutput& out) const
{
    out.WriteVector2(m_min);
    out.WriteVector2(m_max);
}

bool QuadTree::Read(qlr::IFFInput& in)
{
    qlr::uchar bytes[kBoundsBytes];
    if (in.Read(bytes, kBoundsBytes) != kBoundsBytes)
        return false;
    float v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = std::bit_cast<float>(static_cast<std::uint32_t>(qlr::LoadLE32(bytes + 4 * i)));
    m_min = qlr::Vector2(v[0], v[1]);
    m_max = qlr::Vector2(v[2], v[3]);
    return true;
}

void QuadTree::ChildBox(const qlr::Vector2& min, const qlr::Vector2& max, int quadrant, qlr::Vector2& qmin,
                        qlr::Vector2& qmax)
{
    // The column (1: right of the centre) and row (1: above it) of each
    // quadrant.
    static constexpr int kColumnOf[4] = {1, 0, 0, 1};
    static constexpr int kRowOf[4] = {1, 1, 0, 0};
    const qlr::Vector2 c = (min + max) * 0.5f;
    qmin = qlr::Vector2(kColumnOf[quadrant] ? c.x : min.x, kRowOf[quadrant] ? c.y : min.y);
    qmax = qlr::Vector2(kColumnOf[quadrant] ? max.x : c.x, kRowOf[quadrant] ? max.y : c.y);
}

int QuadTree::QuadrantOfPoint(const qlr::Vector2& min, const qlr::Vector2& max, const qlr::Vector2& point)
{
    // By column (1: right of the centre) and row (1: above it).
    static constexpr int kQuadrantAt[2][2] = {{2, 1}, {3, 0}};
    const qlr::Vector2 c = (min + max) * 0.5f;
    return kQuadrantAt[point.x >= c.x ? 1 : 0][point.y >= c.y ? 1 : 0];
}

int QuadTree::QuadrantOf(Node node, const qlr::Vector2& min, const qlr::Vector2& max,
                         const qlr::Vector2& point) const
{
    if (IsLeaf(node))
        return -1;
    return QuadrantOfPoint(min, max, point);
}

bool QuadTree::QueryPoint(const qlr::Vector2& point, QuadTreeQueryVisitor* visitor) const
{
    m_lock.Lock();
    bool result = false;
    Node node = GetRoot();
    if (node && visitor) {
        qlr::Vector2 min = m_min, max = m_max;
        for (;;) {
            if (IsLeaf(node)) {
                result = visitor->Visit(node, min, max);
                break;
            }
            if (!visitor->Enter(node))
                break;
            const int q = QuadrantOfPoint(min, max, point);
            const Node child = GetChild(node, q);
            if (!child) {
                result = visitor->Visit(node, min, max);
                break;
            }
            qlr::Vector2 qmin, qmax;
            ChildBox(min, max, q, qmin, qmax);
            min = qmin;
            max = qmax;
            node = child;
        }
    }
    m_lock.Unlock();
    return result;
}

bool QuadTree::QuerySegment(const qlr::Vector3& from, const qlr::Vector3& to, float radius,
                            QuadTreeQueryVisitor* visitor) const
{
    m_lock.Lock();
    const bool result = visitor && SegmentNode(GetRoot(), m_min, m_max, qlr::Vector2(from.x, from.y),
                                               qlr::Vector2(to.x, to.y), radius, *visitor);
    m_lock.Unlock();
    return result;
}

bool QuadTree::SegmentNode(Node node, qlr::Vector2 min, qlr::Vector2 max, const qlr::Vector2& from,
                           const qlr::Vector2& to, float radius, QuadTreeQueryVisitor& visitor) const
{
    if (!node)
        return false;
    while (!IsLeaf(node)) {
        if (!visitor.Enter(node))
            return false;
        if (radius > 0.0f)
            break;
        const int q = QuadrantOfPoint(min, max, from);
        if (q != QuadrantOfPoint(min, max, to))
            break;
        const Node child = GetChild(node, q);
        if (!child)
            return visitor.Visit(node, min, max);
        qlr::Vector2 qmin, qmax;
        ChildBox(min, max, q, qmin, qmax);
        min = qmin;
        max = qmax;
        node = child;
    }
    if (IsLeaf(node))
        return visitor.Visit(node, min, max);
    const qlr::Vector2 grow(radius, radius);
    for (int q = 0; q < 4; ++q) {
        qlr::Vector2 qmin, qmax;
        ChildBox(min, max, q, qmin, qmax);
        if (radius != 0.0f ? !SegmentCrossesBox(from, to, qmin - grow, qmax + grow)
                           : !SegmentCrossesBox(from, to, qmin, qmax))
            continue;
        const Node child = GetChild(node, q);
        if (child ? !SegmentNode(child, qmin, qmax, from, to, radius, visitor) : !visitor.Visit(node, min, max))
            return false;
    }
    return true;
}

bool QuadTree::TestBox(const qlr::Vector2& boxMin, const qlr::Vector2& boxMax, QuadTreeQueryVisitor* visitor) const
{
    m_lock.Lock();
    const bool result = visitor && BoxNode(GetRoot(), m_min, m_max, boxMin, boxMax, *visitor);
    m_lock.Unlock();
    return result;
}

bool QuadTree::BoxNode(Node node, qlr::Vector2 min, qlr::Vector2 max, const qlr::Vector2& boxMin,
                       const qlr::Vector2& boxMax, QuadTreeQueryVisitor& visitor) const
{
    if (!node)
        return false;
    int qa = 0, qb = 0;
    while (!IsLeaf(node)) {
        if (!visitor.Enter(node))
            return false;
        qa = QuadrantOfPoint(min, max, boxMin);
        qb = QuadrantOfPoint(min, max, boxMax);
        if (qa != qb)
            break;
        node = GetChild(node, qa);
        if (!node)
            return false;
        qlr::Vector2 qmin, qmax;
        ChildBox(min, max, qa, qmin, qmax);
        min = qmin;
        max = qmax;
    }
    if (IsLeaf(node))
        return visitor.Visit(node, min, max);
    // The quadrants the box meets, in quadrant order: with its corners in
    // 2 and 0 it spans all four.
    const bool all = qa == 2 && qb == 0;
    const bool meets[4] = {qb == 0, all || qa == 1 || qb == 1, qa == 2, all || qa == 3 || qb == 3};
    for (int q = 0; q < 4; ++q) {
        if (!meets[q])
            continue;
        qlr::Vector2 qmin, qmax;
        ChildBox(min, max, q, qmin, qmax);
        if (!BoxNode(GetChild(node, q), qmin, qmax, boxMin, boxMax, visitor))
            return false;
    }
    return true;
}

void QuadTree::Traverse(const qlr::Vector2& rootMin, const qlr::Vector2& rootMax, const qlr::Vector2& boxMin,
                        const qlr::Vector2& boxMax, QuadTreeVisitor& visitor) const
{
    m_lock.Lock();
    const Node root = GetRoot();
    if (root)
        TraverseNode(root, rootMin, rootMax, boxMin, boxMax, visitor, 1);
    m_lock.Unlock();
}

void QuadTree::TraverseNode(Node node, const qlr::Vector2& min, const qlr::Vector2& max, const qlr::Vector2& boxMin,
                            const qlr::Vector2& boxMax, QuadTreeVisitor& visitor, int depth) const
{
    if (boxMin.x > max.x || boxMax.x < min.x || boxMin.y > max.y || boxMax.y < min.y)
        return;
    if (visitor.Visit(node) && !IsLeaf(node) && depth < kMaxWalkDepth) {
        for (int q = 0; q < 4; ++q) {
            if (!HasChild(node, q))
                continue;
            qlr::Vector2 qmin, qmax;
            ChildBox(min, max, q, qmin, qmax);
            TraverseNode(GetChild(node, q), qmin, qmax, boxMin, boxMax, visitor, depth + 1);
        }
    }
    visitor.Leave(node);
}
