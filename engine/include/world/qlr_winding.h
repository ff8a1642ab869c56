// A winding: a polygon of 3-D points in one block of the memory manager (a
// 16-bit count and capacity, the next winding of a chain, then the points).
// The debug shapes keep their outlines as chains of windings. None of the
// operations tests the capacity: callers size windings before adding
// points.
#pragma once

#include "math/qlr_vector.h"

namespace qlr {

struct Winding {
    static constexpr uint MAX_POINTS = 0xFFFF;

    unsigned short count;
    unsigned short capacity;
    Winding* next;
    Vector3 points[1];
};

// An empty winding with room for `capacity` points; null for more than
// MAX_POINTS or when memory is refused.
QLR_API Winding* CreateWinding(uint capacity);
// A winding holding a copy of the points, as many as it has room for.
QLR_API Winding* CreateWindingFrom(uint count, const Vector3* points);
QLR_API Winding* CopyWinding(const Winding* winding);
QLR_API void WindingSetPoints(Winding* winding, uint count, const Vector3* points);
// The stored point.
QLR_API Vector3* WindingAddPoint(Winding* winding, const Vector3& point);
// The first of n new points.
QLR_API Vector3* WindingReserve(Winding* winding, uint n);
// The plane of the first three points: normal (P2 - P0) x (P1 - P0) made
// unit (left as it is when 0), and the answer d = normal . P0.
QLR_API float WindingPlane(const Winding* winding, Vector3& normal);
// The area of the fan from the first point; 0 below three points.
QLR_API float WindingArea(const Winding* winding);
// The box of all points, starting from the first.
QLR_API void WindingBounds(const Winding* winding, AAB& box);
QLR_API void FreeWinding(Winding* winding);

} // namespace qlr
