// The small routines of the world's box traces: whether a trace's path
// touches a box, the box extents an entity gives a trace, and whether a
// matrix rotates.
#pragma once
#include "math/qlr_matrix.h"

namespace qlr {

class BaseTrace;
class Entity;

// A line trace's segment meets the box (a start inside answers at once; both
// ends beyond one face answer no); a box trace's box, placed at the start,
// meets the box somewhere on its way to the end.
QLR_API bool TraceTouchesBox(const BaseTrace* trace, const AAB& box);

// The trace's box extents for moving an entity. A solid or trigger entity
// with children grows the trace's current extents by its object's box
// placed at its position (the position alone without a visual object), and
// by each child's the same way, down the hierarchy; one without children
// takes its object's own box (all zero without one). A non-solid,
// non-trigger entity without children gives all-zero extents; one with
// children leaves them as they are.
QLR_API void SetTraceBoundsFromEntity(BaseTrace* trace, const Entity* entity);

// True when an element of the matrix's 3 x 3 part differs from the
// identity's.
QLR_API bool MatrixRotates(const Matrix43& m);

} // namespace qlr
