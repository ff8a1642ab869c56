// Orientation tests and ear-clipping triangulation of a simple polygon in
// the XY plane (z is carried through unchanged).
#pragma once
#include "math/qlr_vector.h"

namespace qlr {

// The largest polygon the triangulation takes.
constexpr int MAX_POLYGON_POINTS = 64;

// True when the polygon's doubled signed area is negative (or NaN).
QLR_API bool IsPolygonClockwise(const Vector3* points, int count);
QLR_API bool IsTriangleClockwise(const Vector3* points, int a, int b, int c);

// Writes three points per triangle and answers how many were written; a
// count below 3 or above MAX_POLYGON_POINTS writes nothing and answers 0.
QLR_API int PolyToTriangles(const Vector3* points, int count, Vector3* out);
// The same over the points named by indices[0..count-1], writing index
// triples.
QLR_API int PolyToTriangleIndices(const Vector3* points, int count, const int* indices, int* out);

// Splits a polygon by the plane normal . p = distance into the part in front
// (normal . p - distance > CLIP_EPSILON) and the part behind; points on the
// plane belong to both, and each edge that crosses the plane adds its
// crossing point to both. A polygon with no point behind is the front part
// whole and has no back part (count 0), and the other way round. Each output
// must hold 2 * count points.
constexpr float CLIP_EPSILON = 0.001f;
QLR_API void ClipPolygon(const Vector3* points, int count, const Vector3& normal, float distance, Vector3* front,
                         int* frontCount, Vector3* back, int* backCount);

} // namespace qlr
