#include "math/qlr_tangent.h"

namespace qlr {

bool TriangleTangentFrame(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector2& t0,
                          const Vector2& t1, const Vector2& t2, Matrix33& frame)
{
    Vector3 e1 = p1 - p0, e2 = p2 - p0;
    float du1 = t1.x - t0.x, dv1 = t1.y - t0.y, du2 = t2.x - t0.x, dv2 = t2.y - t0.y;
    float det = du1 * dv2 - du2 * dv1;
    float k = Fabs(det) > 0.00002f ? 1.0f / det : 1.0f;
    frame[0] = Vector3::Cross(e2.Normalized(), e1.Normalized()).Normalized();
    frame[1] = (e1 * dv2 - e2 * dv1) * k;
    frame[2] = (e2 * du1 - e1 * du2) * k;
    return true;
}

void TriangleTangentsPlanar(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector2& t0,
                            const Vector2& t1, const Vector2& t2, Matrix33& frame)
{
    float du1 = t1.x - t0.x, dv1 = t1.y - t0.y, du2 = t2.x - t0.x, dv2 = t2.y - t0.y;
    Vector3& tangent = frame[1];
    Vector3& bitangent = frame[2];
    for (int c = 0; c < 3; ++c) {
        // The plane through the three points (position_c, u, v); its slopes
        // along u and v are d(position_c)/du and d(position_c)/dv.
        Vector3 a(p1[c] - p0[c], du1, dv1), b(p2[c] - p0[c], du2, dv2);
        Vector3 n = Vector3::Cross(a, b);
        n.NormalizeFast();
        if (Fabs(n.x) > 0.00001f) {
            tangent[c] = -n.y / n.x;
            bitangent[c] = -n.z / n.x;
        }
    }
    tangent.NormalizeFast();
    bitangent.NormalizeFast();
}

} // namespace qlr
