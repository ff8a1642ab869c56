#include "math/qlr_intersection.h"

#include "qlr_pointtriangle.h"

namespace qlr {

uint IntersectionLinePlane(const Vector3& a, const Vector3& b, const MPlane& plane, Vector3& out)
{
    float da, db;
    uint side = plane.ClassifySegment(a, b, da, db);
    if (side != 3)
        return side;
    float t = da / (da - db);
    out = a + (b - a) * t;
    return 3;
}

// An axis on which the boxes are apart and not closing can never meet, so
// it answers false at once.
bool IntersectionAABBSweep(const AAB& a, const AAB& b, const Vector3& v, float& tFirst, float& tLast)
{
    if (a.Intersects(b)) {
        tFirst = tLast = 0.0f;
        return true;
    }
    tFirst = 0.0f;
    tLast = 1.0f;
    for (int i = 0; i < 3; ++i) {
        bool bAbove = b.min[i] > a.max[i], bBelow = a.min[i] > b.max[i];
        if ((bAbove && !(v[i] < 0.0f)) || (bBelow && !(v[i] > 0.0f)))
            return false;
        if (bAbove && v[i] < 0.0f)
            tFirst = Max(tFirst, (a.max[i] - b.min[i]) / v[i]);
        else if (bBelow && v[i] > 0.0f)
            tFirst = Max(tFirst, (a.min[i] - b.max[i]) / v[i]);
        if (b.max[i] > a.min[i] && v[i] < 0.0f)
            tLast = Min(tLast, (a.min[i] - b.max[i]) / v[i]);
        else if (a.max[i] > b.min[i] && v[i] > 0.0f)
            tLast = Min(tLast, (a.max[i] - b.min[i]) / v[i]);
    }
    return tFirst <= tLast;
}

bool IntersectionAABBSweep(const AAB& a, const AAB& b, const Vector3& v)
{
    float t0, t1;
    return IntersectionAABBSweep(a, b, v, t0, t1);
}

namespace {

struct Sat {
    Vector3 ea, eb, t;
    float R[3][3], AbsR[3][3];

    // Axis i of box a separates.
    bool A(int i) const
    {
        float rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        return Fabs(t[i]) > ea[i] + rb;
    }
    // Axis j of box b separates.
    bool B(int j) const
    {
        float d = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
        return Fabs(d) > ra + eb[j];
    }
    // Axis a_i x b_j separates.
    bool AB(int i, int j) const
    {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
        float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
        float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
        return Fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb;
    }
    bool AnyCross() const
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (AB(i, j))
                    return true;
        return false;
    }
};

} // namespace

bool IntersectionAABBOBB(const AAB& a, const Matrix33& rot, const AAB& b)
{
    Sat s;
    s.ea = a.GetHalfSize();
    s.eb = b.GetHalfSize();
    s.t = b.GetCenter() - a.GetCenter();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            s.R[i][j] = rot[i][j];
            // The epsilon keeps near-parallel edges from producing a null
            // cross-product axis that separates by rounding alone.
            s.AbsR[i][j] = Fabs(rot[i][j]) + 0.000001f;
        }
    if (s.A(0) || s.B(0) || s.A(1) || s.A(2) || s.B(1) || s.B(2) || s.AnyCross())
        return false;
    return true;
}

bool IntersectionOBBOBB(const AAB& boxA, const Matrix43& mA, const AAB& boxB, const Matrix43& mB)
{
    Vector3 ca = boxA.GetCenter(), cb = boxB.GetCenter();
    Sat s;
    s.ea = boxA.max - ca;
    s.eb = boxB.max - cb;
    Vector3 d = mB.TransformPoint(cb) - mA.TransformPoint(ca);
    for (int i = 0; i < 3; ++i) {
        s.t[i] = Vector3::Dot(d, mA[i]);
        for (int j = 0; j < 3; ++j) {
            s.R[i][j] = Vector3::Dot(mA[i], mB[j]);
            s.AbsR[i][j] = Fabs(s.R[i][j]);
        }
    }
    if (!(s.A(0) || s.A(1) || s.A(2) || s.B(0) || s.B(1) || s.B(2) || s.AnyCross()))
        return true;
    // The axis test assumes orthonormal rows; a corner of one box inside the
    // other still counts as meeting.
    for (int k = 0; k < 8; ++k) {
        Vector3 c((k & 1) ? boxA.max.x : boxA.min.x, (k & 2) ? boxA.max.y : boxA.min.y,
                  (k & 4) ? boxA.max.z : boxA.min.z);
        if (boxB.Contains(mB.InverseTransformPoint(mA.TransformPoint(c))))
            return true;
        Vector3 e((k & 1) ? boxB.max.x : boxB.min.x, (k & 2) ? boxB.max.y : boxB.min.y,
                  (k & 4) ? boxB.max.z : boxB.min.z);
        if (boxA.Contains(mA.InverseTransformPoint(mB.TransformPoint(e))))
            return true;
    }
    return false;
}

namespace {

// Tries the face of `axis` that the start point lies outside of.
template <class V, int N>
bool HitsFace(const V& a, const V& b, const V& mn, const V& mx, uint outcode, int axis, float* tOut)
{
    uint above = 1u << (axis * 2), below = 2u << (axis * 2);
    if (axis == 2) { // z keeps its "below" bit lower
        above = OUTCODE_Z_ABOVE;
        below = OUTCODE_Z_BELOW;
    }
    if (!(outcode & (above | below)))
        return false;
    const float* pa = &a.x;
    const float* pb = &b.x;
    const float* pmn = &mn.x;
    const float* pmx = &mx.x;
    float plane = (outcode & above) ? pmx[axis] : pmn[axis];
    float t = (plane - pa[axis]) / (pb[axis] - pa[axis]);
    for (int k = 0; k < N; ++k) {
        if (k == axis)
            continue;
        float c = pa[k] + (pb[k] - pa[k]) * t;
        if (c < pmn[k] || c > pmx[k])
            return false;
    }
    if (tOut)
        *tOut = t;
    return true;
}

template <class V, int N> bool LineBoxFaces(const V& a, const V& b, const V& mn, const V& mx, uint outcode, float* t)
{
    for (int axis = 0; axis < N; ++axis)
        if (HitsFace<V, N>(a, b, mn, mx, outcode, axis, t))
            return true;
    return false;
}

} // namespace

bool IntersectionLineAABB(const Vector3& start, const Vector3& end, const Vector3& bmin, const Vector3& bmax,
                          float* t)
{
    *t = 0.0f;
    uint ca = OutCode(start, bmin, bmax);
    if (ca == 0)
        return true;
    if (ca & OutCode(end, bmin, bmax))
        return false;
    return LineBoxFaces<Vector3, 3>(start, end, bmin, bmax, ca, t);
}

bool _IntersectionLineAABB(const Vector3& start, const Vector3& end, const Vector3& bmin, const Vector3& bmax,
                           uint outcode)
{
    return LineBoxFaces<Vector3, 3>(start, end, bmin, bmax, outcode, nullptr);
}

bool _IntersectionLineAABB(const Vector2& start, const Vector2& end, const Vector2& bmin, const Vector2& bmax,
                           uint outcode)
{
    return LineBoxFaces<Vector2, 2>(start, end, bmin, bmax, outcode, nullptr);
}

// The line-triangle tests are inline in the header, for the loops that run
// them over many triangles; these copies keep them exported from the library.
[[gnu::used]] static bool (*const kLineTriangleForms[])(const Vector3&, const Vector3&, const Vector3&,
                                                     const Vector3&, const Vector3&, float*, float*) = {
    &IntersectionLineTriangle, &IntersectionLineTriangleEdges};

bool IntersectionSphereRay(const Vector3& origin, const Vector3& dir, const Vector3& centre, float radius, float* t)
{
    Vector3 m = origin - centre;
    float b = Vector3::Dot(m, dir);
    float c = Vector3::Dot(m, m) - radius * radius;
    float disc = b * b - c;
    if (static_cast<double>(disc) < 0.0)
        return false;
    if (t)
        *t = -b - FastSqrt(disc);
    return true;
}

bool IntersectionUnitSphereRay(const Vector3& origin, const Vector3& dir, float* t)
{
    return IntersectionSphereRay(origin, dir, Vector3(0.0f, 0.0f, 0.0f), 1.0f, t);
}

bool IntersectionSphereCone(const Vector3& centre, float radius, const Vector3& apex, const Vector3& axis,
                            float halfAngle)
{
    float s = Sin(halfAngle), c = Cos(halfAngle);
    // Apex moved back so that the widened cone touches every sphere that
    // touches the real one.
    Vector3 U = apex - axis * (radius / s);
    Vector3 P = centre - U;
    float dp = Vector3::Dot(axis, P);
    if (dp <= 0.0f)
        return false;
    float psq = P.LengthSquared();
    if (dp * dp < psq * c * c)
        return false;
    Vector3 Pk = centre - apex;
    float e = -Vector3::Dot(axis, Pk);
    float pksq = Pk.LengthSquared();
    if (e > 0.0f && e * e >= pksq * s * s)
        return pksq <= radius * radius;
    return true;
}

bool IntersectionSphereAABB(const Vector3& centre, double radiusSq, const Vector3& bmin, const Vector3& bmax)
{
    float d = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (centre[i] < bmin[i]) {
            float k = centre[i] - bmin[i];
            d += k * k;
        } else if (centre[i] > bmax[i]) {
            float k = centre[i] - bmax[i];
            d += k * k;
        }
    }
    return radiusSq >= static_cast<double>(d);
}

bool IntersectionSphereTriangle(const Vector3& centre, float radius, const Vector3& p0, const Vector3& p1,
                                const Vector3& p2)
{
    float rsq = radius * radius;
    if ((p2 - centre).LengthSquared() <= rsq || (p1 - centre).LengthSquared() <= rsq ||
        (p0 - centre).LengthSquared() <= rsq)
        return true;
    float d = detail::PointTriangleSqr(centre, p0, p1, p2, 3.4e38f);
    return Fabs(d) < rsq;
}

bool IntersectionAABBTriangle(const AAB& box, const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    Vector3 c = box.GetCenter();
    Vector3 h = box.max - c;
    Vector3 u[3] = {p0 - c, p1 - c, p2 - c};
    Vector3 f[3] = {u[1] - u[0], u[2] - u[1], u[0] - u[2]};

    // The nine edge-cross axes. An edge's own two end points project to the
    // same value, so its start and the opposite vertex span the triangle.
    for (int k = 0; k < 3; ++k) {
        const Vector3& e = f[k];
        const Vector3& va = u[k];
        const Vector3& vb = u[(k + 2) % 3];
        Vector3 fa(Fabs(e.x), Fabs(e.y), Fabs(e.z));
        // X x e = (0, -e.z, e.y)
        {
            float pa = -e.z * va.y + e.y * va.z, pb = -e.z * vb.y + e.y * vb.z;
            float rad = h.y * fa.z + h.z * fa.y;
            if (Min(pa, pb) > rad || Max(pa, pb) < -rad)
                return false;
        }
        // Y x e = (e.z, 0, -e.x)
        {
            float pa = e.z * va.x - e.x * va.z, pb = e.z * vb.x - e.x * vb.z;
            float rad = h.x * fa.z + h.z * fa.x;
            if (Min(pa, pb) > rad || Max(pa, pb) < -rad)
                return false;
        }
        // Z x e = (-e.y, e.x, 0)
        {
            float pa = -e.y * va.x + e.x * va.y, pb = -e.y * vb.x + e.x * vb.y;
            float rad = h.x * fa.y + h.y * fa.x;
            if (Min(pa, pb) > rad || Max(pa, pb) < -rad)
                return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        float lo = Min(Min(u[0][i], u[1][i]), u[2][i]);
        float hi = Max(Max(u[0][i], u[1][i]), u[2][i]);
        if (lo > h[i] || hi < -h[i])
            return false;
    }
    // For a box centred at the origin the mirrored plane n.p = -(n.u0) cuts
    // it exactly when the triangle's plane does.
    Vector3 n = Vector3::Cross(f[0], f[1]);
    return AAB(h.Negated(), h).StraddlesPlane(n, -Vector3::Dot(n, u[0]));
}

bool IntersectionOBBTriangle(const AAB& box, const Matrix43& m, const Vector3& p0, const Vector3& p1,
                             const Vector3& p2)
{
    return IntersectionAABBTriangle(box, m.InverseTransformPoint(p0), m.InverseTransformPoint(p1),
                                    m.InverseTransformPoint(p2));
}

} // namespace qlr
