// The AI's navigation shapes: where does a segment first hit a registered
// surface, and how high does the highest one reach at a point. Global shapes
// are asked by every query; positional shapes are filed in the cells of the
// object index that their world box overlaps and asked by the queries that
// touch those cells.
//
// The registry owns the shapes registered in it: Remove hands a shape back,
// and whatever is still registered goes with the registry. Every operation
// holds the registry's lock for its whole run, the object index locks itself
// inside (registry first, then index); shapes answer while the lock is held.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AILib/Pathfinding/NavHeightSource.h"
#include "AILib/Pathfinding/NavShape.h"
#include "AILib/Pathfinding/SegmentHit.h"
#include "core/qlr_thread.h"

class ObjectIndex;

class NavShapeRegistry : public NavHeightSource {
public:
    // index: where positional shapes are filed (not owned; null: positional
    // shapes are kept but never asked).
    explicit NavShapeRegistry(ObjectIndex* index);
    NavShapeRegistry(const NavShapeRegistry&) = delete;
    NavShapeRegistry& operator=(const NavShapeRegistry&) = delete;
    virtual ~NavShapeRegistry();

    // Takes the shape (a shape already registered stays once); answers it,
    // or null for null.
    NavShape* Add(std::unique_ptr<NavShape> shape);
    // Takes the shape out (of its cells too) and hands it back; null when it
    // was not registered.
    std::unique_ptr<NavShape> Remove(NavShape* shape);

    // The nearest hit of the segment on any shape it reaches (a fresh record,
    // fraction 1, when it hits none).
    SegmentHit IntersectSegment(const qlr::Vector3& from, const qlr::Vector3& to);
    // The highest height any shape gives at the point, or start when none is
    // higher.
    float GetHeight(const qlr::Vector3& point, float start, const NavUnit* asker, bool skipGlobal) override;

    int GetGlobalCount() const;
    int GetPositionalCount() const;

private:
    ObjectIndex* m_index;
    std::vector<std::unique_ptr<NavShape>> m_positional;
    std::vector<std::unique_ptr<NavShape>> m_global;
    qlr::CMutex m_lock;
    std::int32_t m_requests = 0;
};
