#include "world/qlr_tracebox.h"

#include <algorithm>

#include "resources/qlr_vobject.h"
#include "world/qlr_brush.h"
#include "world/qlr_entity.h"
#include "world/qlr_worldspatial.h"

namespace qlr {

bool TraceTouchesBox(const BaseTrace* trace, const AAB& box)
{
    if (trace->flags & TRACE_LINE)
        return SegmentMeetsBox(trace->start, trace->end, box.min, box.max);
    return IntersectionAABBSweep(box, AAB(trace->start + trace->mins, trace->start + trace->maxs),
                                 trace->end - trace->start);
}

namespace {

const VObject* ObjectOf(const Entity* entity)
{
    const VObjectInstance* instance = entity->GetInstance();
    return instance ? instance->GetVObject() : nullptr;
}

// Grows the extents by the entity's box at its position, then its
// children's.
void Accumulate(BaseTrace* trace, const Entity* entity)
{
    const Vector3& at = entity->GetOrigin();
    AAB box(at, at);
    if (const VObject* object = ObjectOf(entity))
        box = AAB(object->GetBoundingBox().min + at, object->GetBoundingBox().max + at);
    for (int k = 0; k < 3; ++k) {
        trace->mins[k] = std::min(trace->mins[k], box.min[k]);
        trace->maxs[k] = std::max(trace->maxs[k], box.max[k]);
    }
    for (const Entity* child = entity->GetChildren(); child; child = child->GetSibling())
        Accumulate(trace, child);
}

} // namespace

void SetTraceBoundsFromEntity(BaseTrace* trace, const Entity* entity)
{
    const bool counts = (entity->GetFlags() & (TFL_SOLID | TFL_TRIGGER)) != 0;
    const bool parent = entity->GetChildren() != nullptr;
    if (parent) {
        if (counts)
            Accumulate(trace, entity);
        return;
    }
    const VObject* object = counts ? ObjectOf(entity) : nullptr;
    trace->mins = object ? object->GetBoundingBox().min : Vector3(0.0f, 0.0f, 0.0f);
    trace->maxs = object ? object->GetBoundingBox().max : Vector3(0.0f, 0.0f, 0.0f);
}

bool MatrixRotates(const Matrix43& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f))
                return true;
    return false;
}

} // namespace qlr
