// A shape that tells flying and swimming units how high solid things reach:
// the highest surface under a point and the first place where a segment
// meets it. A shape is global (asked by every query of the registry that
// holds it) or positional (filed in the object-index cells its world box
// overlaps and asked only by queries that touch those cells).
//
// The stamps build a shape's surface from a world entity: Stamp with a box
// in world space, StampEntity with the entity's own box, StampEntityLowered
// with the entity's visual box lowered at the top. They run on the main
// thread; the queries come through the registry, which holds its lock while
// it asks, so a shape's query never calls back into the registry.
#pragma once

#include <cstdint>

#include "AILib/Pathfinding/SegmentHit.h"
#include "math/qlr_vector.h"

namespace qlr {
class Entity;
}

class NavUnit;

class NavShape {
public:
    NavShape() = default;
    NavShape(const NavShape&) = delete;
    NavShape& operator=(const NavShape&) = delete;

    virtual ~NavShape() = default;
    // raise: the box's top raises the covered surface (never lowers it);
    // otherwise the entity's own surface is measured by traces under the box.
    virtual void Stamp(qlr::Entity* entity, const qlr::AAB& box, bool raise) = 0;
    virtual void StampEntity(qlr::Entity* entity, bool raise) = 0;
    virtual void StampEntityLowered(qlr::Entity* entity, float lowering) = 0;
    // The height of the shape's surface at the point's x and y; false when
    // the shape has nothing to say there (asker: the unit that asks, null for
    // none).
    virtual bool GetHeight(const qlr::Vector3& point, float& height, const NavUnit* asker) const = 0;
    // The first place from `from` toward `to` where the segment meets the
    // surface; hit is a fresh record (fraction 1) when it meets none.
    virtual void IntersectSegment(SegmentHit& hit, const qlr::Vector3& from, const qlr::Vector3& to) const = 0;
    virtual bool IsGlobal() const = 0;

    // The box the shape covers in the world (a positional shape is filed by
    // it).
    virtual qlr::AAB GetWorldBox() const = 0;

    // The number of the registry's last segment cast that asked the shape,
    // so that a shape filed in several cells answers once per cast.
    std::int32_t GetLastRequest() const { return m_lastRequest; }
    void SetLastRequest(std::int32_t request) { m_lastRequest = request; }

private:
    std::int32_t m_lastRequest = 0;
};
