#include "AILib/Pathfinding/QuadTree.h"

#include <bit>
#include <cstdint>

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

void QuadTree::GetQuadrant(const qlr::Vector2& min, const qlr::Vector2& max, int quadrant, qlr::Vector2& qmin,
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
            GetQuadrant(min, max, q, qmin, qmax);
            TraverseNode(GetChild(node, q), qmin, qmax, boxMin, boxMax, visitor, depth + 1);
        }
    }
    visitor.Leave(node);
}
