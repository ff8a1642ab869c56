// Tangent space of one triangle from its positions and texture coordinates,
// for normal mapping. The frame's rows: normal, tangent (u grows), bitangent
// (v grows).
#pragma once
#include "math/qlr_matrix.h"

namespace qlr {

// Writes all three rows; tangent and bitangent are not normalised.
QLR_API bool TriangleTangentFrame(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector2& t0,
                                  const Vector2& t1, const Vector2& t2, Matrix33& frame);
// Writes rows 1 and 2 only. A component whose slope is undefined keeps the
// value the frame held before.
QLR_API void TriangleTangentsPlanar(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector2& t0,
                                    const Vector2& t1, const Vector2& t2, Matrix33& frame);

} // namespace qlr
