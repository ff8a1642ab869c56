#include "AILib/ObjectIndex.h"

#include <atomic>

#include "AILib/AddToSubGraphList.h"
#include "AILib/ObjectIndexCell.h"
#include "AILib/ObjectIndexInner.h"
#include "AILib/Pathfinding/QuadTreeQueryVisitor.h"
#include "AILib/QueryVisitor.h"
#include "AILib/RemoveFromSubGraphList.h"

namespace {

// Hands the tree's box query to the index's own visitor: the inner nodes
// passed and the cells reached. The nodes are the index's own, which the
// query may change.
class IndexQueryAdapter : public QuadTreeQueryVisitor {
public:
    explicit IndexQueryAdapter(QueryVisitor& visitor) : m_visitor(visitor) {}

    bool Enter(QuadTree::Node node) override { return m_visitor.Enter(*static_cast<const ObjectIndexInner*>(node)); }
    bool Visit(QuadTree::Node node, const qlr::Vector2& min, const qlr::Vector2& max) override
    {
        auto* indexNode = static_cast<ObjectIndexNode*>(const_cast<void*>(node));
        return indexNode->IsLeaf() && m_visitor.Visit(*static_cast<ObjectIndexCell*>(indexNode), min, max);
    }

private:
    QueryVisitor& m_visitor;
};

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
        ChildBox(min, max, q, qmin, qmax);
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
        ChildBox(min, max, q, qmin, qmax);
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
    if (!visitor)
        return false;
    IndexQueryAdapter adapter(*visitor);
    return TestBox(qlr::Vector2(box.min.x, box.min.y), qlr::Vector2(box.max.x, box.max.y), &adapter);
}

bool ObjectIndex::QuerySegment(const qlr::Vector3& from, const qlr::Vector3& to, QueryVisitor* visitor)
{
    if (!visitor)
        return false;
    IndexQueryAdapter adapter(*visitor);
    return QuadTree::QuerySegment(from, to, 0.0f, &adapter);
}

void ObjectIndex::FileSubGraph(std::uint32_t recordSerial, const qlr::AAB& bounds)
{
    AddToSubGraphList add(recordSerial);
    Query(bounds, &add);
}

void ObjectIndex::UnfileSubGraph(std::uint32_t recordSerial, const qlr::AAB& bounds)
{
    RemoveFromSubGraphList remove(recordSerial);
    Query(bounds, &remove);
}

std::uint32_t ObjectIndex::DrawStamp()
{
    static std::atomic<std::uint32_t> next{0};
    std::uint32_t stamp = next.fetch_add(1, std::memory_order_relaxed) + 1;
    while (stamp == 0)
        stamp = next.fetch_add(1, std::memory_order_relaxed) + 1;
    return stamp;
}
