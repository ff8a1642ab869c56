// Whether two primitives meet. Touching counts as meeting unless a function
// says otherwise.
#pragma once
#include "math/qlr_matrix.h"

namespace qlr {

// Out-code bits of a point against a box. Each axis sets at most one bit,
// and for z the bit for "below min" is the lower one.
enum : uint {
    OUTCODE_X_ABOVE = 1,
    OUTCODE_X_BELOW = 2,
    OUTCODE_Y_ABOVE = 4,
    OUTCODE_Y_BELOW = 8,
    OUTCODE_Z_BELOW = 16,
    OUTCODE_Z_ABOVE = 32,
};

inline uint OutCode(const Vector3& p, const Vector3& mn, const Vector3& mx)
{
    uint c = 0;
    if (p.x > mx.x)
        c |= OUTCODE_X_ABOVE;
    else if (p.x < mn.x)
        c |= OUTCODE_X_BELOW;
    if (p.y > mx.y)
        c |= OUTCODE_Y_ABOVE;
    else if (p.y < mn.y)
        c |= OUTCODE_Y_BELOW;
    if (p.z < mn.z)
        c |= OUTCODE_Z_BELOW;
    else if (p.z > mx.z)
        c |= OUTCODE_Z_ABOVE;
    return c;
}

inline uint OutCode(const Vector2& p, const Vector2& mn, const Vector2& mx)
{
    uint c = 0;
    if (p.x > mx.x)
        c |= OUTCODE_X_ABOVE;
    else if (p.x < mn.x)
        c |= OUTCODE_X_BELOW;
    if (p.y > mx.y)
        c |= OUTCODE_Y_ABOVE;
    else if (p.y < mn.y)
        c |= OUTCODE_Y_BELOW;
    return c;
}

// 1 both ends in front, 2 both behind (a band of 1/32 counts either way),
// 3 crossing with out = the crossing point.
QLR_API uint IntersectionLinePlane(const Vector3& a, const Vector3& b, const MPlane& plane, Vector3& out);

// Box b moving by v over t in [0, 1] against the resting box a.
QLR_API bool IntersectionAABBSweep(const AAB& a, const AAB& b, const Vector3& v, float& tFirst, float& tLast);
QLR_API bool IntersectionAABBSweep(const AAB& a, const AAB& b, const Vector3& v);

// b turned by rot about its own centre; rot's columns are b's axes in a.
QLR_API bool IntersectionAABBOBB(const AAB& a, const Matrix33& rot, const AAB& b);
QLR_API bool IntersectionOBBOBB(const AAB& boxA, const Matrix43& mA, const AAB& boxB, const Matrix43& mB);

// *t receives the entry fraction along start -> end.
QLR_API bool IntersectionLineAABB(const Vector3& start, const Vector3& end, const Vector3& bmin, const Vector3& bmax,
                                  float* t);
// The same with the caller's out-code of start; no fraction.
QLR_API bool _IntersectionLineAABB(const Vector3& start, const Vector3& end, const Vector3& bmin,
                                   const Vector3& bmax, uint outcode);
QLR_API bool _IntersectionLineAABB(const Vector2& start, const Vector2& end, const Vector2& bmin,
                                   const Vector2& bmax, uint outcode);

// Infinite line against both faces (Moeller-Trumbore); u runs along e1 =
// p1 - p0, v along e2 = p2 - p0, and both are written only on a hit. Inline,
// for loops over many triangles; the library exports both as well.
// A caller's loop meets lines in no particular order, so a branch whose
// outcome varies from line to line is mispredicted often and costs more
// than the arithmetic. The determinant is therefore tested as |det| in one
// compare, which answers as -0.001 < det < 0.001 does (neither turns a NaN
// away): the two compares branched on the facing side at random, and the
// one compare takes about a third less time per line. Otherwise the plain
// steps are the fastest form measured in such a loop: both quotients formed
// and the four range tests in one branch came out the same, and tests on
// the numerators before dividing came out slower, also in their exact form
// (signs turned so that d = |det|: the quotient rounds above 1 exactly when
// the numerator exceeds d, below 0 exactly when it lies under -d * 2^-150).
// In a loop that runs the same lines in the same order over and over, the
// predictor learns every outcome and the two compares measured a little
// faster; no caller runs so.
QLR_API inline bool IntersectionLineTriangleEdges(const Vector3& origin, const Vector3& dir, const Vector3& p0,
                                                  const Vector3& e1, const Vector3& e2, float* u, float* v)
{
    Vector3 h = Vector3::Cross(dir, e2);
    float det = Vector3::Dot(e1, h);
    if (std::fabs(det) < 0.001f)
        return false;
    Vector3 s = origin - p0;
    float uu = Vector3::Dot(s, h) / det;
    if (uu < 0.0f || uu > 1.0f)
        return false;
    Vector3 q = Vector3::Cross(s, e1);
    float vv = Vector3::Dot(dir, q) / det;
    if (vv < 0.0f || uu + vv > 1.0f)
        return false;
    *u = uu;
    *v = vv;
    return true;
}
QLR_API inline bool IntersectionLineTriangle(const Vector3& origin, const Vector3& dir, const Vector3& p0,
                                             const Vector3& p1, const Vector3& p2, float* u, float* v)
{
    return IntersectionLineTriangleEdges(origin, dir, p0, p1 - p0, p2 - p0, u, v);
}

QLR_API bool IntersectionSphereRay(const Vector3& origin, const Vector3& dir, const Vector3& centre, float radius,
                                   float* t);
QLR_API bool IntersectionUnitSphereRay(const Vector3& origin, const Vector3& dir, float* t);
QLR_API bool IntersectionSphereCone(const Vector3& centre, float radius, const Vector3& apex, const Vector3& axis,
                                    float halfAngle);
QLR_API bool IntersectionSphereAABB(const Vector3& centre, double radiusSq, const Vector3& bmin,
                                    const Vector3& bmax);
QLR_API bool IntersectionSphereTriangle(const Vector3& centre, float radius, const Vector3& p0, const Vector3& p1,
                                        const Vector3& p2);
QLR_API bool IntersectionAABBTriangle(const AAB& box, const Vector3& p0, const Vector3& p1, const Vector3& p2);
QLR_API bool IntersectionOBBTriangle(const AAB& box, const Matrix43& m, const Vector3& p0, const Vector3& p1,
                                     const Vector3& p2);

} // namespace qlr
