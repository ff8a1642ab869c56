// The AI's spatial index over the ground plane of its world: a quad tree
// whose leaves are cells holding what lies in them (ObjectIndexCell). The
// tree is built once per world with two cell sizes, fine over the boxes to
// refine (the terrains) and coarse over the rest; a query walks it with a
// visitor (QueryVisitor) for a box.
//
// Quadrants of a node with rectangle (min, max) and centre c, in index
// order: 0 from c to max (upper right), 1 from (min x, c y) to (c x, max y)
// (upper left), 2 from min to c (lower left), 3 from (c x, min y) to
// (max x, c y) (lower right).
//
// Shared with the navigation worker: every query takes the index's lock,
// and whoever changes a cell's lists does it from inside a query. Build
// runs at the world's set-up, before any query.
#pragma once

#include <cstdint>
#include <span>

#include "AILib/Pathfinding/QuadTree.h"
#include "AILib/Pathfinding/SubGraphFiling.h"
#include "math/qlr_vector.h"

class ObjectIndexCell;
class ObjectIndexInner;
class ObjectIndexNode;
class QueryVisitor;

class ObjectIndex : public QuadTree, public SubGraphFiling {
public:
    // The cell sizes of a game world: over the sea and over the islands.
    static constexpr float kWorldCellSize = 16000.0f;
    static constexpr float kRefinementCellSize = 7400.0f;

    ObjectIndex() = default;
    ~ObjectIndex() override;

    Node GetRoot() const override;
    Node GetChild(Node node, int quadrant) const override;
    bool HasChild(Node node, int quadrant) const override;
    bool IsLeaf(Node node) const override;
    // Frees the node and everything below it (a cell with its lists).
    virtual void DeleteSubtree(ObjectIndexNode* node);

    // Replaces the tree: the world's rectangle, split down to the
    // refinement size where a refinement box lies and to the world size
    // elsewhere (a quadrant becomes a cell once one of its sides is not
    // longer than the size that applies there). Always true.
    bool Build(const qlr::AAB& world, std::span<const qlr::AAB> refinements, float worldCellSize,
               float refinementCellSize);

    // Walks the cells the box's ground rectangle meets (borders touching
    // count), handing the visitor the inner nodes passed and the cells
    // reached in quadrant order: the tree's box query (TestBox). False when
    // there is no tree or no visitor, or when the visitor stopped the walk.
    bool Query(const qlr::AAB& box, QueryVisitor* visitor);
    // Walks the cells along the segment's ground projection (the tree's
    // segment query without a radius), handing the visitor the cells
    // reached. False as for Query.
    bool QuerySegment(const qlr::Vector3& from, const qlr::Vector3& to, QueryVisitor* visitor);
    using QuadTree::QuerySegment;

    // The sub-graph records of the graphs on the world: a record's serial
    // is listed in the cells its box reaches, and leaves them again.
    void FileSubGraph(std::uint32_t recordSerial, const qlr::AAB& bounds) override;
    void UnfileSubGraph(std::uint32_t recordSerial, const qlr::AAB& bounds) override;

    // A stamp no query used before (never 0). Process-wide: an object keeps
    // the last stamp it got, whichever index gave it.
    static std::uint32_t DrawStamp();

private:
    void Refine(ObjectIndexInner* node, const qlr::Vector2& min, const qlr::Vector2& max, const qlr::Vector2& boxMin,
                const qlr::Vector2& boxMax, float cellSize);
    void Fill(ObjectIndexInner* node, const qlr::Vector2& min, const qlr::Vector2& max, float cellSize);

    ObjectIndexInner* m_pRoot = nullptr;
};
