// The records a render pass's culling leaves for the drawing: one per
// accepted entity, and the groups of consecutive entries one model call can
// draw.
#pragma once
#include "resources/qlr_vobject.h"

namespace qlr {

class Entity;

// Flag bits of a visible entity beside the frustum planes it still
// straddles (low bits).
enum : uint {
    VISIBLE_VIEW = 0x4000,   // drawn in the view
    VISIBLE_SHADOW = 0x8000, // drawn into the shadow map
};

struct TVisibleEntity {
    Entity* entity = nullptr;
    ushort flags = 0;
    VisibleLOD lod;
    // The distance from the camera to the entity's box, rounded.
    int distance = 0;
};

// Flag bits of a visible group.
enum : uint {
    VGROUP_EVENT = 0x8000, // an entity of the group may want the visible event
    VGROUP_WIND = 0x4000,  // the group's model reacts to wind
};

// A group covers the entries from the previous group's end to its own end.
struct VisibleGroup {
    ushort flags;
    ushort end;
    uint value; // the leaf's wind mask for wind groups, else 0
};

} // namespace qlr
