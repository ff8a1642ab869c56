#include "AILib/ObjectIndex.h"

#include <atomic>

#include "AILib/ObjectIndexCell.h"
#include "AILib/ObjectIndexInner.h"
#include "AILib/QueryVisitor.h"

namespace {

// The quadrant of a point: the column (1 from the centre right) and the
// row (1 from the centre up) as quadrant index.
constexpr int kQuadrantOf[2][2] = {{2, 1}, {3, 0}};
constexpr int kColumnOf[4] = {1, 0, 0, 1};
constexpr int kRowOf[4] = {1, 1, 0, 0};

ObjectIndexNode* MakeIndexChild(bool cell)
{
    if (cell)
        return new ObjectIndexCell;
    return new ObjectIndexInner;
}

bool QuadrantIsCell(const qlr::Vector2& qmin, const qlr::Vector2& qmax, float cellSize)
{
    return cellSize >= qmax.x - qmin.x || cellSize >= qmax.y - qmin.y;
}

} // namespace

ObjectIndex::~ObjectIndex()
{
    if (m_pRoot)
        DeleteSubtree(m_pRoot);
}

QuadTree::Node ObjectIndex::GetRoot() const
{
    return m_pRoot;
}

QuadTree::Node ObjectIndex::GetChild(Node node, int quadrant) const
{
    return static_cast<const ObjectIndexInner*>(node)->GetChild(quadrant);
}

bool ObjectIndex::HasChild(Node node, int quadrant) const
{
    return static_cast<const ObjectIndexInner*>(node)->GetChild(quadrant) != nullptr;
}

bool ObjectIndex::IsLeaf(Node node) const
{
    return static_cast<const ObjectIndexNode*>(node)->IsLeaf();
}

void ObjectIndex::DeleteSubtree(ObjectIndexNode* node)
{
    if (node->IsLeaf()) {
        delete static_cast<ObjectIndexCell*>(node);
        return;
    }
    auto* inner = static_cast<ObjectIndexInner*>(node);
    for (int q = 0; q < ObjectIndexInner::kQuadrants; ++q)
        if (ObjectIndexNode* child = inner->GetChild(q))
            DeleteSubtree(child);
    delete inner;
}

bool ObjectIndex::Build(const qlr::AAB& world, std::span<const qlr::AAB> refinements, float worldCellSize,
                        float refinementCellSize)
{
    GetLock().Lock();
    if (m_pRoot) {
        DeleteSubtree(m_pRoot);
        m_pRoot = nullptr;
    }
    const qlr::Vector2 min(world.min.x, world.min.y);
    const qlr::Vector2 max(world.max.x, world.max.y);
    SetBounds(min, max);
    m_pRoot = new ObjectIndexInner;
    for (const qlr::AAB& box : refinements)
        Refine(m_pRoot, min, max, qlr::Vector2(box.min.x, box.min.y), qlr::Vector2(box.max.x, box.max.y),
               refinementCellSize);
    Fill(m_pRoot, min, max, worldCellSize);
    GetLock().Unlock();
    return true;
}

void ObjectIndex::Refine(ObjectIndexInner* node, const qlr::Vector2& min, const qlr::Vector2& max,
                         const qlr::Vector2& boxMin, const qlr::Vector2& boxMax, float cellSize)
{
    for (int q = 0; q < ObjectIndexInner::kQuadrants; ++q) {
        qlr::Vector2 qmin, qmax;
        GetQuadrant(min, max, q, qmin, qmax);
        if (boxMin.x > qmax.x || boxMax.x < qmin.x || boxMin.y > qmax.y || boxMax.y < qmin.y)
            continue;
        ObjectIndexNode* child = node->GetChild(q);
        if (!child) {
            child = MakeIndexChild(QuadrantIsCell(qmin, qmax, cellSize));
            node->SetChild(q, child);
        }
        if (!child->IsLeaf())
            Refine(static_cast<ObjectIndexInner*>(child), qmin, qmax, boxMin, boxMax, cellSize);
    }
}

void ObjectIndex::Fill(ObjectIndexInner* node, const qlr::Vector2& min, const qlr::Vector2& max, float cellSize)
{
    for (int q = 0; q < ObjectIndexInner::kQuadrants; ++q) {
        qlr::Vector2 qmin, qmax;
        GetQuadrant(min, max, q, qmin, qmax);
        ObjectIndexNode* child = node->GetChild(q);
        if (!child) {
            child = MakeIndexChild(QuadrantIsCell(qmin, qmax, cellSize));
            node->SetChild(q, child);
        }
        if (!child->IsLeaf())
            Fill(static_cast<ObjectIndexInner*>(child), qmin, qmax, cellSize);
    }
}

bool ObjectIndex::Query(const qlr::AAB& box, QueryVisitor* visitor)
{
    GetLock().Lock();
    const bool result = QueryNode(m_pRoot, GetMin(), GetMax(), qlr::Vector2(box.min.x, box.min.y),
                                  qlr::Vector2(box.max.x, box.max.y), visitor);
    GetLock().Unlock();
    return result;
}

bool ObjectIndex::QueryNode(ObjectIndexNode* node, qlr::Vector2 min, qlr::Vector2 max, const qlr::Vector2& boxMin,
                            const qlr::Vector2& boxMax, QueryVisitor* visitor)
{
    if (!node || !visitor)
        return false;
    while (!node->IsLeaf()) {
        auto* inner = static_cast<ObjectIndexInner*>(node);
        if (!visitor->Enter(*inner))
            return false;
        const qlr::Vector2 c = (min + max) * 0.5f;
        const int col0 = boxMin.x >= c.x ? 1 : 0;
        const int col1 = boxMax.x >= c.x ? 1 : 0;
        const int row0 = boxMin.y >= c.y ? 1 : 0;
        const int row1 = boxMax.y >= c.y ? 1 : 0;
        const int q0 = kQuadrantOf[col0][row0];
        const int q1 = kQuadrantOf[col1][row1];
        if (q0 != q1) {
            for (int q = 0; q < ObjectIndexInner::kQuadrants; ++q) {
                if (kColumnOf[q] < col0 || kColumnOf[q] > col1 || kRowOf[q] < row0 || kRowOf[q] > row1)
                    continue;
                qlr::Vector2 qmin, qmax;
                GetQuadrant(min, max, q, qmin, qmax);
                if (!QueryNode(inner->GetChild(q), qmin, qmax, boxMin, boxMax, visitor))
                    return false;
            }
            return true;
        }
        qlr::Vector2 qmin, qmax;
        GetQuadrant(min, max, q0, qmin, qmax);
        node = inner->GetChild(q0);
        min = qmin;
        max = qmax;
        if (!node)
            return false;
    }
    return visitor->Visit(*static_cast<ObjectIndexCell*>(node), min, max);
}

std::uint32_t ObjectIndex::DrawStamp()
{
    static std::atomic<std::uint32_t> next{0};
    std::uint32_t stamp = next.fetch_add(1, std::memory_order_relaxed) + 1;
    while (stamp == 0)
        stamp = next.fetch_add(1, std::memory_order_relaxed) + 1;
    return stamp;
}
